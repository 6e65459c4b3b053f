#pragma once

#include "platform/window_port.h"

#include <QStringList>

namespace zelno::test {

// A window that records what was asked of it; `displays` and the geometry are set by the test.
class FakeWindow final : public WindowPort {
public:
    QCoro::Task<> prepare(QSizeF size, bool centered, QSizeF minimumSize) override;
    void show(bool withFocus) override;
    void hide() override;
    void minimise() override;
    void maximise() override;
    void setPosition(QPointF position) override;
    bool isVisible() const override { return visible; }
    bool isMaximized() const override { return maximized; }
    QSizeF size() const override { return currentSize; }
    QPointF position() const override { return currentPosition; }
    void destroy() override;
    std::vector<DisplayArea> displays() const override { return screens; }
    void setEventListener(std::function<void(WindowEvent)> eventListener) override;

    // Reports `event` as the desktop would.
    void fire(WindowEvent event);

    bool initialised = false;
    bool visible = false;
    bool focus = false;
    bool minimised = false;
    bool maximized = false;
    bool destroyed = false;
    bool centered = false;
    int showCount = 0;
    QSizeF currentSize{868, 668};
    QSizeF minimum;
    QPointF currentPosition;
    std::vector<DisplayArea> screens{{QPointF(0, 0), QSizeF(1920, 1080)}};
    // "prepare", "show", "hide", "minimise", "maximise", "move", "destroy", in order.
    QStringList calls;
    std::function<void(WindowEvent)> listener;
};

} // namespace zelno::test
