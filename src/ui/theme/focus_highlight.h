#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace zelno {

// Shows where the keyboard focus is only while the keyboard is in use, as desktop apps do: after a key press the
// focused widget carries the property focusVisible=true, which the stylesheet's focus rules ask for; after a mouse
// press it carries false, so a clicked button or tile does not stay highlighted. Installed on the application.
class FocusHighlight final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* property = "focusVisible";

    using QObject::QObject;

    bool keyboardInUse() const { return m_keyboard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void switchTo(bool keyboard);
    void mark(QWidget* widget);

    bool m_keyboard = false;
};

} // namespace zelno
