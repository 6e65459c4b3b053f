#include "features/subscription/view/subscription_manager_widget.h"

#include "core/links/uri_utils.h"
#include "features/subscription/data/subscription_service.h"
#include "features/subscription/model/subscription_card_key.h"
#include "features/subscription/model/subscription_links.h"
#include "features/subscription/view/small_spinner.h"
#include "features/subscription/view/subscription_status_row.h"
#include "platform/url_launcher.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

const QColor kGold(0xFF, 0xD7, 0x00);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x00, 0xC8, 0x53);
const QColor kGrey(0xB3, 0xB3, 0xB3);
const QColor kLine(0x38, 0x38, 0x38);
const QColor kLightBlue(0x29, 0xB6, 0xF6);
const QColor kCardFace(0x2C, 0x2C, 0x2C);

constexpr int kSmallText = 11;

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

struct FrameColours {
    QColor border;
    QColor face;
};

FrameColours frameColours(SubscriptionCardFrame frame) {
    switch (frame) {
    case SubscriptionCardFrame::perpetual:
        return {withAlpha(kGold, 0.45), QColor(0x1E, 0x1A, 0x06)};
    case SubscriptionCardFrame::expiringSoon:
        return {withAlpha(kOrange, 0.65), QColor(0x2A, 0x1A, 0x06)};
    case SubscriptionCardFrame::active:
        return {withAlpha(kGreen, 0.28), kCardFace};
    case SubscriptionCardFrame::plain:
        return {kLine, kCardFace};
    }
    return {kLine, kCardFace};
}

QString css(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

Icon nameIcon(SubscriptionDataSource source) {
    switch (source) {
    case SubscriptionDataSource::headers:
        return Icon::subscriptions;
    case SubscriptionDataSource::namePattern:
    case SubscriptionDataSource::keyActive:
        return Icon::vpnKey;
    case SubscriptionDataSource::none:
        return Icon::personOutline;
    }
    return Icon::personOutline;
}

Icon activeIcon(const SubscriptionStatus& status) {
    if (isExpiringSoon(status))
        return Icon::warning;
    switch (status.source) {
    case SubscriptionDataSource::headers:
        return Icon::verified;
    case SubscriptionDataSource::namePattern:
        return Icon::timelapse;
    default:
        return Icon::checkCircle;
    }
}

SubscriptionStatusRow* statusRow(Icon icon, const QString& text, const QColor& colour) {
    auto* row = new SubscriptionStatusRow(icon, text, colour, QFont::DemiBold);
    row->setObjectName(QStringLiteral("subscriptionStatusRow"));
    return row;
}

void addNameRow(QVBoxLayout* rows, Icon icon, const QString& name) {
    if (name.isEmpty())
        return;
    rows->addSpacing(3);
    auto* row = new SubscriptionStatusRow(icon, name, kGrey, QFont::Normal);
    row->setObjectName(QStringLiteral("subscriptionNameRow"));
    rows->addWidget(row);
}

QWidget* divider() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("subscriptionDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(css(kLine)));
    layout->addWidget(line);
    return holder;
}

} // namespace

SubscriptionManagerWidget::SubscriptionManagerWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("subscriptionManager"));
    m_stack = new QGridLayout(this);
    m_stack->setContentsMargins(12, 0, 12, 8);
    m_status = container.listen(
        subscriptionStatusProvider,
        [this](const auto*, const AsyncValue<SubscriptionStatus>& next) { showStatus(next); }, true);
}

void SubscriptionManagerWidget::showStatus(const AsyncValue<SubscriptionStatus>& status) {
    const QString key = subscriptionCardKey(status);
    QFrame* previous = std::exchange(m_card, buildCard(status));
    m_stack->addWidget(m_card, 0, 0, Qt::AlignTop);
    if (!previous) {
        m_key = key;
        return;
    }
    if (key == m_key) {
        delete previous;
        return;
    }
    m_key = key;
    if (m_leaving)
        delete m_leaving;
    m_leaving = previous;
    const auto fade = [](QWidget* widget, qreal from, qreal to, std::function<void(QGraphicsEffect*)> done) {
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(from);
        widget->setGraphicsEffect(effect);
        auto* animation = new QPropertyAnimation(effect, "opacity", effect);
        animation->setDuration(crossFadeMs);
        animation->setStartValue(from);
        animation->setEndValue(to);
        // Queued: the effect that owns the animation may go away in `done`.
        QObject::connect(
            animation, &QAbstractAnimation::finished, widget, [effect, done] { done(effect); }, Qt::QueuedConnection);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    // Painting through an effect costs; the card drops it once it is fully shown.
    QFrame* arriving = m_card;
    fade(arriving, 0.0, 1.0, [arriving](QGraphicsEffect* effect) {
        if (arriving->graphicsEffect() == effect)
            arriving->setGraphicsEffect(nullptr);
    });
    fade(previous, 1.0, 0.0, [previous](QGraphicsEffect*) { previous->deleteLater(); });
}

QFrame* SubscriptionManagerWidget::buildCard(const AsyncValue<SubscriptionStatus>& status) {
    const FrameColours colours = frameColours(subscriptionCardFrame(status));
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("subscriptionManagerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QFrame#subscriptionManagerCard { background: %1; border: 1px solid %2; "
                                       "border-radius: 14px; }")
                            .arg(css(colours.face), css(colours.border)));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(11, 9, 11, 10);
    rows->setSpacing(0);

    if (status.isLoading()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        row->addWidget(new SmallSpinner(14, kGrey, card));
        auto* label = new QLabel(QStringLiteral("Загрузка..."), card);
        label->setObjectName(QStringLiteral("subscriptionLoading"));
        label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(css(kGrey)).arg(kSmallText));
        row->addWidget(label);
        row->addStretch(1);
        rows->addLayout(row);
        return card;
    }
    if (status.isError()) {
        rows->addWidget(statusRow(Icon::warning, QStringLiteral("Ошибка проверки"), kOrange));
        rows->addSpacing(8);
        addBuyButtons(rows);
        return card;
    }

    const SubscriptionStatus& data = status.requireValue();
    if (data.isPerpetual) {
        rows->addWidget(statusRow(Icon::allInclusive, QStringLiteral("∞ Бессрочная подписка"), kGold));
        addNameRow(rows, nameIcon(data.source), data.name);
    } else if (data.isActive) {
        const bool soon = isExpiringSoon(data);
        rows->addWidget(statusRow(activeIcon(data), data.activeLabel(), soon ? kOrange : kGreen));
        addNameRow(rows, nameIcon(data.source), data.name);
        rows->addSpacing(7);
        rows->addWidget(soon ? button(QStringLiteral("subscriptionRenew"), QStringLiteral("⚡ ПРОДЛИТЬ"),
                                      {.face = kOrange, .text = Qt::white}, SubscriptionLinks::renewBot())
                             : button(QStringLiteral("subscriptionRenew"), QStringLiteral("ПРОДЛИТЬ"),
                                      {.face = kGreen, .text = Qt::black}, SubscriptionLinks::webShop()));
    } else {
        rows->addWidget(statusRow(Icon::info, QStringLiteral("Нет активной подписки"), kGrey));
        addNameRow(rows, Icon::key, data.name);
        rows->addSpacing(7);
    }
    rows->addWidget(divider());
    addBuyButtons(rows);
    return card;
}

void SubscriptionManagerWidget::addBuyButtons(QVBoxLayout* rows) {
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(
        button(QStringLiteral("subscriptionBuyInMessenger"), QStringLiteral("Купить в ТГ"),
               {.face = Qt::transparent, .text = kLightBlue, .border = kLightBlue, .icon = Icon::send, .iconSize = 11},
               SubscriptionLinks::purchaseBot()));
    buttons->addWidget(button(QStringLiteral("subscriptionBuyOnSite"), QStringLiteral("Купить на сайте"),
                              {.face = kOrange, .text = Qt::black, .icon = Icon::openInBrowser, .iconSize = 12},
                              SubscriptionLinks::webShop()));
    rows->addLayout(buttons);
}

QPushButton* SubscriptionManagerWidget::button(const QString& name, const QString& label, const ButtonLook& look,
                                               const QUrl& link) {
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(28);
    button->setMinimumWidth(0);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const QString border = look.border.isValid() ? QStringLiteral("1px solid %1").arg(css(withAlpha(look.border, 0.65)))
                                                 : QStringLiteral("none");
    // The theme's button rule sets the font too, so the size goes into this rule.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; "
                                         "padding: 0 8px; font-size: %4px; font-weight: 700; }")
                              .arg(css(look.face), css(look.text), border)
                              .arg(kSmallText));
    if (look.icon) {
        button->setIcon(QIcon(Icons::pixmap(*look.icon, look.iconSize, look.text, 2.0)));
        button->setIconSize(QSize(look.iconSize, look.iconSize));
    }
    connect(button, &QPushButton::clicked, this, [this, link] { open(link); });
    return button;
}

void SubscriptionManagerWidget::open(const QUrl& link) {
    UriUtils::tryLaunch(*m_container.read(urlLauncherProvider), link);
}

} // namespace zelno
