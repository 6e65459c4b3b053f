#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace zelno {

// Arrow keys between the page and the navigation. Qt moves the focus only with Tab, so the arrows across the
// navigation (left and right beside a rail, up and down above a bottom bar, mirrored right to left) move it to the
// next or previous control of the page; one that moves nothing, at the page's edge or on the navigation, jumps
// between the page and the navigation when it is released. The arrows along the navigation move between its
// destinations without switching the branch. Editors, sliders and lists keep their arrows.
class ArrowKeyNavigator final : public QObject {
    Q_OBJECT

public:
    ArrowKeyNavigator(QWidget* navigation, std::function<QWidget*()> currentPage, bool vertical,
                      QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isAcross(int key) const;
    bool isAlong(int key) const;
    bool forward(int key) const;
    QWidget* areaOf(QWidget* widget) const;
    void jumpFrom(QWidget* area);

    QPointer<QWidget> m_navigation;
    std::function<QWidget*()> m_currentPage;
    bool m_vertical;
    QPointer<QWidget> m_remembered;
};

} // namespace zelno
