/*
 * Builds the intro screen as a scrolling, width-limited column with a start button floating over
 * it. The constructor starts the automatic region choice, creates the widgets and then binds the
 * texts; retranslate fills them in and ends in layoutToWidth, which also runs on resize, font and
 * direction changes. Pressing start marks the button busy and stores the introCompleted flag. The
 * page keeps a reference to the provider container, so the container must outlive it.
 */
#include "features/intro/view/intro_page.h"

#include "core/app_info/app_title.h"
#include "core/app_info/service_site.h"
#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "features/common/view/app_logo.h"
#include "features/common/view/locale_pref_tile.h"
#include "features/intro/notifier/auto_region_selection.h"
#include "features/intro/view/start_button.h"
#include "features/settings/data/config_options.h"
#include "features/settings/view/choice_preference_widget.h"
#include "platform/url_launcher.h"
#include "ui/linked_text.h"
#include "ui/text_binding.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelno {

namespace {

const QString kTermsKey = QStringLiteral("terms-and-conditions");
// Empty space at the column's end, so the last text can scroll clear of the floating button: the
// button takes 56 plus a margin of 16, that is 72, which leaves 24 of the 96 free.
constexpr int kStartRoom = 96;
constexpr int kMargin = 16;

} // namespace

IntroPage::IntroPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    container.notifier(autoRegionSelectionProvider).startOnce();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The controls inside are the stops, and Tab scrolls to them; as a stop of its own the area showed no ring.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);

    auto* canvas = new QWidget;
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(kMargin, 24, kMargin, 0);
    m_column = new QWidget(canvas);
    // From a page width of 652 (620 plus two margins of 16) the column stops growing and the
    // layout centres it in the canvas.
    m_column->setMaximumWidth(maxContentWidth);
    centring->addWidget(m_column);
    m_scroll->setWidget(canvas);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_logo = new AppLogoView(m_column);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_banner = new QLabel(m_column);
    m_banner->setObjectName(QStringLiteral("introBanner"));
    m_banner->setProperty("role", QStringLiteral("headline"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setAlignment(Qt::AlignCenter);
    column->addWidget(m_banner);
    column->addSpacing(16);
    column->addWidget(new LocalePrefTile(container, m_column));
    // A region picked by hand also resets the direct resolver, as the time zone path of the
    // automatic choice does, so that address does not stay behind from the former region.
    auto* region = new ChoicePreferenceWidget<Region, QString>(
        container, ConfigOptions::region, Icon::place,
        {
            .title = [](const Translations& t) { return t.pages.settings.routing.generalOptions.region(); },
            .choices = QList<Region>(kRegions.begin(), kRegions.end()),
            .presentChoice = [](const Region& value, const Translations& t) { return present(value, t); },
            .showFlag = true,
            .update = true,
            .onChanged = [&container](const Region&) { container.notifier(ConfigOptions::directDnsAddress).reset(); },
        },
        m_column);
    region->setObjectName(QStringLiteral("regionTile"));
    column->addWidget(region);
    column->addSpacing(16);
    m_terms = new LinkedText({kTermsKey}, {}, m_column);
    m_terms->setObjectName(QStringLiteral("introTerms"));
    m_terms->setContentsMargins(kMargin, 0, kMargin, 0);
    column->addWidget(m_terms);
    m_info = new QLabel(m_column);
    m_info->setProperty("role", QStringLiteral("secondary"));
    m_info->setTextFormat(Qt::PlainText);
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_info);
    column->addSpacing(kStartRoom);
    column->addStretch(1);

    // A child of the page and not of the scroll area, so it stays in place while the column
    // scrolls; no layout manages it, and layoutToWidth sets its geometry.
    m_start = new StartButton(this);
    connect(m_start, &QPushButton::clicked, this, &IntroPage::start);
    connect(m_terms, &QLabel::linkActivated, this, &IntroPage::openTerms);

    // Bound last, because retranslate writes to the banner, info, logo, terms and button created
    // above.
    m_translations = bindTexts(container, [this](const Translations&) { retranslate(); });
}

void IntroPage::retranslate() {
    const auto translations = m_container.read(translationsProvider);
    const auto* t = translations.valueOrNull();
    if (!t)
        return;
    // The full text is kept apart from the label, which holds only the elided form; eliding the
    // label's own text again could not bring back the cut part when the page widens.
    m_bannerText = (*t)->intro.banner();
    m_info->setText((*t)->intro.info());
    m_start->setText((*t)->common.start());
    m_start->setAccessibleName(m_start->text());
    m_logo->setAccessibleName(appTitle);
    // The lambda holds its own shared pointer to the translations, so they stay alive as long as
    // the composition does.
    m_terms->setComposition(
        [t = *t](const LinkedText::LinkBuilder& link) { return t->intro.termsAndPolicyCaution(link(kTermsKey)); });
    // New texts change the banner's elision and the button's size hint, so both are worked out
    // again.
    layoutToWidth();
}

void IntroPage::layoutToWidth() {
    const int available = std::min(width() - 2 * kMargin, maxContentWidth);
    // Two fifths of the usable width, at least 48: a page 400 wide has 368 usable and gets a logo
    // of 147, and from 652 on it stays at 248.
    const int side = std::max(48, available * 2 / 5);
    m_logo->setFixedSize(side, side);
    // A page narrower than its two margins makes the usable width negative, hence the floor of 0.
    m_banner->setText(m_banner->fontMetrics().elidedText(m_bannerText, Qt::ElideRight, std::max(0, available)));
    const QSize hint = m_start->sizeHint();
    const int buttonWidth = std::max(hint.width() + 16, 120);
    // The button sits at the trailing edge: with a page width of 400 and a button width of 120, x
    // is 264, or 16 in a right-to-left layout.
    const int x = layoutDirection() == Qt::RightToLeft ? kMargin : width() - kMargin - buttonWidth;
    m_start->setGeometry(x, height() - kMargin - 56, buttonWidth, 56);
    m_start->raise();
}

void IntroPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutToWidth();
}

void IntroPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The direction decides the button's side, and the font changes the elided banner and the
    // button's width.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        layoutToWidth();
}

void IntroPage::openTerms() {
    UriUtils::tryLaunch(*m_container.read(urlLauncherProvider), m_container.read(serviceSiteProvider));
}

void IntroPage::start() {
    // Further clicks while the flag is being written do nothing.
    if (m_start->isBusy())
        return;
    m_start->setBusy(true);
    // The router leaves the intro once the flag is stored; a failed write keeps the spinner.
    m_container.notifier(Preferences::introCompleted).update(true);
}

} // namespace zelno

#include "moc_intro_page.cpp"
