/*
 * Puts an anchor widget made by the caller into a layout and drops a menu below it. `toggle`
 * closes an open menu; otherwise it deletes the last one and builds another from the stored
 * entries, so entries replaced in the meantime show at the next opening. `build` calls itself for
 * sub-menus and marks the actions that need an icon at their end, which the menu subclass paints
 * on top of the normal drawing.
 */
#include "features/common/view/adaptive_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int iconSize = 20;
const char* const trailingProperty = "trailingIcon";

// Draws each entry's trailing icon at the entry's end side.
class TrailingIconMenu final : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void paintEvent(QPaintEvent* event) override {
        QMenu::paintEvent(event);
        QPainter painter(this);
        const QColor colour = palette().color(QPalette::Text);
        for (QAction* action : actions()) {
            const QVariant icon = action->property(trailingProperty);
            // Separators and entries without an end icon never had the property set, so they are
            // passed over.
            if (!icon.isValid())
                continue;
            const QRect row = actionGeometry(action);
            // The icon keeps 12 pixels from the end edge: in a left-to-right row whose `right()`
            // is 199 it starts at 199 - 12 - 20 = 167.
            const int x = isRightToLeft() ? row.left() + 12 : row.right() - 12 - iconSize;
            const QPixmap pixmap =
                Icons::pixmap(Icons::alongReading(static_cast<Icon>(icon.toInt()), layoutDirection()), iconSize, colour,
                              devicePixelRatioF());
            painter.drawPixmap(QPoint(x, row.center().y() - iconSize / 2 + 1), pixmap);
        }
    }
};

} // namespace

AdaptiveMenu::AdaptiveMenu(std::vector<Entry> entries, const AnchorBuilder& builder, QWidget* parent)
    : QWidget(parent)
    , m_entries(std::move(entries)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // `toggle` reads `m_anchor`, so the builder may store the callback but must not call it before
    // returning.
    m_anchor = builder([this] { toggle(); });
    // A click on the anchor that closes the open menu must not open it again.
    m_anchor->setAttribute(Qt::WA_NoMouseReplay);
    layout->addWidget(m_anchor);
}

AdaptiveMenu::~AdaptiveMenu() = default;

bool AdaptiveMenu::isOpen() const {
    return m_menu && m_menu->isVisible();
}

void AdaptiveMenu::toggle() {
    if (isOpen()) {
        m_menu->close();
        return;
    }
    // Frees the previous menu along with its sub-menus, which are its children. At the first
    // opening the pointer is null and this does nothing.
    delete m_menu;
    // Built at each opening, so it takes the current theme's colours.
    m_menu = build(m_entries, this);
    m_menu->setLayoutDirection(layoutDirection());
    const QSize size = m_menu->sizeHint();
    // Right-to-left, the right edges line up: an anchor 100 wide and a menu 160 wide give x = -60.
    const QPoint below =
        m_anchor->mapToGlobal(QPoint(isRightToLeft() ? m_anchor->width() - size.width() : 0, m_anchor->height()));
    m_menu->popup(below);
}

QMenu* AdaptiveMenu::build(const std::vector<Entry>& entries, QWidget* parent) const {
    auto* menu = new TrailingIconMenu(parent);
    const QColor colour = palette().color(QPalette::Text);
    bool trailing = false;
    QActionGroup* choices = nullptr;
    for (const Entry& entry : entries) {
        QAction* action = nullptr;
        // Children decide the kind of entry: one that has them becomes a sub-menu, and its `run`
        // and `trailingIcon` are not used.
        if (entry.children.empty()) {
            action = menu->addAction(entry.title);
            if (entry.run)
                connect(action, &QAction::triggered, menu, [run = entry.run] { run(); });
            if (entry.trailingIcon) {
                action->setProperty(trailingProperty, int(*entry.trailingIcon));
                trailing = true;
            }
        } else {
            QMenu* sub = build(entry.children, menu);
            sub->setTitle(entry.title);
            action = menu->addMenu(sub);
        }
        if (entry.current) {
            // Made at the first choice and shared by the rest of this menu level. An action group
            // is exclusive by default, so one choice at most is ticked; a sub-menu gets its own
            // group.
            if (!choices)
                choices = new QActionGroup(menu);
            action->setCheckable(true);
            action->setChecked(*entry.current);
            choices->addAction(action);
            // The style ticks a choice in the icon's column: one with an icon is ticked at its end instead.
            if (entry.leadingIcon && !entry.trailingIcon) {
                // Set for unticked choices too, so the room kept at the end does not depend on
                // which entry is current.
                trailing = true;
                if (*entry.current)
                    action->setProperty(trailingProperty, int(Icon::check));
            }
        }
        if (entry.leadingIcon)
            action->setIcon(Icons::icon(*entry.leadingIcon, colour));
        if (entry.separatorAfter)
            menu->addSeparator();
    }
    if (trailing)
        menu->setProperty("trailingRoom", isRightToLeft() ? QStringLiteral("left") : QStringLiteral("right"));
    return menu;
}

} // namespace zelno

#include "moc_adaptive_menu.cpp"
