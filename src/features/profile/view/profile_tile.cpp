/*
 * Shows one profile as a clickable card with a small tool button laid over it. Painting, measuring
 * and placing that button go through card(), which builds a fresh snapshot of profile, hover,
 * focus, font and direction, so the three agree. setProfile() and retranslate() may come in either
 * order; the accessible texts are filled in by whichever comes second.
 */
#include "features/profile/view/profile_tile.h"

#include "core/localization/translations.h"
#include "ui/theme/icons.h"

#include <QEvent>
#include <QPainter>
#include <QToolButton>

namespace zelno {

ProfileTile::ProfileTile(bool isMain, QWidget* parent)
    : QAbstractButton(parent)
    , m_isMain(isMain) {
    setCursor(Qt::PointingHandCursor);
    // Repaints the tile when the mouse enters or leaves, which keeps the hover state read in
    // card() up to date.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    m_action = new QToolButton(this);
    m_action->setAutoRaise(true);
    m_action->setIconSize(QSize(ProfileCard::actionIconSize, ProfileCard::actionIconSize));

    // What the button does is decided at the click, by the same test that picks its icon. The menu
    // opens from the button's lower left corner, or its lower right one in a right-to-left layout.
    connect(m_action, &QToolButton::clicked, this, [this] {
        if (m_isMain && m_profile && m_profile->remote())
            emit updateRequested();
        else
            emit menuRequested(
                m_action->mapToGlobal(QPoint(isRightToLeft() ? m_action->width() : 0, m_action->height())));
    });
}

bool ProfileTile::hasAction() const {
    // The home page's tile of a local profile has nothing to offer there.
    return m_profile && (m_profile->remote() || !m_isMain);
}

void ProfileTile::setProfile(const ProfileEntity& profile) {
    m_profile = profile;
    m_action->setVisible(hasAction());
    showIcon();
    showTexts();
    updateGeometry();
    // Placed here as well as in resizeEvent(), since a new profile may leave the tile's size as it
    // was.
    placeAction();
    update();
}

void ProfileTile::showIcon() {
    if (!m_profile)
        return;
    m_action->setIcon(
        Icons::icon(m_isMain && m_profile->remote() ? Icon::update : Icon::moreVert, this, QPalette::Highlight));
}

void ProfileTile::retranslate(const Translations& t) {
    // Just the address is kept, so the texts must outlive their use here or be replaced by another
    // call.
    m_translations = &t;
    showTexts();
    updateGeometry();
    update();
}

void ProfileTile::setUpdating(bool updating) {
    m_action->setEnabled(!updating);
}

void ProfileTile::showTexts() {
    if (!m_profile || !m_translations)
        return;
    const Translations& t = *m_translations;
    const QString name = m_isMain ? t.pages.profiles.activeProfileName(m_profile->name()) : m_profile->name();
    if (m_isMain) {
        setAccessibleName(t.pages.profiles.viewAllProfiles());
    } else {
        setAccessibleName(m_profile->active() ? t.pages.profiles.activeProfileName(m_profile->name())
                                              : t.pages.profiles.nonActiveProfileName(m_profile->name()));
    }
    // The empty string clears a tooltip left by an earlier subscription.
    m_action->setToolTip(m_isMain && m_profile->remote() ? t.pages.profiles.update() : QString());
    if (m_isMain && m_profile->remote())
        m_action->setAccessibleName(t.pages.profiles.update());
    // What the card shows in words, as a screen reader says it.
    QStringList described{name};
    if (const auto line = card().line)
        described << line->trafficAnnounced << line->remaining;
    setAccessibleDescription(described.join(QLatin1Char('\n')));
}

ProfileCard ProfileTile::card() const {
    if (!m_profile)
        return {};
    ProfileCard card =
        ProfileCard::of(*m_profile, m_isMain ? ProfileCard::Look::home : ProfileCard::Look::list, m_translations);
    card.withAction = hasAction();
    card.hovered = underMouse();
    card.focused = hasFocus();
    card.direction = layoutDirection();
    card.font = font();
    card.palette = palette();
    return card;
}

int ProfileTile::heightForWidth(int width) const {
    // The height passed in is a placeholder; the layout works out the real one from the width.
    return ProfileCardLayout::of(card(), QRect(0, 0, width, 0)).height;
}

QSize ProfileTile::sizeHint() const {
    const int width = ProfileCardLayout::preferredWidth(card());
    return {width, heightForWidth(width)};
}

void ProfileTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeAction();
}

void ProfileTile::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Mirroring moves the button to the other side without a resize, so resizeEvent() would not
    // catch it.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeAction();
}

void ProfileTile::placeAction() {
    m_action->setGeometry(ProfileCardLayout::of(card(), rect()).action);
}

void ProfileTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintProfileCard(painter, card(), rect());
}

} // namespace zelno

#include "moc_profile_tile.cpp"
