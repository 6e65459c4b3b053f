/*
 * Builds two confirmation dialogs as cards: one asks for consent to the terms of a chain mode, the
 * other warns about experimental features before connecting. Both report through the close
 * callback, accepted from the agreeing button and cancelled from the other, and hand the finished
 * card to the caller. Handlers hold the container by reference, so it has to outlive the card.
 */
#include "features/chain/view/chain_dialogs.h"

#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/model/chain_license_links.h"
#include "features/common/notifier/navigation.h"
#include "features/common/view/dialog_parts.h"
#include "platform/url_launcher.h"
#include "ui/dialog_card.h"
#include "ui/linked_text.h"
#include "ui/theme/icons.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

using namespace dialog_parts;

QWidget* chainLicenseDialog(const dialog::ChainLicense& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container) {
    // There are two wordings: warp has its own, and any other mode gets the psiphon one.
    const bool warp = request.mode == ChainMode::warp;
    const auto links = ChainLicenseLinks::of(request.mode);
    auto* card = new DialogCard(warp ? t.dialogs.warpLicense.title() : t.dialogs.psiphonLicense.title());
    auto* content = column();
    // The links are known by key here. The same keys are used to compose the sentence and to
    // resolve a click, so the three places have to agree.
    auto* text = new LinkedText({links.termsKey, links.privacyKey}, {.underlined = !warp, .bold = !warp}, content);
    content->layout()->addWidget(text);
    // The translation decides where the links stand in the sentence. It is captured by reference,
    // so it has to live for as long as the label may compose its text again.
    text->setComposition([warp, links, &t](const LinkedText::LinkBuilder& link) {
        const SpanBuilder tos = link(links.termsKey);
        const SpanBuilder policy = link(links.privacyKey);
        return warp ? t.dialogs.warpLicense.description(tos, policy)
                    : t.dialogs.psiphonLicense.description(tos, policy);
    });
    // The signal carries the link's key, which addressOf() turns into the address to open.
    QObject::connect(text, &QLabel::linkActivated, [&container, links](const QString& key) {
        UriUtils::tryLaunch(*container.read(urlLauncherProvider), QUrl(links.addressOf(key)));
    });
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
    // addSpacing() is not part of QLayout, hence the cast. It is unchecked and relies on column()
    // using a QVBoxLayout.
    static_cast<QVBoxLayout*>(content->layout())->addSpacing(8);
    auto* disable = new QCheckBox(t.dialogs.experimentalNotice.disable(), content);
    disable->setAccessibleName(disable->text());
    // Right-to-left layout places the box to the right of its text.
    disable->setLayoutDirection(Qt::RightToLeft);
    // Set before toggled is connected, so showing the stored value does not write it back.
    disable->setChecked(container.read(disableExperimentalFeatureNoticeProvider));
    // The callback is empty on purpose: what counts is the subscription, which is tied to the
    // card.
    keepWhile(card, container.listen(disableExperimentalFeatureNoticeProvider, [](const bool*, const bool&) {}));
    // Written on each toggle and not on closing, so the choice holds even if the dialog is then
    // cancelled.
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
        // Answered before navigating, so whoever waits for the dialog gets the same answer as from
        // the cancel button.
        close(DialogAnswer::cancelled());
        container.read(navigationProvider)->go(RouteId::settings);
    });
    content->layout()->addWidget(settings);
    card->setContent(content, true);
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(t.connection.connect()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

} // namespace zelno
