#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace zelno {

// Arrow keys between the page and the navigation: Qt moves the focus only with Tab, so the relevant arrows (up and
// down on a mobile layout, left and right otherwise, mirrored right to left) move it to the next or previous control
// of the same area; an arrow that moves nothing, at an area's edge, jumps between the page and the navigation when
// it is released. Editors, sliders and lists keep their arrows.
class ArrowKeyNavigator final : public QObject {
    Q_OBJECT

public:
    ArrowKeyNavigator(QWidget* navigation, std::function<QWidget*()> currentPage, bool vertical,
                      QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isRelevant(int key) const;
    bool forward(int key) const;
    QWidget* areaOf(QWidget* widget) const;
    bool moveWithin(QWidget* area, QWidget* from, bool next);

    QPointer<QWidget> m_navigation;
    std::function<QWidget*()> m_currentPage;
    bool m_vertical;
    QPointer<QWidget> m_remembered;
};

} // namespace zelno
