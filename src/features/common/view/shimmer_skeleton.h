#pragma once

#include "features/common/view/skeleton.h"

#include <QVariantAnimation>
#include <chrono>

namespace zelno {

// The skeleton with a band of the theme's secondary colour sweeping across it, again and again while it is on
// screen.
class ShimmerSkeleton final : public Skeleton {
    Q_OBJECT
    Q_PROPERTY(QColor shimmer MEMBER m_shimmer)

public:
    explicit ShimmerSkeleton(std::chrono::milliseconds period = std::chrono::seconds(1), QWidget* parent = nullptr);

    bool isShimmering() const { return m_sweep.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_shimmer;
    QVariantAnimation m_sweep;
};

} // namespace zelno
