/*
 * Sorts a width into one of three layout classes and gives the classes and breakpoints their text
 * forms.
 */
#include "features/common/model/breakpoint.h"

namespace zelno {

namespace {

// Both comparisons are strict, so a limit belongs to the wider class: 599.5 is mobile, 600 tablet,
// 840 desktop.
Breakpoints classOf(double width) {
    if (width < Breakpoint::tabletWidth)
        return Breakpoints::mobile;
    if (width < Breakpoint::desktopWidth)
        return Breakpoints::tablet;
    // NaN fails both comparisons and lands here.
    return Breakpoints::desktop;
}

QString nameOf(Breakpoints breakpoints) {
    switch (breakpoints) {
    case Breakpoints::mobile:
        return QStringLiteral("mobile");
    case Breakpoints::tablet:
        return QStringLiteral("tablet");
    case Breakpoints::desktop:
        return QStringLiteral("desktop");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

} // namespace

QString textOf(Breakpoints breakpoints) {
    return QStringLiteral("Breakpoints.") + nameOf(breakpoints);
}

// The class is worked out once, so it cannot drift from the stored width.
Breakpoint::Breakpoint(double width)
    : m_class(classOf(width))
    , m_width(width) {}

QString textOf(const Breakpoint& breakpoint) {
    return QStringLiteral("Breakpoint{name: ") + nameOf(breakpoint.activeBreakpoint()) + QStringLiteral(", width: ") +
           QString::number(breakpoint.width()) + u'}';
}

} // namespace zelno
