/*
 * Lays out the chain page: five timeline stations in a column, where the two configurable levels
 * carry setting rows that follow their status and mode. Option listeners call showLevel(), which
 * compares the mode to show with the one remembered in m_shown and has rowsOf() build new tiles
 * only on a difference. The tiles are bound straight to their options, so editing a value does not
 * pass through the page. The main profile's station instead holds one fixed label, which
 * showActiveProfile() rewrites when the active profile or the language changes.
 */
#include "features/chain/view/chain_options_page.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/chain/model/chain_options.h"
#include "features/chain/notifier/chain_mode_actions.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/chain/view/chain_timeline.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/notifier/profiles_notifier.h"
#include "features/settings/model/lan_sharing.h"
#include "features/settings/view/choice_preference_widget.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/value_preference_widget.h"
#include "ui/text_binding.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

namespace {

using Text = std::function<QString(const Translations&)>;
using RangeTile = ValuePreferenceWidget<OptionalRange, QString>;

QString orNotSet(const QString& text, const Translations& t) {
    return text.isEmpty() ? t.common.notSet() : text;
}

// The level's profile, chosen among the stored profiles.
class ChainProfileTile final : public ListTile {
public:
    // The tile takes its subtitle from the level's resolved profile and its title from the
    // translations, and either one changing leads to refresh(). Its other work is the click, which
    // passes the stored profiles on to chooseProfile().
    ChainProfileTile(ProviderContainer& container, ChainType type)
        : ListTile(Icon::list)
        , m_container(container)
        , m_type(type) {
        setObjectName(QStringLiteral("chainProfileTile"));
        m_profile =
            container.listen(chainProfileNotifierProvider(type), [this](const auto*, const auto&) { refresh(); });
        // The callback is empty because nothing drawn on the tile comes from the list; its value
        // is read at the click.
        m_profiles = container.listen(profilesNotifierProvider, [](const auto*, const auto&) {});
        m_translations = bindTexts(container, [this](const Translations&) { refresh(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            const auto profiles = m_container.read(profilesNotifierProvider);
            std::vector<ProfileEntity> choices;
            // If the list has no value at this moment, the choices stay empty and the action still
            // runs with an empty list.
            if (const auto* listed = profiles.valueOrNull())
                choices = *listed;
            // The click handler cannot await the choice, so the coroutine is detached. The new
            // profile comes back through the m_profile listener, not from here.
            detach(ChainModeActions::chooseProfile(m_container, m_type, std::move(choices)),
                   QStringLiteral("choosing the chain profile"), Logger::forType<ChainOptionsPage>());
        });
    }

private:
    void refresh() {
        const auto translations = m_container.read(translationsProvider);
        const auto* t = translations.valueOrNull();
        if (!t)
            return;
        setTitle((*t)->pages.settings.chain.profile.selectProfile());
        setAccessibleName(title());
        const auto profile = m_container.read(chainProfileNotifierProvider(m_type));
        const auto* resolved = profile.valueOrNull();
        // Two things can be absent here: the provider may hold no value yet, or it may hold a
        // value that says there is no profile. Both clear the subtitle, so the name of an earlier
        // profile does not linger.
        setSubtitle(resolved && *resolved ? (*resolved)->name() : QString());
    }

    ProviderContainer& m_container;
    ChainType m_type;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<AsyncValue<std::optional<ProfileEntity>>> m_profile;
    ProviderSubscription<AsyncValue<std::vector<ProfileEntity>>> m_profiles;
};

// notSetWhenEmpty decides how an empty value reads: the conduit pairing id passes true and says
// "not set", while the clean IP and the noise mode pass false and show an empty text.
QWidget* textTile(ProviderContainer& container, const OptionEntry<QString>& option, Icon icon, Text title,
                  bool notSetWhenEmpty) {
    return new ValuePreferenceWidget<QString>(
        container, option, icon,
        {.title = std::move(title), .presentValue = [notSetWhenEmpty](const QString& value, const Translations& t) {
             return notSetWhenEmpty ? orNotSet(value, t) : value;
         }});
}

// The key is kept off the screen twice: the row shows a masked form and the input is marked
// secret. A change to one should keep the other in step.
QWidget* licenseKeyTile(ProviderContainer& container, ChainType type) {
    auto* tile = new ValuePreferenceWidget<QString>(
        container, ChainOptions::warpLicenseKey(type), Icon::key,
        {.title = [](const Translations& t) { return t.pages.settings.chain.warp.licenseKey(); },
         .presentValue =
             [](const QString& key, const Translations& t) {
                 // Emptiness is tested before masking, so that a missing key reads as "not set"
                 // and cannot be mistaken for a hidden one.
                 return key.isEmpty() ? t.common.notSet() : LanSharing::maskedPassword(key);
             },
         .input = [](QString title) { return ValueTileInput<QString>{.title = std::move(title), .secret = true}; }});
    tile->setObjectName(QStringLiteral("licenseKeyTile"));
    return tile;
}

// The range itself supplies the text for the row, including whatever it says when unset, so there
// is no separate test for emptiness as in textTile().
QWidget* rangeTile(ProviderContainer& container, const OptionEntry<OptionalRange, QString>& option, Icon icon,
                   Text title) {
    return new RangeTile(
        container, option, icon,
        {.title = std::move(title),
         .presentValue = [](const OptionalRange& range, const Translations& t) { return range.present(t); },
         .input = [](QString heading) { return SettingTileActions::rangeInput(std::move(heading), true); }});
}

// The rows are created without a parent. The caller must pass them on, as showLevel() does with
// setRows().
std::vector<QWidget*> psiphonRows(ProviderContainer& container, ChainType type) {
    const auto regions = optionValues<PsiphonRegion>();
    return {
        new ChoicePreferenceWidget<PsiphonRegion, QString>(
            container, ChainOptions::psiphonRegion(type), Icon::place,
            {.title = [](const Translations& t) { return t.pages.settings.chain.psiphon.selectServerRegion(); },
             .choices = QList<PsiphonRegion>(regions.begin(), regions.end()),
             .presentChoice = [](const PsiphonRegion& region, const Translations& t) { return present(region, t); },
             .showFlag = true}),
        textTile(
            container, ChainOptions::psiphonConduitPairingId(type), SettingIcon::link,
            [](const Translations& t) { return t.pages.settings.chain.profile.conduitPairingId(); }, true),
    };
}

} // namespace

ChainOptionsPage::ChainOptionsPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("pages.settings.chain.title"), canGoBack, parent)
    , m_container(container)
    , m_extraSecurity(new ChainTimeline(container, ChainTimelineLevel::extraSecurity))
    , m_unblocker(new ChainTimeline(container, ChainTimelineLevel::unblocker))
    , m_activeProfile(new QLabel) {
    setObjectName(QStringLiteral("chainOptionsPage"));
    column()->setSpacing(0);
    column()->setContentsMargins(16, 16, 16, 16);
    // This station needs no member: its single row is set here once, and later changes go through
    // m_activeProfile.
    auto* mainProfile = new ChainTimeline(container, ChainTimelineLevel::mainProfile);
    m_activeProfile->setObjectName(QStringLiteral("chainActiveProfile"));
    // A profile's name is free text. Without the plain format QLabel would guess, and a name that
    // looks like markup would be rendered as such.
    m_activeProfile->setTextFormat(Qt::PlainText);
    mainProfile->setRows({m_activeProfile});
    // Inserting at count() - 1 keeps the column's existing last item at the end. With one item
    // there beforehand, the stations land at 0, 1, 2, 3 and 4, in the order of this list, which is
    // the order of the chain on the page.
    for (QWidget* station : std::initializer_list<QWidget*>{
             new ChainTimeline(container, ChainTimelineLevel::app), m_extraSecurity, mainProfile, m_unblocker,
             new ChainTimeline(container, ChainTimelineLevel::filtering)})
        column()->insertWidget(column()->count() - 1, station);

    // One callback serves all three options, because the status can switch either level. Checking
    // both is cheap: showLevel() returns early for a level that still shows the same mode.
    const auto follow = [this](const auto*, const auto&) {
        showLevel(ChainType::extraSecurity);
        showLevel(ChainType::unblocker);
    };
    m_status = container.listen(ConfigOptions::chainStatus, follow);
    m_extraSecurityMode = container.listen(ConfigOptions::extraSecurityMode, follow);
    m_unblockerMode = container.listen(ConfigOptions::unblockerMode, follow);
    m_active = container.listen(activeProfileProvider, [this](const auto*, const auto&) { showActiveProfile(); });
    // The first rows are filled in here rather than left to a later change. A level that is off
    // needs nothing, as its station starts without rows and m_shown starts empty.
    showLevel(ChainType::extraSecurity);
    showLevel(ChainType::unblocker);
    m_translations = bindTexts(container, [this](const Translations&) { showActiveProfile(); });
}

// Reduces status and mode to one value: the mode while the level is on, nothing while it is off.
// Turning on a level set to psiphon gives it the psiphon rows, and turning it off clears them.
// Changing the mode of a level that is off compares nothing with nothing and leaves the station
// alone.
void ChainOptionsPage::showLevel(ChainType type) {
    ChainTimeline* station = type == ChainType::extraSecurity ? m_extraSecurity : m_unblocker;
    std::optional<ChainMode> shown;
    if (isEnable(type, m_container.read(ConfigOptions::chainStatus)))
        shown = m_container.read(ChainOptions::mode(type));
    // The type's numeric value is the index, so its values must stay 0 and 1 to fit the two slots
    // of m_shown.
    auto& current = m_shown[static_cast<std::size_t>(type)];
    if (shown == current)
        return;
    // Recorded before the rows are built, so a nested call for the same mode would return early
    // instead of building them a second time.
    current = shown;
    station->setRows(shown ? rowsOf(type, *shown) : std::vector<QWidget*>{});
}

// Makes a fresh set of widgets at each call and keeps no pointer to them. Profile and psiphon
// return from the switch with the same kinds of rows for both levels; warp leaves it, because
// there the two levels differ.
std::vector<QWidget*> ChainOptionsPage::rowsOf(ChainType type, ChainMode mode) {
    ProviderContainer& c = m_container;
    switch (mode) {
    case ChainMode::profile:
        return {new ChainProfileTile(c, type)};
    case ChainMode::psiphon:
        return psiphonRows(c, type);
    case ChainMode::warp:
        break;
    }
    // For warp, extra security has the licence key alone. The unblocker gets seven rows: the same
    // key tile bound to its own key, then six options that exist for the unblocker only.
    if (type == ChainType::extraSecurity)
        return {licenseKeyTile(c, type)};
    auto* port = new ValuePreferenceWidget<qint64>(
        c, ConfigOptions::unblockerWarpPort, SettingIcon::hub,
        {.title = [](const Translations& t) { return t.pages.settings.chain.warp.port(); },
         .input = SettingTileActions::portInput});
    return {
        licenseKeyTile(c, type),
        textTile(
            c, ConfigOptions::unblockerWarpCleanIp, Icon::autoMode,
            [](const Translations& t) { return t.pages.settings.chain.warp.cleanIp(); }, false),
        port,
        rangeTile(c, ConfigOptions::unblockerWarpNoise, SettingIcon::style,
                  [](const Translations& t) { return t.pages.settings.chain.warp.noise.count(); }),
        textTile(
            c, ConfigOptions::unblockerWarpNoiseMode, Icon::power,
            [](const Translations& t) { return t.pages.settings.chain.warp.noise.mode(); }, false),
        rangeTile(c, ConfigOptions::unblockerWarpNoiseSize, SettingIcon::settingsEthernet,
                  [](const Translations& t) { return t.pages.settings.chain.warp.noise.size(); }),
        rangeTile(c, ConfigOptions::unblockerWarpNoiseDelay, SettingIcon::schedule,
                  [](const Translations& t) { return t.pages.settings.chain.warp.noise.delay(); }),
    };
}

// Runs for a new active profile and for new texts, since the "not set" wording depends on the
// language. Until translations are loaded it leaves the label as it is.
void ChainOptionsPage::showActiveProfile() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    const auto active = m_container.read(activeProfileProvider);
    const auto* profile = active.valueOrNull();
    const QString name = profile && *profile ? (*profile)->name() : (*t)->common.notSet();
    // The limit is a fixed 480 pixels, not the label's width: a name of 300 pixels stays whole and
    // one of 700 is cut with an ellipsis at the end. A label without word wrap asks for the full
    // width of its text, so an uncut name could push the page wider.
    m_activeProfile->setText(m_activeProfile->fontMetrics().elidedText(name, Qt::ElideRight, 480));
}

} // namespace zelno

#include "moc_chain_options_page.cpp"
