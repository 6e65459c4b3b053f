#pragma once

#include "features/proxy/model/proxy_tile_format.h"

#include <QCache>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace zelno {

// Paints one outbound of the proxies grid as a tile: the country badge, the display tag over the type (and, for a
// group, its selected member), and at the end the delay in its colour over a mark when the outbound carried
// traffic. The selected outbound's tile is tinted.
class ProxyTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kTileHeight = 72;

    explicit ProxyTileDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The delay's colour in a dark or light theme.
    static QColor delayColor(DelayBand band, bool dark);
    // Whether `palette` is of a dark theme.
    static bool isDark(const QPalette& palette);

private:
    void paintBadge(QPainter* painter, const QRect& area, const QString& countryCode, const QPalette& palette) const;
    // Draws `text` on one line of `area`, cut with an ellipsis where it does not fit, in the painter's font.
    void paintLine(QPainter* painter, const QRect& area, Qt::Alignment alignment, const QString& text) const;
    // `text` laid out in `font`, cut with an ellipsis to `width` (negative: whole), from the cache.
    QStaticText* preparedLine(const QFont& font, int width, const QString& text) const;

    // Flags by lower-case country code (null when there is none): drawing one from its vector file for every paint
    // would be slow.
    mutable QHash<QString, QPixmap> m_flags;
    // Laid-out lines by font, width and text. Laying out a text with a colour emoji reads the emoji's picture again
    // each time, and every batch of delay results repaints the visible tiles with the same names.
    mutable QCache<QString, QStaticText> m_lines{1024};
};

} // namespace zelno
