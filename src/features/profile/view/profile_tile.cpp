#include "features/profile/view/profile_tile.h"

#include "core/localization/translations.h"
#include "features/profile/model/subscription_line.h"
#include "ui/glyph_label.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kActionWidth = 48;
constexpr int kRadius = 16;

} // namespace

ProfileTile::ProfileTile(bool isMain, QWidget* parent)
    : QAbstractButton(parent)
    , m_isMain(isMain) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setAttribute(Qt::WA_Hover);

    m_action = new QToolButton(this);
    m_action->setAutoRaise(true);
    m_action->setFixedWidth(kActionWidth);
    m_action->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_action->setIconSize(QSize(22, 22));
    m_divider = new QWidget(this);
    m_divider->setFixedWidth(1);

    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setProperty("role", QStringLiteral("headline"));
    m_arrow = new GlyphLabel(Icon::arrowDropDown, 24, this, QPalette::WindowText, this);
    m_arrow->setVisible(isMain);
    m_traffic = new QProgressBar(this);
    m_traffic->setTextVisible(false);
    m_traffic->setRange(0, 1000);
    m_traffic->setFixedHeight(6);
    m_used = new QLabel(this);
    m_used->setProperty("role", QStringLiteral("secondary"));
    m_used->setLayoutDirection(Qt::LeftToRight);
    m_remaining = new QLabel(this);
    m_remaining->setProperty("role", QStringLiteral("secondary"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(m_arrow);
    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(m_used);
    lineRow->addStretch();
    lineRow->addWidget(m_remaining);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 10, 16, 10);
    body->setSpacing(4);
    body->addLayout(nameRow);
    body->addWidget(m_traffic);
    body->addLayout(lineRow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_action);
    row->addWidget(m_divider);
    row->addLayout(body, 1);

    connect(m_action, &QToolButton::clicked, this, [this] {
        if (m_isMain && m_profile && m_profile->remote())
            emit updateRequested();
        else
            emit menuRequested(m_action->mapToGlobal(QPoint(0, m_action->height())));
    });
}

void ProfileTile::setProfile(const ProfileEntity& profile) {
    m_profile = profile;
    const bool remote = profile.remote() != nullptr;
    // The home page's tile of a local profile has nothing to offer there.
    const bool hasAction = remote || !m_isMain;
    m_action->setVisible(hasAction);
    m_divider->setVisible(hasAction);
    showIcons();
    showTexts();
    update();
}

void ProfileTile::showIcons() {
    if (!m_profile)
        return;
    m_action->setIcon(
        Icons::icon(m_isMain && m_profile->remote() ? Icon::update : Icon::moreVert, this, QPalette::Highlight));
}

void ProfileTile::retranslate(const Translations& t) {
    m_translations = &t;
    showTexts();
}

void ProfileTile::setUpdating(bool updating) {
    m_action->setEnabled(!updating);
}

void ProfileTile::showTexts() {
    if (!m_profile || !m_translations)
        return;
    const Translations& t = *m_translations;
    m_name->setText(m_profile->name());
    if (m_isMain) {
        setAccessibleName(t.pages.profiles.viewAllProfiles());
        m_name->setAccessibleName(t.pages.profiles.activeProfileName(m_profile->name()));
    } else {
        setAccessibleName(m_profile->active() ? t.pages.profiles.activeProfileName(m_profile->name())
                                              : t.pages.profiles.nonActiveProfileName(m_profile->name()));
    }
    m_action->setToolTip(m_isMain && m_profile->remote() ? t.pages.profiles.update() : QString());
    if (m_isMain && m_profile->remote())
        m_action->setAccessibleName(t.pages.profiles.update());
    const RemoteProfileEntity* remote = m_profile->remote();
    const bool withSubscription = remote && remote->subInfo;
    m_traffic->setVisible(withSubscription);
    m_used->setVisible(withSubscription);
    m_remaining->setVisible(withSubscription);
    if (!withSubscription)
        return;
    const SubscriptionLine line = subscriptionLineOf(*remote->subInfo, t);
    m_traffic->setValue(static_cast<int>(remote->subInfo->ratio() * 1000));
    m_used->setText(line.traffic);
    m_used->setAccessibleName(line.trafficAnnounced);
    m_remaining->setText(line.remaining);
    m_remaining->setProperty("role", line.remainingIsFailure ? QStringLiteral("error") : QStringLiteral("secondary"));
    m_remaining->style()->unpolish(m_remaining);
    m_remaining->style()->polish(m_remaining);
}

void ProfileTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    QColor face = palette().color(QPalette::Base);
    if (underMouse())
        face = face.lighter(112);
    painter.fillPath(shape, face);
    if (m_profile && m_profile->active()) {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawPath(shape);
    }
    if (m_divider->isVisible()) {
        const int x = m_divider->geometry().center().x();
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height()));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(shape);
    }
}

} // namespace zelno
