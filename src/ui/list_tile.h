#pragma once

#include "ui/theme/icons.h"

#include <QAbstractButton>
#include <QColor>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;

namespace zelno {

// A row of a settings list: a leading icon, a title, an optional subtitle under it and an optional widget at the end.
// A click, Space or Enter activates it (clicked()). The icon takes the theme's list-tile icon colour.
class ListTile : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)

public:
    explicit ListTile(Icon icon, QWidget* parent = nullptr);

    void setLeadingIcon(Icon icon);
    // A row without an icon starts with its title.
    void hideLeading();
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    // Takes `trailing` and puts it at the end of the row.
    void setTrailing(QWidget* trailing);
    // Takes `widget` and shows it in the title's place (a title that scrolls, say); title() still gives the text set.
    void setTitleWidget(QWidget* widget);

    QString title() const;
    QString subtitle() const;
    QColor iconColor() const { return m_iconColor; }
    void setIconColor(const QColor& colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintIcon();

    Icon m_icon;
    QColor m_iconColor;
    QLabel* m_leading;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_row;
};

} // namespace zelno
