#pragma once

#include <QFrame>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace zelno {

// An alert dialog's card: an optional title, a content area and a row of text buttons at the end. Return and Enter
// press the focused button, as Space does; elsewhere in the card (a text field holding what it accepts, a slider)
// they press the default button, which a question sets on its affirmative answer and a form on its OK.
class DialogCard final : public QFrame {
    Q_OBJECT

public:
    explicit DialogCard(const std::optional<QString>& title, int minimumWidth = 280, int maximumWidth = 560);

    // Puts `content` under the title; scrollable content scrolls inside the card when the window is short.
    void setContent(QWidget* content, bool scrollable = false);
    QPushButton* addButton(const QString& text, bool emphasised = false);
    // `button` is one of this card's buttons.
    void setDefaultButton(QPushButton* button);
    QLabel* title() const { return m_title; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QPushButton* m_default = nullptr;
    QBoxLayout* m_layout;
    QHBoxLayout* m_buttons;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace zelno
