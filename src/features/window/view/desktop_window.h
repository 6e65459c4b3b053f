#pragma once

#include "features/window/data/window_port.h"

#include <QMainWindow>
#include <memory>

namespace zelno {

// The main window on the desktop. While the first frame is held nothing is drawn: showing, hiding and minimising are
// remembered and take effect when the frame is released, with the root component in place.
class DesktopWindow final : public WindowPort {
public:
    static constexpr QSize defaultSize{868, 668};
    static constexpr QSize minimumSize{368, 568};

    DesktopWindow();
    ~DesktopWindow() override;

    QMainWindow& window() { return *m_window; }
    bool isFrameHeld() const { return m_held; }
    void holdFirstFrame();
    // Puts `content` into the window; it shows once the frame is released.
    void setContent(QWidget* content);
    void releaseFirstFrame();

    void initialise() override;
    void show(bool focus) override;
    void hide() override;
    void minimise() override;
    bool isVisible() const override;

private:
    enum class Visibility { hidden, shown, minimised };

    void apply();

    std::unique_ptr<QMainWindow> m_window;
    bool m_held = false;
    Visibility m_wanted = Visibility::hidden;
    bool m_focus = false;
};

} // namespace zelno
