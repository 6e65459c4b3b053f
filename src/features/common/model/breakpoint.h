#pragma once

#include <QString>

namespace zelno {

// The layout classes, narrowest first.
enum class Breakpoints { mobile, tablet, desktop };

// "Breakpoints.tablet"
QString textOf(Breakpoints breakpoints);

// The layout class of a width in logical pixels: below 600 mobile, below 840 tablet, else desktop (also for NaN).
class Breakpoint final {
public:
    static constexpr double tabletWidth = 600;
    static constexpr double desktopWidth = 840;

    explicit Breakpoint(double width);

    Breakpoints activeBreakpoint() const { return m_class; }
    double width() const { return m_width; }
    bool isMobile() const { return m_class == Breakpoints::mobile; }
    bool isDesktop() const { return m_class == Breakpoints::desktop; }

private:
    Breakpoints m_class;
    double m_width;
};

// "Breakpoint{name: tablet, width: 600}"
QString textOf(const Breakpoint& breakpoint);

} // namespace zelno
