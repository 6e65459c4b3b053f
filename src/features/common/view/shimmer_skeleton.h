#pragma once

#include "features/common/view/skeleton.h"

#include <chrono>

namespace zelno {

class LoopingPhase;

// The skeleton with a band of the theme's secondary colour sweeping across it, again and again while it is on
// screen.
class ShimmerSkeleton final : public Skeleton {
    Q_OBJECT
    Q_PROPERTY(QColor shimmer MEMBER m_shimmer)

public:
    explicit ShimmerSkeleton(std::chrono::milliseconds period = std::chrono::seconds(1), QWidget* parent = nullptr);

    bool isShimmering() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_shimmer;
    LoopingPhase* m_sweep;
};

} // namespace zelno
