#include "features/home/view/business_banner.h"

#include "ui/theme/icons.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zelno {

namespace {

const QString kTitle = QStringLiteral("Корпоративный / B2B VPN");
constexpr int kRadius = 16;

QLabel* whiteLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, bold ? Qt::white : QColor(0xFF, 0xFF, 0xFF, 0xB3));
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(palette.color(QPalette::WindowText).name(QColor::HexArgb)));
    return label;
}

} // namespace

const QString BusinessBanner::contactHandle = QStringLiteral("@zelnovpn_business");
const QUrl BusinessBanner::contactLink = QUrl(QStringLiteral("https://t.me/zelnovpn_business"));

BusinessBanner::BusinessBanner(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(kTitle);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(40, 40);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setPixmap(Icons::pixmap(Icon::businessCenter, 24, Qt::white, devicePixelRatioF()));
    m_icon->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 0.12); border-radius: 10px;"));
    m_title = whiteLabel(QStringLiteral("💼 ") + kTitle, 14, true, this);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_question = whiteLabel(QStringLiteral("Нужен стабильный VPN для бизнеса?"), 12, false, this);
    m_contact = whiteLabel(QStringLiteral("Пиши в ЛС: ") + contactHandle, 12, false, this);
    m_arrow = new QLabel(this);
    m_arrow->setPixmap(Icons::pixmap(Icon::chevronRight, 20, QColor(0xFF, 0xFF, 0xFF, 0xB3), devicePixelRatioF()));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_question);
    texts->addWidget(m_contact);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(m_arrow);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 0x66));
    setGraphicsEffect(shadow);
}

QSize BusinessBanner::sizeHint() const {
    return {360, layout()->sizeHint().height()};
}

void BusinessBanner::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The title is cut with an ellipsis when the card is narrow.
    const int room = std::max(0, m_title->width());
    m_title->setText(m_title->fontMetrics().elidedText(QStringLiteral("💼 ") + kTitle, Qt::ElideRight, room));
}

void BusinessBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QColor face(0x0A, 0x16, 0x28);
    face.setAlphaF(underMouse() ? 0.82 : 0.72);
    painter.fillPath(card, face);
    painter.setPen(QPen(QColor(0xFF, 0xFF, 0xFF, 0x24), 1));
    painter.drawPath(card);
}

} // namespace zelno
