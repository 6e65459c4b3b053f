/*
 * Encodes a text once, at construction, and afterwards only paints the stored image. render()
 * passes the UTF-8 bytes to libqrencode and draws the dark modules inside the quiet zone.
 */
#include "features/common/view/qr_code_view.h"

#include "ui/theme/theme_spec.h"

#include <QPainter>
#include <memory>
#include <qrencode.h>

namespace zelno {

QrCodeView::QrCodeView(const QString& data, int width, QWidget* parent)
    : QWidget(parent)
    , m_image(render(data, width))
    , m_width(width) {
    setFixedSize(width, width);
    setAccessibleName(QStringLiteral("qr code"));
}

QImage QrCodeView::render(const QString& data, int width) {
    const QByteArray bytes = data.toUtf8();
    // Version 0 lets the encoder pick the smallest version that holds the data.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_L),
        &QRcode_free);
    // Encoding fails when the data exceeds the largest version; the widget then shows a plain
    // light square.
    if (!code)
        return {};
    QImage image(width, width, QImage::Format_RGB32);
    image.fill(FixedColours::qrLight);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FixedColours::qrDark);
    const int modules = code->width;
    // Kept fractional so the modules fill the space exactly: a width of 200 with 21 modules gives
    // 180 / 21, about 8.57 pixels each.
    const double module = double(width - 2 * quietZone) / modules;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each byte in the row-major data marks a dark module; the other bits
            // describe its role.
            if (code->data[y * modules + x] & 1)
                painter.drawRect(QRectF(quietZone + x * module, quietZone + y * module, module, module));
        }
    }
    return image;
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FixedColours::qrLight);
    if (!m_image.isNull())
        painter.drawImage(QPoint(0, 0), m_image);
}

} // namespace zelno

#include "moc_qr_code_view.cpp"
