/*
 * Shows the tray through QSystemTrayIcon and QMenu and paints its pictures in code: the icon file
 * names from TrayModel only select colours here, no file is loaded. setIcon creates the icon and
 * the menu on first use, so it has to run before setToolTip and setContextMenu, which do nothing
 * without them. destroy drops both, and a later setIcon makes them anew. Clicks look up their
 * handler in `m_events` when they happen, so a replaced listener also serves a menu built earlier.
 */
#include "features/system_tray/view/desktop_system_tray.h"

#include "features/system_tray/model/tray_model.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QPainter>

namespace zelno {

namespace {

// The shield glyph, on a coloured disc while connected or busy.
QPixmap paintIcon(const QColor& badge, const QColor& glyph, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    int glyphSize = size;
    // A default-constructed QColor is invalid and means no disc; the glyph then fills the whole
    // square.
    if (badge.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge);
        painter.drawEllipse(QRectF(0, 0, size, size));
        // Leaves a rim of the disc visible around the glyph: size 16 gives a glyph of 10 and an
        // inset of 3.
        glyphSize = size * 2 / 3;
    }
    const int inset = (size - glyphSize) / 2;
    painter.drawPixmap(inset, inset, Icons::pixmap(Icon::security, glyphSize, glyph));
    return pixmap;
}

QIcon shieldIcon(const QColor& badge, const QColor& glyph) {
    QIcon result;
    // Each size is painted separately, so Qt can pick a close match instead of scaling a single
    // picture.
    for (const int size : {16, 22, 24, 32, 48, 64})
        result.addPixmap(paintIcon(badge, glyph, size));
    return result;
}

} // namespace

DesktopSystemTray::DesktopSystemTray() = default;

DesktopSystemTray::~DesktopSystemTray() = default;

bool DesktopSystemTray::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void DesktopSystemTray::setEventListener(TrayEvents events) {
    m_events = std::move(events);
}

// A name that matches none of the first three, even an unknown one, gets the glyph for light
// backgrounds without a disc.
QIcon DesktopSystemTray::iconFor(const QString& icon) {
    QColor badge;
    QColor glyph;
    if (icon == TrayModel::connectedIcon) {
        badge = FixedColours::trayConnected;
        glyph = FixedColours::trayGlyphOnDark;
    } else if (icon == TrayModel::busyIcon) {
        badge = FixedColours::trayBusy;
        glyph = FixedColours::trayGlyphOnDark;
    } else if (icon == TrayModel::darkSystemIcon) {
        glyph = FixedColours::trayGlyphOnDark;
    } else {
        glyph = FixedColours::trayGlyphOnLight;
    }
    return shieldIcon(badge, glyph);
}

QIcon DesktopSystemTray::menuIconFor(const QString& icon, const QColor& text) {
    // The plain shields are made for the tray's background; in a menu the glyph takes the menu's text colour.
    if (icon != TrayModel::darkSystemIcon && icon != TrayModel::lightSystemIcon)
        return iconFor(icon);
    return shieldIcon({}, text);
}

void DesktopSystemTray::setIcon(const QString& icon) {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        m_menu = std::make_unique<QMenu>();
        m_menu->setObjectName(QStringLiteral("trayMenu"));
        // QSystemTrayIcon does not take ownership of the menu, so `m_menu` has to keep it alive as
        // long as the icon uses it.
        m_icon->setContextMenu(m_menu.get());
        // Only a plain click counts as a primary press; Qt opens the context menu itself.
        // Capturing `this` works because the connection ends with `m_icon`, which this object
        // owns.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && m_events.onPrimaryPress)
                m_events.onPrimaryPress();
        });
    }
    m_icon->setIcon(iconFor(icon));
    m_icon->show();
}

void DesktopSystemTray::setToolTip(const QString& toolTip) {
    if (m_icon)
        m_icon->setToolTip(toolTip);
}

void DesktopSystemTray::setContextMenu(const std::vector<TrayMenuEntry>& menu) {
    if (!m_menu)
        return;
    // The entries are replaced but the QMenu object stays, so the icon's link to it remains valid.
    m_menu->clear();
    fill(*m_menu, menu);
}

// Calls itself for submenus, each level filling its own QMenu. In the switch, `continue` moves on
// to the next entry, while `break` leads to the action code shared by normal and checkbox entries.
void DesktopSystemTray::fill(QMenu& menu, const std::vector<TrayMenuEntry>& entries) {
    for (const TrayMenuEntry& entry : entries) {
        switch (entry.type) {
        case TrayMenuEntry::Type::separator:
            menu.addSeparator();
            continue;
        case TrayMenuEntry::Type::submenu: {
            QMenu* child = menu.addMenu(entry.label);
            if (!entry.icon.isEmpty())
                child->setIcon(menuIconFor(entry.icon, menu.palette().color(QPalette::Text)));
            child->setEnabled(!entry.disabled);
            fill(*child, entry.submenu);
            continue;
        }
        case TrayMenuEntry::Type::normal:
        case TrayMenuEntry::Type::checkbox:
            break;
        }
        QAction* action = menu.addAction(entry.label);
        action->setEnabled(!entry.disabled);
        if (entry.type == TrayMenuEntry::Type::checkbox) {
            action->setCheckable(true);
            action->setChecked(entry.checked);
        }
        // An entry without a key gets no handler, so clicking it has no effect. The handler holds
        // its own copy of the key, since the entries belong to the caller and may be gone by the
        // time of the click.
        if (entry.key) {
            action->setData(*entry.key);
            QObject::connect(action, &QAction::triggered, [this, key = *entry.key] {
                if (m_events.onMenuItemClick)
                    m_events.onMenuItemClick(key);
            });
        }
    }
}

// The icon goes before the menu it points to.
void DesktopSystemTray::destroy() {
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_menu.reset();
}

} // namespace zelno
