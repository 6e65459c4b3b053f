#pragma once

#include <QImage>
#include <QWidget>

namespace zelno {

// A QR code of a text: square black modules on white with a 10-pixel quiet zone, error correction level L, the
// smallest version that holds the text, drawn `width` pixels wide.
class QrCodeView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int quietZone = 10;

    QrCodeView(const QString& data, int width, QWidget* parent = nullptr);

    // The code as an image of `width` pixels; a null image when the text does not fit any version.
    static QImage render(const QString& data, int width);
    QSize sizeHint() const override { return {m_width, m_width}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_width;
};

} // namespace zelno
