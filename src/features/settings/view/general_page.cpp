/*
 * Builds the general settings, one row per add call in screen order, from ready-made tiles,
 * generic switch, choice and value rows, and a local tile for the URL test interval. The rows read
 * and write preferences or notifiers through the container, so the page keeps no copy of a
 * setting. Where a change takes more than storing a value, as with start at login, memory limit
 * and debug mode, the switch is given its own function for turning it on or off.
 */
#include "features/settings/view/general_page.h"

#include "core/preferences/debug_mode_notifier.h"
#include "core/preferences/preferences.h"
#include "features/auto_start/notifier/auto_start_notifier.h"
#include "features/common/view/closing_pref_tile.h"
#include "features/common/view/enable_analytics_pref_tile.h"
#include "features/common/view/locale_pref_tile.h"
#include "features/common/view/preference_tile.h"
#include "features/common/view/theme_mode_pref_tile.h"
#include "features/settings/data/config_options.h"
#include "features/settings/model/url_test_interval.h"
#include "features/settings/notifier/setting_tile_actions.h"
#include "features/settings/view/choice_preference_widget.h"
#include "features/settings/view/setting_icons.h"
#include "features/settings/view/switch_tile.h"
#include "features/settings/view/value_preference_widget.h"

namespace zelno {

namespace {

// The URL test interval, shown roughly and edited on the slider of whole minutes.
class UrlTestIntervalTile final : public PreferenceTile {
public:
    explicit UrlTestIntervalTile(ProviderContainer& container)
        : PreferenceTile(container, SettingIcon::timer) {
        setObjectName(QStringLiteral("urlTestIntervalTile"));
        // The title is set before the accessible name, which is copied from it. The subtitle is
        // redone here too, because its wording also depends on the language.
        watchTexts([this](const Translations& t) {
            setTitle(t.pages.settings.general.urlTestInterval());
            setAccessibleName(title());
            showInterval();
        });
        watch(ConfigOptions::urlTestInterval, [this](std::chrono::microseconds interval) {
            // The cast drops any part of a second: 90,900,000 microseconds become 90 s.
            m_interval = std::chrono::duration_cast<std::chrono::seconds>(interval);
            showInterval();
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            act(SettingTileActions::editUrlTestInterval(m_container), QStringLiteral("editing the URL test interval"));
        });
    }

private:
    // Runs after a change of either the texts or the interval, since the subtitle is made from
    // both. While no interval has arrived it leaves the subtitle alone.
    void showInterval() {
        if (m_interval)
            setSubtitle(UrlTestInterval::approximate(*m_interval, *texts()));
    }

    // Empty until the preference first reports a value, which keeps "not known yet" apart from an
    // interval of zero.
    std::optional<std::chrono::seconds> m_interval;
};

// Passes the length along with the pointer because a string_view need not end in a null character.
// A name `warn` comes out as `WARN`.
QString logLevelLabel(LogLevel level) {
    const std::string_view name = enumName(level);
    return QString::fromLatin1(name.data(), qsizetype(name.size())).toUpper();
}

} // namespace

GeneralPage::GeneralPage(ProviderContainer& container, bool canGoBack, QWidget* parent)
    : SettingsListPage(container, QStringLiteral("pages.settings.general.title"), canGoBack, parent) {
    setObjectName(QStringLiteral("generalPage"));
    add(new LocalePrefTile(container));
    add(new ThemeModePrefTile(container));
    add(new EnableAnalyticsPrefTile(container));
    add(SwitchTile::of(
        container, SettingIcon::flag, [](const Translations& t) { return t.pages.settings.general.autoIpCheck(); }, {},
        Preferences::autoCheckIp));
    add(new ClosingPrefTile(container));
    // The state here is an AsyncValue, not a plain bool. The switch shows off while there is no
    // value yet, and on only when the value is present and true.
    add(new SwitchTile(
        container, Icon::autoMode, [](const Translations& t) { return t.pages.settings.general.autoStart(); }, {},
        autoStartNotifierProvider, [](const AsyncValue<bool>& on) { return on.valueOrNull() && *on.valueOrNull(); },
        [](ProviderContainer& c, bool on) {
            auto& autoStart = c.notifier(autoStartNotifierProvider);
            // The switch passes the position asked for, and the task of enable() or disable() is
            // returned for the tile to deal with.
            return on ? autoStart.enable() : autoStart.disable();
        }));
    add(SwitchTile::of(
        container, SettingIcon::visibilityOff,
        [](const Translations& t) { return t.pages.settings.general.silentStart(); }, {}, Preferences::silentStart));
    // The preference says whether the limit is disabled, while the switch says whether it is
    // enabled, so the reader negates it: a stored true shows as off. Keep this reader and
    // setMemoryLimit in step when changing either.
    auto* memoryLimit = add(new SwitchTile(
        container, SettingIcon::memory, [](const Translations& t) { return t.pages.settings.general.memoryLimit(); },
        [](const Translations& t) { return t.pages.settings.general.memoryLimitMsg(); },
        Preferences::disableMemoryLimit, [](bool disabled) { return !disabled; }, SettingTileActions::setMemoryLimit));
    memoryLimit->setObjectName(QStringLiteral("memoryLimitTile"));
    auto* debugMode = add(new SwitchTile(
        container, SettingIcon::bugReport, [](const Translations& t) { return t.pages.settings.general.debugMode(); },
        {}, debugModeNotifierProvider, [](bool on) { return on; }, SettingTileActions::setDebugMode));
    debugMode->setObjectName(QStringLiteral("debugModeTile"));
    // The level names are not translated, so the label ignores the texts and reads the same in
    // every language. Only the four levels listed here can be picked.
    add(new ChoicePreferenceWidget<LogLevel, QString>(
        container, ConfigOptions::logLevel, Icon::document,
        {.title = [](const Translations& t) { return t.pages.settings.general.logLevel(); },
         .choices = {LogLevel::trace, LogLevel::debug, LogLevel::info, LogLevel::warn},
         .presentChoice = [](const LogLevel& level, const Translations&) { return logLevelLabel(level); }}));
    add(new ValuePreferenceWidget<QString>(
        container, ConfigOptions::connectionTestUrl, SettingIcon::link,
        {.title = [](const Translations& t) { return t.pages.settings.general.connectionTestUrl(); }}));
    add(new UrlTestIntervalTile(container));
    // Uses the same portInput as the port rows of the inbound page, so a change to it reaches all
    // of them.
    add(new ValuePreferenceWidget<qint64>(
        container, ConfigOptions::clashApiPort, SettingIcon::api,
        {.title = [](const Translations& t) { return t.pages.settings.general.clashApiPort(); },
         .input = SettingTileActions::portInput}));
    add(SwitchTile::of(
        container, SettingIcon::extension,
        [](const Translations& t) { return t.pages.settings.general.useXrayCoreWhenPossible(); },
        [](const Translations& t) { return t.pages.settings.general.useXrayCoreWhenPossibleMsg(); },
        ConfigOptions::useXrayCoreWhenPossible));
}

} // namespace zelno

#include "moc_general_page.cpp"
