#include "features/chain/view/chain_dialogs.h"

#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "features/common/model/chain_license_links.h"
#include "features/common/notifier/dialog_notifier.h"
#include "features/common/notifier/navigation.h"
#include "features/common/view/dialog_parts.h"
#include "features/common/view/link_anchor.h"
#include "platform/url_launcher.h"
#include "ui/dialog_card.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_spec.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

using namespace dialog_parts;

QWidget* chainLicenseDialog(const dialog::ChainLicense& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container) {
    const bool warp = request.mode == ChainMode::warp;
    const auto links = ChainLicenseLinks::of(request.mode);
    auto* card = new DialogCard(warp ? t.dialogs.warpLicense.title() : t.dialogs.psiphonLicense.title());
    auto* content = column();
    auto* terms = new LinkAnchor(links.termsKey, content);
    auto* privacy = new LinkAnchor(links.privacyKey, content);
    auto* text = new QLabel(content);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setOpenExternalLinks(false);
    text->setProperty("role", QStringLiteral("body"));
    content->layout()->addWidget(terms);
    content->layout()->addWidget(privacy);
    content->layout()->addWidget(text);
    auto render = [text, terms, privacy, warp, &t] {
        const auto link = [warp](const QString& key, bool focused) {
            return [key, focused, warp](const QString& label) {
                const QString colour =
                    (focused ? FixedColours::focusedLink : FixedColours::link).name(QColor::HexRgb).toUpper();
                const QString decoration = warp ? QStringLiteral("none") : QStringLiteral("underline");
                const QString weight = warp ? QStringLiteral("normal") : QStringLiteral("bold");
                return TextSpan{QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: %3; "
                                               "font-weight: %4;\">%5</a>")
                                    .arg(key, colour, decoration, weight, label.toHtmlEscaped()),
                                {},
                                {}};
            };
        };
        const SpanBuilder tos = link(terms->key(), terms->hasFocus());
        const SpanBuilder policy = link(privacy->key(), privacy->hasFocus());
        const TextSpan rich =
            warp ? t.dialogs.warpLicense.description(tos, policy) : t.dialogs.psiphonLicense.description(tos, policy);
        QString html;
        for (const TextSpan& piece : rich.children)
            html += piece.text.startsWith(QStringLiteral("<a ")) ? piece.text : piece.text.toHtmlEscaped();
        text->setText(html);
    };
    render();
    const auto open = [&container, links](const QString& key) {
        UriUtils::tryLaunch(*container.read(urlLauncherProvider), QUrl(links.addressOf(key)));
    };
    for (LinkAnchor* anchor : {terms, privacy}) {
        QObject::connect(anchor, &LinkAnchor::focusChanged, render);
        QObject::connect(anchor, &LinkAnchor::activated, open);
    }
    QObject::connect(text, &QLabel::linkActivated, open);
    card->setContent(content, true);
    QObject::connect(card->addButton(t.common.decline()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(t.common.agree()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* experimentalNoticeDialog(const dialog::ExperimentalNotice&, const Translations& t, const DialogClose& close,
                                  ProviderContainer& container) {
    auto* card = new DialogCard(t.dialogs.experimentalNotice.title(), 280, 468 + 48);
    auto* content = column();
    content->layout()->addWidget(messageLabel(t.dialogs.experimentalNotice.msg()));
    static_cast<QVBoxLayout*>(content->layout())->addSpacing(8);
    auto* disable = new QCheckBox(t.dialogs.experimentalNotice.disable(), content);
    disable->setAccessibleName(disable->text());
    disable->setLayoutDirection(Qt::RightToLeft);
    disable->setChecked(container.read(disableExperimentalFeatureNoticeProvider));
    keepWhile(card, container.listen(disableExperimentalFeatureNoticeProvider, [](const bool*, const bool&) {}));
    QObject::connect(disable, &QCheckBox::toggled, [&container](bool on) {
        container.notifier(disableExperimentalFeatureNoticeProvider).update(on);
    });
    content->layout()->addWidget(disable);
    auto* settings = new QToolButton(content);
    settings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settings->setText(t.pages.settings.title());
    settings->setAccessibleName(settings->text());
    settings->setIcon(Icons::icon(Icon::settings, content->palette().color(QPalette::WindowText)));
    settings->setProperty("role", QStringLiteral("tile"));
    QObject::connect(settings, &QToolButton::clicked, [close, &container] {
        close(DialogAnswer::cancelled());
        container.read(navigationProvider)->go(RouteId::settings);
    });
    content->layout()->addWidget(settings);
    card->setContent(content, true);
    QObject::connect(card->addButton(toolkitText("Cancel")), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(t.connection.connect()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

} // namespace zelno
