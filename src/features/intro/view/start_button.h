#pragma once

#include <QPushButton>
#include <QVariantAnimation>

namespace zelno {

// The extended floating button that ends the intro: a rocket and its label, or a turning progress arc in place of
// the rocket while busy.
class StartButton final : public QPushButton {
    Q_OBJECT

public:
    explicit StartButton(QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();

    bool m_busy = false;
    QVariantAnimation m_turn;
};

} // namespace zelno
