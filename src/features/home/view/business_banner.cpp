/*
 * Builds a clickable card from an icon, three lines of text and a chevron, and paints its
 * background by hand. The labels are children in a layout, so paintEvent() draws only the face,
 * the outline and the focus ring beneath them. Two things follow later events: the title is
 * shortened anew on a resize, and the chevron is replaced when the layout direction changes.
 */
#include "features/home/view/business_banner.h"

#include "ui/soft_shadow.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelno {

namespace {

const QString kTitle = QStringLiteral("Корпоративный / B2B VPN");
constexpr int kRadius = 16;
constexpr qreal kFaceOpacity = 0.72;

QLabel* whiteLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    label->setProperty("bannerText", bold ? QStringLiteral("title") : QStringLiteral("line"));
    return label;
}

} // namespace

const QString BusinessBanner::contactHandle = QStringLiteral("@zelnovpn_business");
const QUrl BusinessBanner::contactLink = QUrl(QStringLiteral("https://t.me/zelnovpn_business"));

BusinessBanner::BusinessBanner(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // The spoken name leaves out the emoji that the visible title starts with.
    setAccessibleName(kTitle);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setPixmap(Icons::pixmap(Icon::businessCenter, 24, FixedColours::homeBannerIcon, devicePixelRatioF()));
    m_icon->setObjectName(QStringLiteral("businessBannerIcon"));
    m_title = whiteLabel(QStringLiteral("💼 ") + kTitle, 14, true, this);
    // Lets the layout make the title narrower than its text. Otherwise the full text would set a
    // minimum width for the card and resizeEvent() would have nothing to shorten.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_question = whiteLabel(QStringLiteral("Нужен стабильный VPN для бизнеса?"), 12, false, this);
    m_contact = whiteLabel(QStringLiteral("Пиши в ЛС: ") + contactHandle, 12, false, this);
    m_arrow = new QLabel(this);
    m_arrow->setObjectName(QStringLiteral("businessBannerArrow"));
    showArrow();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_question);
    texts->addWidget(m_contact);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(m_icon);
    // The stretch gives the texts all the spare width, which keeps the arrow at the far edge.
    row->addLayout(texts, 1);
    row->addWidget(m_arrow);

    // Uses the same opacity as the resting face in paintEvent(), so both change together through
    // kFaceOpacity.
    new SoftShadow(this, {.cornerRadius = kRadius,
                          .blur = 24,
                          .offset = QPoint(0, 6),
                          .colour = FixedColours::bannerShadow,
                          .faceOpacity = kFaceOpacity});
}

void BusinessBanner::showArrow() {
    // A pixmap does not mirror itself, so the matching icon has to be chosen again for each
    // direction.
    m_arrow->setPixmap(Icons::pixmap(Icons::alongReading(Icon::chevronRight, layoutDirection()), 20,
                                     FixedColours::onHomeFaint, devicePixelRatioF()));
}

void BusinessBanner::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        showArrow();
}

QSize BusinessBanner::sizeHint() const {
    // The width is a fixed wish, since the title's ignored width tells the layout nothing; the
    // height follows the rows and margins.
    return {360, layout()->sizeHint().height()};
}

void BusinessBanner::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The title is cut with an ellipsis when the card is narrow.
    const int room = std::max(0, m_title->width());
    // Shortens the full title, not the label's present text, so a card that grows wider gets its
    // letters back. The layout has handled the resize before this handler runs, so the label's
    // width is already the new one.
    m_title->setText(m_title->fontMetrics().elidedText(QStringLiteral("💼 ") + kTitle, Qt::ElideRight, room));
}

void BusinessBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel inward puts the centre of the one-pixel outline on the pixel grid, so it stays
    // sharp and is not cut off at the edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QColor face = FixedColours::homeBannerFace;
    face.setAlphaF(underMouse() ? 0.82 : kFaceOpacity);
    painter.fillPath(card, face);
    painter.setPen(QPen(FixedColours::homeHairline, 1));
    painter.drawPath(card);
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), kRadius, FixedColours::focusRingOnDark);
}

} // namespace zelno

#include "moc_business_banner.cpp"
