#pragma once

#include <QWidget>

namespace zelno {

// The line down the side of a chain station, ending in an open chevron when the chain goes on below it.
class ChainTimelineArrow final : public QWidget {
    Q_OBJECT

public:
    explicit ChainTimelineArrow(bool hasHead, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {12, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hasHead;
};

} // namespace zelno
