/*
 * Draws a card's shadow as a separate sibling widget. The event filter on the card leads to
 * follow, which places the shadow, drops its cached image when the size changes and keeps it
 * stacked under the card; the next paint then renders the image anew. Both widgets need the same
 * parent, since stackUnder works among siblings.
 */
#include "ui/soft_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace zelno {

namespace {

// One pass of a running-sum box blur of `width` (odd) over the rows of an 8-bit image, or over its columns.
void boxBlur(QImage& image, int width, bool columns) {
    const int lines = columns ? image.width() : image.height();
    const int length = columns ? image.height() : image.width();
    const int half = width / 2;
    // Sums read from this copy, because the image is overwritten along the way and the running sum
    // still needs the old values behind i.
    std::vector<uchar> line(length);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar& { return columns ? image.scanLine(i)[l] : image.scanLine(l)[i]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        int sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            // Dividing by the full width even at the ends treats what lies outside the image as
            // empty; adding half rounds to the nearest value.
            at(i) = static_cast<uchar>((sum + half) / width);
            const int leaving = i - half;
            const int entering = i + half + 1;
            sum += (entering < length ? line[entering] : 0) - (leaving >= 0 ? line[leaving] : 0);
        }
    }
}

} // namespace

SoftShadow::SoftShadow(QWidget* card, Look look)
    : QWidget(card->parentWidget())
    , m_card(card)
    , m_look(std::move(look)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_card->installEventFilter(this);
    connect(card, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

QImage SoftShadow::render(QSize size, const Look& look) {
    const int blur = look.blur;
    QImage image(size + QSize(2 * blur, 2 * blur), QImage::Format_Alpha8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(blur, blur, size.width(), size.height()), look.cornerRadius, look.cornerRadius);
        painter.setOpacity(look.faceOpacity);
        painter.fillPath(card, look.colour);
    }
    // Three box passes come close to a Gaussian; a sigma of a third of the blur keeps it inside the margin.
    const double sigma = blur / 3.0;
    // A blur of 24 gives sigma 8 and a root of 16.03, so width 16, made 17 to have a centre pixel.
    // Its half, 8, reaches 24 pixels over three passes, just the margin. A blur of 0 gives width 1
    // and no pass.
    int width = static_cast<int>(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0)));
    width += width % 2 == 0 ? 1 : 0;
    if (width > 1)
        for (int pass = 0; pass < 3; ++pass) {
            boxBlur(image, width, false);
            boxBlur(image, width, true);
        }
    return image;
}

bool SoftShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_card) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        case QEvent::ParentChange:
            // setParent hides a widget, so follow has to run after it to show the shadow again.
            setParent(m_card->parentWidget());
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SoftShadow::follow() {
    if (!m_card || !parentWidget()) {
        hide();
        return;
    }
    const int blur = m_look.blur;
    const QRect around = m_card->geometry().translated(m_look.offset).adjusted(-blur, -blur, blur, blur);
    // A mere move keeps the image; only a new size needs another blur.
    if (around.size() != size())
        m_image = QImage();
    setGeometry(around);
    setVisible(m_card->isVisibleTo(parentWidget()));
    stackUnder(m_card);
}

void SoftShadow::paintEvent(QPaintEvent*) {
    if (!m_card)
        return;
    if (m_image.isNull())
        m_image = render(m_card->size(), m_look);
    // An alpha-only image paints black.
    QPainter(this).drawImage(0, 0, m_image);
}

} // namespace zelno
