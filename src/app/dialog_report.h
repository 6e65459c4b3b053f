#pragma once

#include <QObject>

namespace zelno {

// For tests of the running app only: with ZELNO_REPORT_DIALOGS set, prints "dialog: " and the texts of each dialog
// card that appears, joined by " | ", on standard output. Does nothing otherwise.
class DialogReport final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* variable = "ZELNO_REPORT_DIALOGS";

    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace zelno
