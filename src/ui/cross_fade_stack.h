#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <chrono>

class QGridLayout;

namespace zelno {

// Widgets in one place, one of them shown: a change fades the shown one out and the next one in at the same time.
// The place keeps the size of the largest, so the change moves nothing around it. Off screen the change is at once.
class CrossFadeStack final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds duration{300};

    explicit CrossFadeStack(QWidget* parent = nullptr);

    // The first widget added is the one shown.
    void addWidget(QWidget* widget, Qt::Alignment alignment = Qt::AlignCenter);
    void setCurrentWidget(QWidget* widget);
    // Shows `widget` in place of the one shown, which is deleted once it has gone: faded out, or at once where `fade`
    // is false or off screen.
    void replaceCurrentWidget(QWidget* widget, Qt::Alignment alignment, bool fade);
    QWidget* currentWidget() const { return m_current; }
    bool isAnimating() const { return m_fade.state() == QAbstractAnimation::Running; }

private:
    // Ends a change under way where it would have ended.
    void settle();

    QGridLayout* m_layout;
    QWidget* m_current = nullptr;
    QWidget* m_leaving = nullptr;
    bool m_deleteLeaving = false;
    QVariantAnimation m_fade;
};

} // namespace zelno
