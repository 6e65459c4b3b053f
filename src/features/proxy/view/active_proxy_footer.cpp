/*
 * Builds a clickable card from a flag button, the proxy's name, an IP button, the type and an
 * arrow, and turns presses into signals. The card does not flip the IP's visibility itself: it
 * emits the wish, and setIpShown() applies it. Proxy, visibility and translations may arrive in
 * any order, since showTexts() does nothing until it has both a proxy and translations. The flag
 * is handled apart from the texts and redrawn only when its country or organisation changes.
 */
#include "features/proxy/view/active_proxy_footer.h"

#include "core/localization/translations.h"
#include "core/utils/validators.h"
#include "features/common/model/organisation_badge.h"
#include "features/common/view/country_flag.h"
#include "features/common/view/organisation_flag.h"
#include "ui/cross_fade_text_button.h"
#include "ui/glyph_label.h"
#include "ui/theme/focus_ring.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace zelno {

namespace {

constexpr int kFlagSize = 48;
constexpr int kRadius = 20;
// As long as a press must last to count as a long press on touch screens.
constexpr int kLongPressMs = 500;
// The masked and the revealed IP cross-fade.
constexpr std::chrono::milliseconds kIpFade{200};

} // namespace

ActiveProxyFooter::ActiveProxyFooter(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, which the lighter face in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    m_flag = new QToolButton(this);
    m_flag->setAutoRaise(true);
    m_flag->setIconSize(QSize(kFlagSize, kFlagSize));
    m_flag->setFixedSize(kFlagSize, kFlagSize);
    m_tag = new QLabel(this);
    // The name comes from outside the app; with automatic detection, a name that looks like markup
    // would be rendered as rich text.
    m_tag->setTextFormat(Qt::PlainText);
    QFont bold = m_tag->font();
    bold.setWeight(QFont::Bold);
    m_tag->setFont(bold);
    m_ip = new CrossFadeTextButton(kIpFade, this);
    m_ip->setObjectName(QStringLiteral("activeProxyIp"));
    m_type = new QLabel(this);
    m_type->setTextFormat(Qt::PlainText);
    QFont smallBold = bold;
    smallBold.setPixelSize(12);
    m_type->setFont(smallBold);
    m_arrow = new GlyphLabel(Icon::chevronRight, 24, this, QPalette::WindowText, this);

    auto* ipRow = new QHBoxLayout;
    ipRow->setSpacing(8);
    ipRow->addWidget(m_ip);
    ipRow->addStretch();
    ipRow->addWidget(m_type);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(m_tag);
    column->addLayout(ipRow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 16, 10);
    row->setSpacing(8);
    row->addWidget(m_flag);
    row->addLayout(column, 1);
    row->addWidget(m_arrow);

    connect(m_flag, &QToolButton::clicked, this, &ActiveProxyFooter::detailsRequested);
    m_ipLongPress = new QTimer(this);
    m_ipLongPress->setSingleShot(true);
    m_ipLongPress->setInterval(kLongPressMs);
    connect(m_ip, &QAbstractButton::pressed, this, [this] {
        // Cleared at every press, because a long press released outside the button emits no
        // clicked() that would reset it.
        m_ipLongPressed = false;
        m_ipLongPress->start();
    });
    // A release before 500 ms stops the timer, so the press stays an ordinary tap.
    connect(m_ip, &QAbstractButton::released, m_ipLongPress, &QTimer::stop);
    connect(m_ipLongPress, &QTimer::timeout, this, [this] {
        m_ipLongPressed = true;
        emit urlTestRequested();
    });
    connect(m_ip, &QAbstractButton::clicked, this, [this] {
        // Reads and resets the flag in one step. After a press of 600 ms the timer has already
        // asked for a test, so the click that follows is swallowed; after 200 ms the flag is unset
        // and the tap counts.
        if (std::exchange(m_ipLongPressed, false))
            return;
        // Without a known IP there is nothing to reveal, so the tap asks for a delay test instead.
        if (m_proxy && !m_proxy->ipinfo().ip().empty())
            emit ipShownChanged(!m_ipShown);
        else
            emit urlTestRequested();
    });
    setVisible(false);
}

void ActiveProxyFooter::setProxy(const std::optional<qcore::OutboundInfo>& proxy) {
    m_proxy = proxy;
    setVisible(proxy.has_value());
    // The hidden card keeps its old texts; the next proxy overwrites them.
    if (!proxy)
        return;
    showIcons();
    m_tag->setText(QString::fromStdString(proxy->tagdisplay().empty() ? proxy->tag() : proxy->tagdisplay()));
    m_type->setText(QString::fromStdString(proxy->type()));
    showTexts();
}

void ActiveProxyFooter::showIcons() {
    if (!m_proxy)
        return;
    const QString country = QString::fromStdString(m_proxy->ipinfo().country_code());
    const QString organisation = QString::fromStdString(m_proxy->ipinfo().org());
    // An unset optional equals no pair, so the first proxy gets its icon drawn even when country
    // and organisation are both empty.
    if (m_flagShows == std::pair(country, organisation))
        return;
    m_flagShows = std::pair(country, organisation);
    // The lambda owns copies of both strings, so drawing does not depend on the proxy held at that
    // moment.
    m_flag->setIcon(paletteIcon(this, [this, country, organisation](const QPalette& palette) {
        const qreal ratio = devicePixelRatioF();
        const QPixmap flag = CountryFlag::pixmap(country, kFlagSize - 16, ratio);
        // The flag (or a globe) centred in its square, the hosting organisation's badge over the square's corner.
        QPixmap square(QSize(kFlagSize, kFlagSize) * ratio);
        // The pixmap is sized in device pixels, 96 by 96 at a ratio of 2, while the painter goes
        // on working in logical ones. There the flag of 48 - 16 = 32 sits at 8, which leaves 8 on
        // each side.
        square.setDevicePixelRatio(ratio);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.drawPixmap(QPointF(8, 8), flag.isNull() ? Icons::pixmap(Icon::publicGlobe, kFlagSize - 16,
                                                                        palette.color(QPalette::WindowText), ratio)
                                                        : flag);
        // The painter has to let go of the pixmap before the badge is put over it.
        painter.end();
        return QIcon(OrganisationFlag::over(square, organisation, layoutDirection()));
    }));
}

void ActiveProxyFooter::setIpShown(bool shown) {
    // Only a real change fades; setting the same value again just refreshes the texts.
    const bool changed = shown != m_ipShown;
    m_ipShown = shown;
    showTexts(changed);
}

void ActiveProxyFooter::retranslate(const Translations& t) {
    m_translations = &t;
    showTexts();
}

QAbstractButton* ActiveProxyFooter::ipButton() const {
    return m_ip;
}

QAbstractButton* ActiveProxyFooter::flagButton() const {
    return m_flag;
}

QString ActiveProxyFooter::shownIp() const {
    return m_ip->text();
}

void ActiveProxyFooter::showTexts(bool fadeIp) {
    if (!m_proxy || !m_translations)
        return;
    const Translations& t = *m_translations;
    m_flag->setAccessibleName(t.pages.proxies.ipInfo.country());
    const QString organisation = QString::fromStdString(m_proxy->ipinfo().org());
    // The badge is a picture, so a screen reader gets the organisation as text. Without a badge
    // the description is emptied, or the previous proxy's would remain.
    m_flag->setAccessibleDescription(
        organisationBadgeOf(organisation) ? t.pages.proxies.ipInfo.organization() + u' ' + organisation : QString());
    m_tag->setAccessibleName(t.pages.proxies.activeProxy());
    const QString ip = QString::fromStdString(m_proxy->ipinfo().ip());
    if (ip.isEmpty()) {
        // The placeholder is the same whether IPs are shown or masked, so it never fades.
        m_ip->showText(t.pages.proxies.unknownIp(), false);
        m_ip->setAccessibleName(t.pages.proxies.ipInfo.address());
        return;
    }
    m_ip->showText(m_ipShown ? ip : obscureIp(ip), fadeIp);
    // While the IP is masked, the accessible name says that it is hidden.
    m_ip->setAccessibleName(m_ipShown ? t.pages.proxies.ipInfo.address() : t.common.hidden());
}

void ActiveProxyFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Drawn one pixel inside the widget, so the smoothed edge is not cut off.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    QColor face = palette().color(QPalette::Window);
    if (underMouse())
        face = face.lighter(108);
    painter.fillPath(card, face);
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), kRadius, palette().color(QPalette::WindowText));
}

} // namespace zelno

#include "moc_active_proxy_footer.cpp"
