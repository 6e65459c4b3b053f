#pragma once

#include "singbox/model/log_level.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

namespace zelno {

// Paints one log entry: the level in its colour and the time on the first line, the message below it, and a thin
// divider under every entry but the newest.
class LogRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit LogRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor levelColor(LogLevel level);

private:
    // The wrapped message's height; laying out 300 messages at every update of a busy log kept the UI thread busy.
    int cachedMessageHeight(const QFont& font, const QString& text, int width) const;

    mutable QHash<QString, int> m_heights;
    mutable QFont m_heightsFont;
    mutable int m_heightsWidth = -1;
};

} // namespace zelno
