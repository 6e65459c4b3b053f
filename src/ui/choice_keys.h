#pragma once

#include <QObject>

class QButtonGroup;

namespace zelno {

// The keys of a list of choices in a dialog, as on every desktop: the arrows move the choice (and the focus) without
// committing it; Return, Enter and Space commit the focused choice by clicking it, as a mouse click does. Qt's own
// arrow handling clicks every choice it passes, which commits the first one reached.
class ChoiceKeys final : public QObject {
    Q_OBJECT

public:
    // Watches every button of `group`; lives as long as the group.
    static void install(QButtonGroup* group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ChoiceKeys(QButtonGroup* group);

    QButtonGroup* m_group;
};

} // namespace zelno
