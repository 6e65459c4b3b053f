/*
 * Builds the widget that lists one outbound's details in two columns, bold labels on the left and
 * right-aligned values on the right. The rows come ready-made from the outbound, the translations
 * and the core's reason for leaving the outbound out. Link rows go to the URL launcher, and the
 * only button answers the dialog through the close callback.
 */
#include "features/proxy/view/proxy_info_dialog.h"

#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "features/common/model/outbound_info_rows.h"
#include "features/common/view/dialog_parts.h"
#include "platform/url_launcher.h"
#include "quorvelcore/quorvel_core_service.h"
#include "ui/dialog_card.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace zelno {

using namespace dialog_parts;

// The link handler keeps a reference to `container`, so the container has to outlive the returned
// card.
QWidget* proxyInfoDialog(const dialog::ProxyInfo& request, const Translations& t, const DialogClose& close,
                         ProviderContainer& container) {
    auto* card = new DialogCard(QString::fromStdString(request.outbound.tagdisplay()));
    card->title()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int line = 0;
    const auto leftOut =
        container.read(quorvelCoreServiceProvider)->leftOutReason(QString::fromStdString(request.outbound.tag()));
    for (const OutboundInfoRow& row : OutboundInfoRows::rows(request.outbound, t, leftOut)) {
        auto* label = new QLabel(row.label, rows);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* value = new QLabel(rows);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        if (row.link.isEmpty()) {
            // Set explicitly, since a label guesses the format by default and would render a value
            // that looks like markup.
            value->setTextFormat(Qt::PlainText);
            value->setText(row.value);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        } else {
            value->setTextFormat(Qt::RichText);
            // Both texts are escaped because they become HTML. The two-argument arg() fills both
            // places in one pass, so a "%2F" inside the link is not mistaken for the second
            // placeholder.
            value->setText(QStringLiteral("<a href=\"%1\" style=\"color: inherit;\">%2</a>")
                               .arg(row.link.toHtmlEscaped(), row.value.toHtmlEscaped()));
            QObject::connect(value, &QLabel::linkActivated, [&container](const QString& link) {
                UriUtils::tryLaunch(*container.read(urlLauncherProvider), QUrl(link));
            });
        }
        grid->addWidget(label, line, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, line, 1);
        ++line;
    }
    grid->setColumnStretch(1, 1);
    card->setContent(rows, true);
    QPushButton* closeButton = card->addButton(t.common.close());
    card->setDefaultButton(closeButton);
    // `close` is copied into the handler, as the reference parameter may be gone by the time of
    // the click.
    QObject::connect(closeButton, &QPushButton::clicked, [close] { close(DialogAnswer::accepted()); });
    return card;
}

} // namespace zelno
