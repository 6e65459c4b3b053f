#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace zelno {

class ToggleSwitch;
class Translations;

// The add-profile sheet's first page: "Clipboard", "File" and "Manually" as three equal boxes in a row with gaps of
// 16, the free-profile area while the free switch is on, and a bar with that switch and "Help".
class AddProfileOptions final : public QWidget {
    Q_OBJECT

public:
    static constexpr int buttonGap = 16;

    explicit AddProfileOptions(QWidget* parent = nullptr);

    void retranslate(const Translations& t);
    void setFreeShown(bool shown);
    void setMobile(bool mobile);

    // The side of each add button for a page `width` wide.
    static int buttonSize(int width);

    QToolButton* clipboardButton() const { return m_clipboard; }
    QToolButton* fileButton() const { return m_file; }
    QToolButton* manualButton() const { return m_manual; }
    ToggleSwitch* freeSwitch() const { return m_free; }
    QPushButton* helpButton() const { return m_help; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_clipboard;
    QToolButton* m_file;
    QToolButton* m_manual;
    QWidget* m_freeArea;
    QLabel* m_freeNotFound;
    QLabel* m_freeLabel;
    ToggleSwitch* m_free;
    QPushButton* m_help;
    bool m_mobile = false;
};

} // namespace zelno
