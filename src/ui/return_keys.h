#pragma once

#include <QObject>

namespace zelno {

// Return and Enter press the focused button as Space does, on every kind of button (push and tool buttons, tiles,
// cards, choices): Qt leaves them to the push buttons of a dialog. The key is passed on as Space, press and release,
// so a button that answers Space in its own way answers Return the same. Installed on the application.
class ReturnKeys final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zelno
