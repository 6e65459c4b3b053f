#pragma once

#include "ui/theme/icons.h"

#include <QPointer>
#include <QWidget>

namespace zelno {

// A glyph shown as a label shows a picture, at the leading edge and centred across, in the colour a palette role has
// in `colourOwner` when it is painted: it follows a change of theme by itself. An arrow or chevron points along the
// reading direction of the moment.
class GlyphLabel final : public QWidget {
    Q_OBJECT

public:
    GlyphLabel(Icon glyph, int size, const QWidget* colourOwner, QPalette::ColorRole role, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_glyph;
    int m_size;
    QPointer<const QWidget> m_colourOwner;
    QPalette::ColorRole m_role;
};

} // namespace zelno
