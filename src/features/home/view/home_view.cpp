#include "features/home/view/home_view.h"

#include "core/localization/translations.h"
#include "features/common/view/app_logo.h"
#include "features/home/view/business_banner.h"
#include "features/home/view/connection_button.h"
#include "features/profile/view/profile_tile.h"
#include "features/proxy/view/active_proxy_delay_indicator.h"
#include "features/proxy/view/active_proxy_footer.h"
#include "ui/app_bar_button.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelno {

namespace {

constexpr int kContentWidth = 600;
constexpr int kBannerSide = 16;
constexpr int kBannerAboveBottom = 52;
constexpr int kBottomGap = 136;
constexpr int kQuickSettingsHeight = 32;

} // namespace

HomeView::HomeView(QWidget* parent)
    : QWidget(parent) {
    // Named for the app's stylesheet, which gives the cards on this always-dark page their light-on-dark colours.
    setObjectName(QStringLiteral("homePage"));

    auto* appBar = new QWidget(this);
    appBar->setFixedHeight(56);
    auto* logo = new QLabel(appBar);
    logo->setPixmap(AppLogo::pixmap(28, devicePixelRatioF()));
    auto* title = new QLabel(QStringLiteral("Zel VPN"), appBar);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setProperty("role", QStringLiteral("headline"));
    m_add = new AppBarButton(QStringLiteral("profile_add_button"), 26, appBar);
    // The accent on this always-dark bar, whatever the theme's text colour.
    m_add->setIcon(Icons::icon(Icon::add, FixedColours::accent));
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(16, 0, 8, 0);
    bar->setSpacing(8);
    bar->addWidget(logo);
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(m_add);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kContentWidth);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(column);

    m_profileTile = new ProfileTile(true, column);
    m_profileTile->setVisible(false);
    m_button = new ConnectionButton(column);
    m_delay = new ActiveProxyDelayIndicator(column);
    m_footer = new ActiveProxyFooter(column);
    auto* tileRow = new QHBoxLayout;
    tileRow->setContentsMargins(16, 8, 16, 8);
    tileRow->addWidget(m_profileTile);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(16, 16, 16, 16);
    footerRow->addWidget(m_footer);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tileRow);
    layout->addStretch(1);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addWidget(m_delay, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(footerRow);
    layout->addSpacing(kBottomGap);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(appBar);
    page->addWidget(scroll, 1);

    m_banner = new BusinessBanner(this);
    m_quickSettings = new QPushButton(this);
    m_quickSettings->setObjectName(QStringLiteral("quickSettingsTab"));
    m_quickSettings->setCursor(Qt::PointingHandCursor);
    m_quickSettings->setFixedHeight(kQuickSettingsHeight);
    m_quickSettings->setIcon(Icons::icon(Icon::keyboardArrowUp, FixedColours::homeQuickSettingsIcon));
    m_quickSettings->setLayoutDirection(Qt::RightToLeft);
    m_quickSettings->setVisible(false);
}

void HomeView::retranslate(const Translations& t) {
    m_add->setAccessibleName(t.pages.profiles.add());
    m_add->setToolTip(t.pages.profiles.add());
    m_quickSettings->setText(t.pages.home.quickSettings());
    m_quickSettings->setAccessibleName(t.pages.home.quickSettings());
    m_profileTile->retranslate(t);
    m_delay->retranslate(t);
    m_footer->retranslate(t);
    placeOverlays();
}

void HomeView::setQuickSettingsShown(bool shown) {
    m_quickSettings->setVisible(shown);
    placeOverlays();
}

void HomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void HomeView::placeOverlays() {
    const int bannerHeight = m_banner->sizeHint().height();
    const int bannerWidth = std::min(width() - 2 * kBannerSide, kContentWidth - 2 * kBannerSide);
    m_banner->setGeometry((width() - bannerWidth) / 2, height() - kBannerAboveBottom - bannerHeight, bannerWidth,
                          bannerHeight);
    m_banner->raise();
    const int tabWidth = m_quickSettings->sizeHint().width();
    m_quickSettings->setGeometry((width() - tabWidth) / 2, height() - kQuickSettingsHeight, tabWidth,
                                 kQuickSettingsHeight);
    m_quickSettings->raise();
}

void HomeView::paintEvent(QPaintEvent*) {
    // A night sky in place of a photograph, darkened like one so the light texts stay readable.
    QPainter painter(this);
    QLinearGradient sky(0, 0, width() * 0.35, height());
    sky.setColorAt(0, FixedColours::homeSkyTop);
    sky.setColorAt(0.55, FixedColours::homeSkyMiddle);
    sky.setColorAt(1, FixedColours::homeSkyBottom);
    painter.fillRect(rect(), sky);
    painter.fillRect(rect(), FixedColours::homeShade);
}

} // namespace zelno

#include "moc_home_view.cpp"
