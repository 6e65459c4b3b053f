/*
 * Draws a chain level's mode as a pill-shaped chip and wires it to a menu that changes that mode.
 * The button keeps no copy of the level's state: refresh() reads the status and mode from the
 * container and pushes them into both the chip and the menu items. Menu actions go the other way,
 * through ChainModeActions, and the resulting option change comes back through the listeners. A
 * change of texts takes the heavier path, rebuild(), which replaces the menu and its chip and then
 * ends in refresh().
 */
#include "features/chain/view/chain_mode_button.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/utils/detach.h"
#include "features/chain/model/chain_options.h"
#include "features/chain/model/chain_timeline_level.h"
#include "features/chain/notifier/chain_mode_actions.h"
#include "features/common/view/adaptive_menu.h"
#include "features/common/view/custom_text_scroll.h"
#include "features/settings/view/setting_icons.h"
#include "ui/text_binding.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace zelno {

namespace {

constexpr int kChipHeight = 32;
constexpr int kModeIconSize = 16;

// There is no default label, so a compiler that checks switches can point out a mode added later.
// A value outside the enumerators gets the profile icon.
Icon iconOf(ChainMode mode) {
    switch (mode) {
    case ChainMode::psiphon:
        return SettingIcon::localParking;
    case ChainMode::warp:
        return Icon::cloud;
    case ChainMode::profile:
        return SettingIcon::link;
    }
    return SettingIcon::link;
}

QColor modeColour(ChainMode mode) {
    switch (mode) {
    case ChainMode::psiphon:
        return FixedColours::chainPsiphon;
    case ChainMode::warp:
        return FixedColours::chainWarp;
    case ChainMode::profile:
        return FixedColours::chainProfile;
    }
    return FixedColours::chainProfile;
}

// The chip: a pill in the secondary colours while the level is off, in the primary colours while it is on. A label
// wider than the chip's room scrolls.
class ModeChip final : public QAbstractButton {
public:
    // The label is a child widget laid out by hand, since the chip has no layout. Any change to
    // the text, mode, size or reading direction must therefore end in placeLabel().
    ModeChip()
        : m_label(new CustomTextScroll(QString(), this)) {
        setObjectName(QStringLiteral("chainModeChip"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kChipHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_label->setObjectName(QStringLiteral("chainModeChipLabel"));
        // The label covers much of the chip, so without this a press on the text would go to the
        // label instead of the button.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The state is stored first because the helpers read it: colourLabel() depends on m_on and
    // placeLabel() on m_mode. An empty mode drops the icon, which changes the size hint, hence
    // updateGeometry(); the pill is painted by hand, hence update().
    void display(bool on, std::optional<ChainMode> mode, const QString& label) {
        m_on = on;
        m_mode = mode;
        setText(label);
        setAccessibleName(label);
        m_label->setText(label);
        colourLabel();
        placeLabel();
        updateGeometry();
        update();
    }

    // With a mode icon the padding is 62, so a text 80 pixels wide asks for 142; without the icon
    // the padding is 40 and the same text asks for 120.
    QSize sizeHint() const override { return {padding() + fontMetrics().horizontalAdvance(text()), kChipHeight}; }

    // Room for the icon, the arrow and a few letters; the rest of a long label scrolls.
    QSize minimumSizeHint() const override { return {padding() + kMinimumLabelWidth, kChipHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Off and on share the highlight colour. Off lowers its alpha to 48 of 255, so the
        // background shows through, and inkColour() switches to the ordinary text colour to match.
        QColor fill = palette().color(QPalette::Highlight);
        if (!m_on)
            fill.setAlpha(48);
        const QColor ink = inkColour();
        QPainterPath pill;
        // A corner radius of half the height makes the ends round, 16 at the fixed height of 32.
        // The focus ring below follows this same path.
        pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        painter.fillPath(pill, fill);
        if (hasFocus()) {
            painter.setPen(QPen(ink, 1.5));
            painter.drawPath(pill);
        }
        const int top = (height() - kModeIconSize) / 2;
        if (m_mode)
            Icons::paint(painter, iconOf(*m_mode), along(QRect(12, top, kModeIconSize, kModeIconSize)),
                         modeColour(*m_mode));
        Icons::paint(painter, Icon::arrowDropDown,
                     along(QRect(width() - 8 - kModeIconSize, top, kModeIconSize, kModeIconSize)), ink);
    }

    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        placeLabel();
    }

    // The label carries its own text colour, set by colourLabel(), so a new palette on the chip
    // does not update it. Its geometry is likewise stored, whereas the icon and arrow are mirrored
    // afresh at each paint.
    void changeEvent(QEvent* event) override {
        QAbstractButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            colourLabel();
        else if (event->type() == QEvent::LayoutDirectionChange)
            placeLabel();
    }

private:
    static constexpr int kMinimumLabelWidth = 24;

    // `r`, laid out from the left, as the reading direction lays it out: the icon at the start, the arrow at the end.
    QRect along(const QRect& r) const { return QStyle::visualRect(layoutDirection(), rect(), r); }
    // The 12 and the icon size must match the icon's rectangle in paintEvent(). The text starts at
    // 12 without a mode and at 12 + 16 + 6 = 34 with one.
    int labelStart() const { return 12 + (m_mode ? kModeIconSize + 6 : 0); }
    int padding() const { return labelStart() + 4 + kModeIconSize + 8; }
    QColor inkColour() const {
        return m_on ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
    }

    void placeLabel() {
        // At width 120 with an icon, the label runs from 34 to 120 - 8 - 16 - 4 = 92 and gets 58
        // pixels, which is the width less padding(). A chip narrower than its padding would give a
        // negative width, so that is held at 0.
        const int start = labelStart();
        const int end = width() - 8 - kModeIconSize - 4;
        m_label->setGeometry(
            along(QRect(start, (height() - m_label->height()) / 2, std::max(0, end - start), m_label->height())));
    }

    void colourLabel() {
        QPalette colours = m_label->palette();
        colours.setColor(QPalette::WindowText, inkColour());
        m_label->setPalette(colours);
    }

    bool m_on = false;
    std::optional<ChainMode> m_mode;
    CustomTextScroll* m_label;
};

// Menu actions are plain callbacks that cannot await, so the coroutine is handed to detach() with
// a description and this button's logger.
void run(QCoro::Task<> action) {
    detach(std::move(action), QStringLiteral("choosing a chain mode"), Logger::forType<ChainModeButton>());
}

} // namespace

ChainModeButton::ChainModeButton(ProviderContainer& container, ChainType type, std::function<void()> openConfiguration,
                                 QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_type(type)
    , m_openConfiguration(std::move(openConfiguration)) {
    setObjectName(type == ChainType::extraSecurity ? QStringLiteral("extraSecurityModeButton")
                                                   : QStringLiteral("unblockerModeButton"));
    // The layout has to exist before bindTexts() is called, because rebuild() adds the menu to it.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_status = container.listen(ConfigOptions::chainStatus, [this](const auto*, const auto&) { refresh(); });
    m_mode = container.listen(ChainOptions::mode(type), [this](const auto*, const auto&) { refresh(); });
    m_translations = bindTexts(container, [this](const Translations&) { rebuild(); });
}

void ChainModeButton::rebuild() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    // Deleting the old menu also takes it out of the layout, so the new one does not end up beside
    // it. On the first run the pointer is null and the delete does nothing.
    delete m_menu;
    m_menu = new AdaptiveMenu(menuItems(**t), [this](std::function<void()> toggle) {
        auto* chip = new ModeChip;
        m_chip = chip;
        // The chip is the connection's context object, so the captured toggle goes away with the
        // chip it belongs to.
        connect(chip, &QAbstractButton::clicked, chip, [toggle] { toggle(); });
        return chip;
    });
    layout()->addWidget(m_menu);
    refresh();
}

// The actions capture the container's address and the type by value rather than this button, so
// they do not depend on the button still existing. The container must outlive them.
std::vector<AdaptiveMenuItem<>> ChainModeButton::menuItems(const Translations& t) const {
    ProviderContainer* scope = &m_container;
    const ChainType type = m_type;
    const ChainStatus status = m_container.read(ConfigOptions::chainStatus);
    const ChainMode mode = m_container.read(ChainOptions::mode(type));
    std::vector<AdaptiveMenuItem<>> items;
    // The flag tells menuEntries() whether there is a callback to lead to the configuration;
    // calling an empty std::function would throw.
    for (const ChainModeMenuEntry& entry : ChainModeActions::menuEntries(bool(m_openConfiguration))) {
        const bool current = ChainModeActions::isCurrent(entry, type, status, mode);
        switch (entry.kind) {
        case ChainModeMenuEntry::Kind::disable:
            items.push_back({.title = t.common.disable(),
                             .leadingIcon = SettingIcon::block,
                             .current = current,
                             .action = [scope, type] { run(ChainModeActions::disable(*scope, type)); }});
            break;
        case ChainModeMenuEntry::Kind::mode:
            items.push_back(
                {.title = present(*entry.mode, t),
                 .leadingIcon = iconOf(*entry.mode),
                 .separatorAfter = entry.dividerAfter,
                 .current = current,
                 .action = [scope, type, mode = *entry.mode] { run(ChainModeActions::choose(*scope, type, mode)); }});
            break;
        case ChainModeMenuEntry::Kind::configuration:
            items.push_back({.title = t.common.configuration(),
                             .leadingIcon = Icon::settings,
                             .trailingIcon = Icon::arrowForward,
                             .action = [open = m_openConfiguration] { open(); }});
            break;
        }
    }
    return items;
}

// A status or mode change may arrive while there are no texts and no chip yet. It can be dropped
// then, since rebuild() reads the current values when it ends here.
void ChainModeButton::refresh() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t || !m_chip)
        return;
    const ChainStatus status = m_container.read(ConfigOptions::chainStatus);
    const ChainMode mode = m_container.read(ChainOptions::mode(m_type));
    const bool on = isEnable(m_type, status);
    // The cast holds because rebuild() is the one place that sets m_chip, and it stores a
    // ModeChip. The mode is passed on only while the level is on, so a level that is off shows no
    // mode icon even though its mode remains stored.
    static_cast<ModeChip*>(m_chip)->display(on, on ? std::optional(mode) : std::nullopt,
                                            ChainModeActions::chipLabel(m_type, status, mode, **t));
    // The choice it stands at is the one ticked at the menu's next opening.
    m_menu->setItems(menuItems(**t));
}

} // namespace zelno

#include "moc_chain_mode_button.cpp"
