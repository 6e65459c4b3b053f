/*
 * Lays out a page as a bar of fixed height over a body that takes the rest, and keeps its texts in
 * the current language. The constructor creates the widgets before it binds the texts, so
 * retranslate() finds its label and button already made. Both the binding and the polish event
 * lead to retranslate(), which may run many times and sets the texts and the arrow anew.
 */
#include "ui/title_page.h"

#include "core/localization/translations.h"
#include "ui/app_bar_button.h"
#include "ui/theme/palette_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelno {

TitlePage::TitlePage(ProviderContainer& container, QString titleKey, bool canGoBack, QWidget* parent)
    : QWidget(parent)
    , m_titleKey(std::move(titleKey)) {
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* appBar = new QWidget(this);
    m_appBar = appBar;
    appBar->setObjectName(QStringLiteral("appBar"));
    appBar->setAttribute(Qt::WA_StyledBackground);
    appBar->setFixedHeight(64);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(canGoBack ? 8 : 24, 0, 16, 0);
    bar->setSpacing(8);
    if (canGoBack) {
        m_back = new AppBarButton(QStringLiteral("backButton"), 24, appBar);
        connect(m_back, &QToolButton::clicked, this, &TitlePage::backRequested);
        bar->addWidget(m_back);
    }
    m_title = new QLabel(appBar);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    // The title takes the spare width, which pushes actions added later to the far end.
    bar->addWidget(m_title, 1);
    layout->addWidget(appBar);
    m_body = new QWidget(this);
    layout->addWidget(m_body, 1);
    m_translations = bindTexts(container, [this](const Translations& t) { retranslate(t); });
}

bool TitlePage::event(QEvent* event) {
    // By the time of polishing the whole object is constructed, so this virtual call reaches a
    // subclass's override. While the translations hold no value the texts stay as they are.
    if (event->type() == QEvent::Polish) {
        if (const auto* t = m_translations.read().valueOrNull())
            retranslate(**t);
    }
    return QWidget::event(event);
}

void TitlePage::retranslate(const Translations& t) {
    m_title->setText(t.text(m_titleKey));
    setAccessibleName(m_title->text());
    if (m_back) {
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        // The arrow points back along the reading direction, in the bar's text colour of the moment.
        m_back->setIcon(paletteIcon(m_back, [rightToLeft](const QPalette& palette) {
            QPixmap arrow = Icons::pixmap(Icon::chevronRight, 24, palette.color(QPalette::WindowText), 2.0);
            // The glyph points right, which is back in a right-to-left layout; otherwise it is
            // mirrored.
            if (!rightToLeft)
                arrow = arrow.transformed(QTransform().scale(-1, 1));
            return QIcon(arrow);
        }));
        m_back->setAccessibleName(QStringLiteral("back"));
    }
}

void TitlePage::addAppBarAction(QWidget* action) {
    // The bar becomes the action's owner and deletes it with itself.
    action->setParent(m_appBar);
    m_appBar->layout()->addWidget(action);
}

} // namespace zelno

#include "moc_title_page.cpp"
