/*
 * Builds the row or column of destination buttons in one of three modes: bottom bar, rail or
 * extended rail. The constructor fixes the destinations and makes one button for each in the same
 * order, so an index means the same in both lists, in the tapped signal and in setCurrentIndex. A
 * click only emits tapped; the mark moves when setCurrentIndex is called with another index.
 * Buttons start without text or icon, so retranslate and applyTheme must each run once before the
 * navigation is complete.
 */
#include "app/shell/shell_navigation.h"

#include "core/localization/translations.h"
#include "ui/theme/icons.h"

#include <QBoxLayout>
#include <QToolButton>

namespace zelno {

ShellNavigation::ShellNavigation(Mode mode, bool showProfiles, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode) {
    const bool bar = mode == Mode::bottomBar;
    setObjectName(bar ? QStringLiteral("bottomBar") : QStringLiteral("navigationRail"));
    setAttribute(Qt::WA_StyledBackground);
    // The theme rounds the destinations of the extended rail more.
    setProperty("extended", mode == Mode::extendedRail);
    // The order here sets the indexes. A bar has home 0 and settings 1 and ignores showProfiles; a
    // rail has five destinations with profiles and four without, where settings moves from 2 to 1.
    m_destinations.push_back({QStringLiteral("pages.home.title"), static_cast<int>(Icon::power)});
    if (!bar && showProfiles)
        m_destinations.push_back({QStringLiteral("pages.profiles.title"), static_cast<int>(Icon::list)});
    m_destinations.push_back({QStringLiteral("pages.settings.title"), static_cast<int>(Icon::settings)});
    if (!bar) {
        m_destinations.push_back({QStringLiteral("pages.logs.title"), static_cast<int>(Icon::document)});
        m_destinations.push_back({QStringLiteral("pages.about.title"), static_cast<int>(Icon::info)});
    }
    m_layout = bar ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    if (bar) {
        setFixedHeight(80);
        m_layout->setContentsMargins(8, 8, 8, 12);
        m_layout->setSpacing(8);
    } else {
        // The side margins take 24, so the extended rail leaves 12 more than the footer's width,
        // and the plain rail leaves 64 for its buttons of 56.
        setFixedWidth(mode == Mode::extendedRail ? footerWidth + 36 : 88);
        m_layout->setContentsMargins(12, 16, 12, 16);
        m_layout->setSpacing(6);
    }
    for (std::size_t i = 0; i < m_destinations.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setProperty("role", QStringLiteral("destination"));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setIconSize(QSize(24, 24));
        if (bar) {
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else if (mode == Mode::extendedRail) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setFixedHeight(52);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            button->setFixedSize(56, 40);
        }
        connect(button, &QToolButton::clicked, this, [this, index = static_cast<int>(i)] {
            // The click toggled the button; the mark stays where it is until the branch changes.
            setCurrentIndex(m_current);
            // Emitted after the mark is restored, so a receiver that changes the index at once has
            // the last word.
            emit tapped(index);
        });
        m_buttons.push_back(button);
        m_layout->addWidget(button, 0, mode == Mode::rail ? Qt::AlignHCenter : Qt::Alignment());
    }
    // The stretch keeps the destinations at the top and pushes a footer added later to the bottom.
    if (!bar)
        m_layout->addStretch(1);
}

void ShellNavigation::setCurrentIndex(int index) {
    // The bar has no button beyond 1, so a higher index marks home: 3 becomes 0. A rail keeps the
    // index as it is, and one out of range leaves every button unmarked.
    m_current = m_mode == Mode::bottomBar && index > 1 ? 0 : index;
    // setChecked does not emit clicked, so marking a button here never reports a tap.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(static_cast<int>(i) == m_current);
}

// With four destinations, a current index of 4 gives -1, as does a negative one.
int ShellNavigation::selectedIndex() const {
    return m_current >= 0 && m_current < destinationCount() ? m_current : -1;
}

int ShellNavigation::destinationCount() const {
    return static_cast<int>(m_destinations.size());
}

QToolButton* ShellNavigation::destination(int index) const {
    return index >= 0 && index < destinationCount() ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

// Only the extended rail takes the footer. In the other modes the widget is neither given a parent
// nor shown, and stays with the caller. In the extended rail it must not be null.
void ShellNavigation::setFooter(QWidget* content) {
    if (m_mode != Mode::extendedRail)
        return;
    content->setParent(this);
    content->setFixedWidth(footerWidth);
    m_footer = content;
    m_layout->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignBottom);
}

void ShellNavigation::retranslate(const Translations& t) {
    for (std::size_t i = 0; i < m_destinations.size(); ++i) {
        QToolButton* button = destination(static_cast<int>(i));
        const QString label = t.text(m_destinations[i].titleKey);
        // The plain rail shows icons alone, so its label moves to the tooltip; the accessible name
        // is set in every mode.
        button->setText(m_mode == Mode::rail ? QString() : label);
        button->setAccessibleName(label);
        button->setToolTip(m_mode == Mode::rail ? label : QString());
    }
}

void ShellNavigation::applyTheme(const ThemeSpec& spec) {
    for (std::size_t i = 0; i < m_destinations.size(); ++i) {
        const auto icon = static_cast<Icon>(m_destinations[i].icon);
        // Each icon gets both colours, so a change of mark needs no new call; only a change of
        // theme does.
        destination(static_cast<int>(i))
            ->setIcon(Icons::icon(icon, spec.navigationUnselected, spec.navigationSelected));
    }
}

} // namespace zelno

#include "moc_shell_navigation.cpp"
