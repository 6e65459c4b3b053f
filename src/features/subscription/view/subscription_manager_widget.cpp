/*
 * Shows the subscription status as a card that is built afresh for each status reported by the
 * provider. A listener set up in the constructor passes the status to showStatus, which builds the
 * card, puts it into the stack and remembers its key to decide whether the next change
 * cross-fades. Building goes through loading, error and data in that order, and the buttons it
 * adds open fixed links through the launcher read from the container.
 */
#include "features/subscription/view/subscription_manager_widget.h"

#include "core/links/uri_utils.h"
#include "features/subscription/data/subscription_service.h"
#include "features/subscription/model/subscription_card_key.h"
#include "features/subscription/model/subscription_links.h"
#include "features/subscription/view/small_spinner.h"
#include "features/subscription/view/subscription_status_row.h"
#include "platform/url_launcher.h"
#include "ui/cross_fade_stack.h"
#include "ui/theme/theme_spec.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

const QColor& kGold = FixedColours::subscriptionGold;
const QColor& kOrange = FixedColours::subscriptionOrange;
const QColor& kGreen = FixedColours::subscriptionGreen;
const QColor& kGrey = FixedColours::subscriptionGrey;
const QColor& kLightBlue = FixedColours::subscriptionLightBlue;

// The card's frame, named for the theme's rules.
QString frameName(SubscriptionCardFrame frame) {
    switch (frame) {
    case SubscriptionCardFrame::perpetual:
        return QStringLiteral("perpetual");
    case SubscriptionCardFrame::expiringSoon:
        return QStringLiteral("expiringSoon");
    case SubscriptionCardFrame::active:
        return QStringLiteral("active");
    case SubscriptionCardFrame::plain:
        break;
    }
    return QStringLiteral("plain");
}

// Tells by icon where the name came from: a provider's subscription, a bare key, or no known
// source.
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
    // A near end outranks the source, so a subscription from headers with 2 days left shows the
    // warning and not the verified mark.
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

// The row starts without a parent; the card's layout gives it one when it is added, so a caller
// must add it.
SubscriptionStatusRow* statusRow(Icon icon, const QString& text, const QColor& colour) {
    auto* row = new SubscriptionStatusRow(icon, text, colour, QFont::DemiBold);
    row->setObjectName(QStringLiteral("subscriptionStatusRow"));
    return row;
}

void addNameRow(QVBoxLayout* rows, Icon icon, const QString& name) {
    // Without a name the gap is left out as well, so the card shows no empty space in its place.
    if (name.isEmpty())
        return;
    rows->addSpacing(3);
    auto* row = new SubscriptionStatusRow(icon, name, kGrey, QFont::Normal);
    row->setObjectName(QStringLiteral("subscriptionNameRow"));
    rows->addWidget(row);
}

QWidget* divider() {
    // The holder's margins put 6 above and below the line, so the gap comes with the divider and
    // callers add no spacing.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("subscriptionDivider"));
    line->setFixedHeight(1);
    layout->addWidget(line);
    return holder;
}

} // namespace

SubscriptionManagerWidget::SubscriptionManagerWidget(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("subscriptionManager"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 8);
    m_stack = new CrossFadeStack(this);
    layout->addWidget(m_stack);
    // Comes after the stack is made, because showStatus uses the stack whenever the listener runs.
    m_status = container.listen(
        subscriptionStatusProvider,
        [this](const auto*, const AsyncValue<SubscriptionStatus>& next) { showStatus(next); }, true);
}

bool SubscriptionManagerWidget::isCrossFading() const {
    return m_stack->isAnimating();
}

void SubscriptionManagerWidget::showStatus(const AsyncValue<SubscriptionStatus>& status) {
    // The new key is compared with the old one before it replaces it. The stored key starts empty
    // and no status gives an empty key, so the first card counts as a change.
    const QString key = subscriptionCardKey(status);
    // Rebuilt even when the key is equal, because the key leaves out the end date, which the
    // status line may show.
    m_card = buildCard(status);
    m_stack->replaceCurrentWidget(m_card, Qt::AlignTop, key != m_key);
    m_key = key;
}

QFrame* SubscriptionManagerWidget::buildCard(const AsyncValue<SubscriptionStatus>& status) {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("subscriptionManagerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // Set while the card is being built, since style sheet rules that select by a property don't
    // follow later changes unless the style is applied again.
    card->setProperty("frame", frameName(subscriptionCardFrame(status)));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(11, 9, 11, 10);
    rows->setSpacing(0);

    if (status.isLoading()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // This stretch and the one after the label share the spare width and so centre the spinner
        // and its text.
        row->addStretch(1);
        row->addWidget(new SmallSpinner(14, kGrey, card));
        auto* label = new QLabel(QStringLiteral("Загрузка..."), card);
        label->setObjectName(QStringLiteral("subscriptionLoading"));
        row->addWidget(label);
        row->addStretch(1);
        rows->addLayout(row);
        return card;
    }
    // A failed check still offers the buy buttons, but has no name row, renew button or divider,
    // as there is no status to take them from.
    if (status.isError()) {
        rows->addWidget(statusRow(Icon::warning, QStringLiteral("Ошибка проверки"), kOrange));
        rows->addSpacing(8);
        addBuyButtons(rows);
        return card;
    }

    const SubscriptionStatus& data = status.requireValue();
    // Tested before active, because a key without end is active too; here it gets the gold line
    // and no renew button.
    if (data.isPerpetual) {
        rows->addWidget(statusRow(Icon::allInclusive, QStringLiteral("∞ Бессрочная подписка"), kGold));
        addNameRow(rows, nameIcon(data.source), data.name);
    } else if (data.isActive) {
        // Decides colour, button text, button look and link together: 2 days left give orange and
        // the bot's renewal link, 20 days give green and the web shop.
        const bool soon = isExpiringSoon(data);
        rows->addWidget(statusRow(activeIcon(data), data.activeLabel(), soon ? kOrange : kGreen));
        addNameRow(rows, nameIcon(data.source), data.name);
        rows->addSpacing(7);
        rows->addWidget(soon ? button(QStringLiteral("subscriptionRenew"), QStringLiteral("⚡ ПРОДЛИТЬ"),
                                      {.name = QStringLiteral("urgent"), .text = FixedColours::subscriptionOnUrgent},
                                      SubscriptionLinks::renewBot())
                             : button(QStringLiteral("subscriptionRenew"), QStringLiteral("ПРОДЛИТЬ"),
                                      {.name = QStringLiteral("renew"), .text = FixedColours::subscriptionOnLight},
                                      SubscriptionLinks::webShop()));
    } else {
        rows->addWidget(statusRow(Icon::info, QStringLiteral("Нет активной подписки"), kGrey));
        // The inactive card shows the same key icon whatever the source, unlike the two cards
        // above.
        addNameRow(rows, Icon::key, data.name);
        rows->addSpacing(7);
    }
    rows->addWidget(divider());
    addBuyButtons(rows);
    return card;
}

// Shared by the error card and the three data cards, which place it last.
void SubscriptionManagerWidget::addBuyButtons(QVBoxLayout* rows) {
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(
        button(QStringLiteral("subscriptionBuyInMessenger"), QStringLiteral("Купить в ТГ"),
               {.name = QStringLiteral("messenger"), .text = kLightBlue, .icon = Icon::send, .iconSize = 11},
               SubscriptionLinks::purchaseBot()));
    buttons->addWidget(button(QStringLiteral("subscriptionBuyOnSite"), QStringLiteral("Купить на сайте"),
                              {.name = QStringLiteral("buy"),
                               .text = FixedColours::subscriptionOnLight,
                               .icon = Icon::openInBrowser,
                               .iconSize = 12},
                              SubscriptionLinks::webShop()));
    // Nesting this layout in the card's layout also makes the card the parent of the buttons,
    // which were created without one.
    rows->addLayout(buttons);
}

QPushButton* SubscriptionManagerWidget::button(const QString& name, const QString& label, const ButtonLook& look,
                                               const QUrl& link) {
    auto* button = new QPushButton(label);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(28);
    button->setMinimumWidth(0);
    // Ignoring the width hint lets a long label be cut instead of widening the card, and the
    // button takes the width the column gives it.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setProperty("subscriptionLook", look.name);
    if (look.icon) {
        // The pixmap is made for a pixel ratio of 2 to stay sharp on dense screens; the icon size
        // below keeps it at its logical size.
        button->setIcon(QIcon(Icons::pixmap(*look.icon, look.iconSize, look.text, 2.0)));
        button->setIconSize(QSize(look.iconSize, look.iconSize));
    }
    // The link is captured by value, because the parameter's reference may no longer be valid at
    // the time of a click. With this widget as context, the connection ends when the widget is
    // destroyed.
    connect(button, &QPushButton::clicked, this, [this, link] { open(link); });
    return button;
}

void SubscriptionManagerWidget::open(const QUrl& link) {
    // The launcher is read at the time of the click, so the widget keeps no pointer to it.
    UriUtils::tryLaunch(*m_container.read(urlLauncherProvider), link);
}

} // namespace zelno

#include "moc_subscription_manager_widget.cpp"
