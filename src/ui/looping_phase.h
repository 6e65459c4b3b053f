#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

class QWidget;

namespace zelno {

// A phase from 0 to 1 that goes round once a period for an animation that repeats until told to stop. It ticks only
// while it is wanted and its widget is on screen: a hidden widget, a page not shown or a minimised window costs no
// wakeup. A tick repaints the widget's own rectangle, at a frame rate a small moving highlight needs rather than the
// display's.
class LoopingPhase final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultFrame{40};

    LoopingPhase(QWidget* widget, std::chrono::milliseconds period, std::chrono::milliseconds frame = defaultFrame);

    // Runs from the start of a period whenever the widget shows, until setWanted(false).
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    bool isTicking() const { return m_ticks.isActive(); }
    qreal value() const;

signals:
    // After each tick, once the widget was asked to repaint.
    void advanced();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* m_widget;
    std::chrono::milliseconds m_period;
    bool m_wanted = false;
    QTimer m_ticks;
    QElapsedTimer m_since;
};

} // namespace zelno
