#pragma once

#include "platform/window_port.h"

#include <QMainWindow>
#include <memory>

namespace zelno {

// The main window on the desktop. While the first frame is held nothing is drawn: showing, hiding and minimising are
// remembered and take effect when the frame is released, with the root component in place. The close button never
// closes it: it only reports, and the window controller decides.
class DesktopWindow final : public WindowPort {
public:
    static constexpr QSize defaultSize{868, 668};

    DesktopWindow();
    ~DesktopWindow() override;

    QMainWindow& window() { return *m_window; }
    bool isFrameHeld() const { return m_held; }
    void holdFirstFrame();
    // Puts `content` into the window; it shows once the frame is released.
    void setContent(QWidget* content);
    void releaseFirstFrame();

    QCoro::Task<> prepare(QSizeF size, bool centered, QSizeF minimumSize) override;
    void show(bool focus) override;
    void hide() override;
    void minimise() override;
    void maximise() override;
    void setPosition(QPointF position) override;
    bool isVisible() const override;
    bool isMaximized() const override;
    QSizeF size() const override;
    QPointF position() const override;
    void destroy() override;
    std::vector<DisplayArea> displays() const override;
    void setEventListener(std::function<void(WindowEvent)> listener) override;

private:
    enum class Visibility { hidden, shown, minimised };

    void apply();

    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<QObject> m_events;
    bool m_held = false;
    bool m_destroyed = false;
    Visibility m_wanted = Visibility::hidden;
    bool m_focus = false;
};

} // namespace zelno
