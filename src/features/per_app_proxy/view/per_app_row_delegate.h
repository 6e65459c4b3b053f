#pragma once

#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

namespace zelno {

// Paints one application of the per-app list: its icon when it has one, the name on one line (followed by a small
// dot in the error colour when the user took it out of an automatic choice), the package name below it, and a
// tri-state check box.
class PerAppRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 60;

    explicit PerAppRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Theme icons are looked up once per name: the lookup reads the icon theme's index.
    QIcon iconNamed(const QString& name) const;

    mutable QHash<QString, QIcon> m_icons;
};

} // namespace zelno
