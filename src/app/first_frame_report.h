#pragma once

#include <QObject>

class QWidget;

namespace zelno {

// For start-up measurements only: with ZELNO_REPORT_FIRST_FRAME set, prints "first frame" on standard output once the
// window has painted for the first time. Does nothing otherwise.
class FirstFrameReport final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* variable = "ZELNO_REPORT_FIRST_FRAME";

    static void watch(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace zelno
