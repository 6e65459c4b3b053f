#pragma once

#include <QPushButton>

namespace zelno {

class LoopingPhase;

// The extended floating button that ends the intro: a rocket and its label, or a turning progress arc in place of
// the rocket while busy.
class StartButton final : public QPushButton {
    Q_OBJECT

public:
    explicit StartButton(QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The arc turns only while busy and on screen.
    bool isTurning() const;

private:
    void showIcon();

    bool m_busy = false;
    LoopingPhase* m_turn;
};

} // namespace zelno
