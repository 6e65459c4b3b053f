#pragma once

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QSlider;

namespace zelno {

class ToggleSwitch;
class Translations;

// "Disable auto update" with its switch and, while automatic update is on, the interval row above a slider of whole
// hours from 0 to 96; the row folds and unfolds over 300 ms as the switch turns. Up and down on the slider move the
// focus to the previous or next control instead of nudging it.
class AutoUpdateControls final : public QWidget {
    Q_OBJECT

public:
    explicit AutoUpdateControls(QWidget* parent = nullptr);

    void retranslate(const Translations& t);
    // The label beside the slider and the slider's value label, for `hours`.
    void showInterval(qint64 hours, const Translations& t);
    // Shows or hides the interval row at once, as a loaded state has it.
    void setIntervalShown(bool shown);

    ToggleSwitch* disableSwitch() const { return m_disable; }
    QSlider* slider() const { return m_slider; }
    QLabel* intervalText() const { return m_intervalText; }
    QWidget* intervalSection() const { return m_section; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void foldInterval(bool shown);

    QLabel* m_disableLabel;
    ToggleSwitch* m_disable;
    QWidget* m_section;
    QLabel* m_intervalLabel;
    QLabel* m_intervalText;
    QSlider* m_slider;
    QPropertyAnimation* m_fold;
};

} // namespace zelno
