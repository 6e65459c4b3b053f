/*
 * Turns each request into plain state and a word in calls, so a test can check the end result as
 * well as the order. Requests raise no events themselves; the listener hears only what is passed
 * to fire.
 */
#include "fakes/fake_window.h"

namespace zelno::test {

QCoro::Task<> FakeWindow::prepare(QSizeF size, bool centeredWindow, QSizeF minimumSize) {
    initialised = true;
    currentSize = size;
    centered = centeredWindow;
    minimum = minimumSize;
    calls << QStringLiteral("prepare");
    co_return;
}

void FakeWindow::show(bool withFocus) {
    visible = true;
    // Showing ends a minimise but leaves maximized as it was.
    minimised = false;
    focus = withFocus;
    ++showCount;
    calls << QStringLiteral("show");
}

void FakeWindow::hide() {
    visible = false;
    calls << QStringLiteral("hide");
}

void FakeWindow::minimise() {
    minimised = true;
    calls << QStringLiteral("minimise");
}

void FakeWindow::maximise() {
    maximized = true;
    calls << QStringLiteral("maximise");
}

void FakeWindow::setPosition(QPointF position) {
    currentPosition = position;
    centered = false;
    calls << QStringLiteral("move");
}

void FakeWindow::destroy() {
    destroyed = true;
    visible = false;
    calls << QStringLiteral("destroy");
}

void FakeWindow::setEventListener(std::function<void(WindowEvent)> eventListener) {
    listener = std::move(eventListener);
}

void FakeWindow::fire(WindowEvent event) {
    // Calling an empty std::function would throw, so without a listener the event is dropped.
    if (listener)
        listener(event);
}

} // namespace zelno::test
