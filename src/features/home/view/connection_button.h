#pragma once

#include "features/home/model/connect_button_state.h"

#include <QVariantAnimation>
#include <QWidget>

class QAbstractButton;
class QGraphicsBlurEffect;

namespace zelno {

// The large round connect button and its label. It shows a state worked out elsewhere (connectButtonStateOf) and
// reports taps; it holds nothing of its own but the animations between looks.
class ConnectionButton final : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionButton(QWidget* parent = nullptr);

    void setState(const ConnectButtonState& state);
    const ConnectButtonState& state() const { return m_state; }
    QAbstractButton* circle() const { return m_circle; }
    // Gives the circle the keyboard unless a sheet, a dialog or a text field holds it: a key meant for them would
    // otherwise reach the circle behind them. The circle gets it once the sheet or dialog closes.
    void takeKeyboard();

    QSize sizeHint() const override;

signals:
    // A tap on the enabled circle, with the action the state names.
    void tapped(ConnectButtonTap tap);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    ConnectButtonState m_state;
    QAbstractButton* m_circle = nullptr;
    QWidget* m_label = nullptr;
    QGraphicsBlurEffect* m_blur = nullptr;
    QVariantAnimation m_shrink;
    bool m_focusWhenEnabled = false;
};

} // namespace zelno
