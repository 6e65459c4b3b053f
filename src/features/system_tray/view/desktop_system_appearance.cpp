/*
 * Settles the dark or light answer once, at construction, so later palette changes do not alter
 * it.
 */
#include "features/system_tray/view/desktop_system_appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace zelno {

namespace {

bool desktopIsDark() {
    const QByteArray forced = qgetenv("ZELNO_COLOR_SCHEME");
    if (!forced.isEmpty())
        return forced == "dark";
    // Lightness runs from 0 to 255: 127 counts as dark, 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

DesktopSystemAppearance::DesktopSystemAppearance()
    : m_dark(desktopIsDark()) {}

} // namespace zelno
