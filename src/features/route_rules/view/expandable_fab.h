#pragma once

#include "ui/theme/icons.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QWidget;

namespace zelno {

class FloatingActionButton;

// One entry of an ExpandableFab: its button's icon and name, and what a press does.
struct FabMenuItem {
    QString name;
    Icon icon;
    std::function<void()> action;
};

// A floating add button that expands into labelled entries above it: its icon turns by 135 degrees, the page dims
// behind, and the entries rise into place one after another, the farthest first. A press on the dimmed page or on
// the button again closes it; an entry closes it and then runs its action. Escape closes it too. Lives with `area`.
class ExpandableFab final : public QObject {
    Q_OBJECT

public:
    // The first item sits nearest the button.
    ExpandableFab(QWidget* area, const QString& objectName, std::vector<FabMenuItem> items);

    FloatingActionButton* button() const { return m_button; }
    QWidget* backdrop() const { return m_backdrop; }
    QWidget* itemAt(int index) const;
    QPushButton* itemButton(int index) const;
    QLabel* itemLabel(int index) const;
    bool isOpen() const { return m_open; }
    // Where the animation stands, from 0 (closed) to 1 (open).
    qreal progress() const { return m_progress; }

    void setLabels(const QStringList& labels);
    void setOpen(bool open);
    // The part of the animation that item `index` of `count` follows: it starts later the nearer it is to the button.
    static qreal itemProgress(qreal progress, int index, int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(qreal progress);
    void place();
    void paintButtonIcon();

    QWidget* m_area;
    FloatingActionButton* m_button;
    QWidget* m_backdrop;
    std::vector<QWidget*> m_items;
    std::vector<FabMenuItem> m_entries;
    QVariantAnimation* m_animation;
    bool m_open = false;
    qreal m_progress = 0;
};

} // namespace zelno
