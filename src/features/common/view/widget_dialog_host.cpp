#include "features/common/view/widget_dialog_host.h"

#include "app/router/router_notifier.h"
#include "core/links/uri_utils.h"
#include "core/localization/locale_preferences.h"
#include "features/common/model/chain_license_links.h"
#include "features/common/model/outbound_info_rows.h"
#include "features/common/notifier/dialog_checkbox_notifier.h"
#include "features/common/notifier/dialog_notifier.h"
#include "features/common/view/country_flag.h"
#include "features/common/view/link_anchor.h"
#include "features/common/view/qr_code_view.h"
#include "features/profile/notifier/profiles_sort_notifier.h"
#include "platform/url_launcher.h"
#include "state/completion.h"
#include "ui/choice_keys.h"
#include "ui/dialog_card.h"
#include "ui/modal_overlay.h"
#include "ui/theme/icons.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelno {

namespace {

using Close = std::function<void(DialogAnswer)>;

// The toolkit's own label of a standard button in the active language, upper case.
QString toolkitText(const char* text) {
    return QCoreApplication::translate("QPlatformTheme", text).remove(u'&').toUpper();
}

std::shared_ptr<const Translations> translationsOf(ProviderContainer& container) {
    const auto state = container.read(translationsProvider);
    if (const auto* loaded = state.valueOrNull())
        return *loaded;
    return std::make_shared<const Translations>();
}

QLabel* messageLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("role", QStringLiteral("body"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* column(QWidget* parent = nullptr) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// Keeps a provider subscription as long as a widget lives.
template <typename S> void keepWhile(QWidget* widget, ProviderSubscription<S> subscription) {
    auto held = std::make_shared<ProviderSubscription<S>>(std::move(subscription));
    QObject::connect(widget, &QObject::destroyed, [held] { held->close(); });
}

// Moves the focus on (down) from a slider; up is swallowed so it does not change the value.
class SliderKeys final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up)
            return true;
        if (key == Qt::Key_Down) {
            QWidget* next = static_cast<QWidget*>(watched)->nextInFocusChain();
            while (next && next != watched && !(next->isVisible() && (next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            if (next)
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
};

// Moves the focus from a suggestion field to the OK button on select, enter or tab.
class SelectKeys final : public QObject {
public:
    SelectKeys(QObject* parent, QWidget* target)
        : QObject(parent)
        , m_target(target) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Tab) {
            m_target->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }

private:
    QWidget* m_target;
};

QWidget* confirmation(const dialog::Confirmation& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title);
    card->setContent(messageLabel(request.message));
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QPushButton* positive = card->addButton(request.positiveText.value_or(t.common.ok()));
    card->setDefaultButton(positive);
    QObject::connect(positive, &QPushButton::clicked, [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* ok(const dialog::Ok& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title);
    card->setContent(messageLabel(request.message));
    QObject::connect(card->addButton(t.common.ok()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* customAlert(const dialog::CustomAlert& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title, 280, 468 + 48);
    auto* message = messageLabel(request.message);
    message->setLayoutDirection(Qt::LeftToRight);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    card->setContent(message, true);
    QObject::connect(card->addButton(t.common.ok()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* settingText(const dialog::SettingText& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(std::nullopt);
    auto* content = column();
    auto* label = new QLabel(request.title, content);
    label->setProperty("role", QStringLiteral("secondary"));
    auto* field = new QLineEdit(request.value, content);
    field->setAccessibleName(request.title);
    auto* error = new QLabel(content);
    error->setObjectName(QStringLiteral("fieldError"));
    error->setProperty("role", QStringLiteral("error"));
    error->hide();
    content->layout()->addWidget(label);
    static_cast<QVBoxLayout*>(content->layout())->addSpacing(6);
    content->layout()->addWidget(field);
    content->layout()->addWidget(error);
    card->setContent(content);
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    auto submit = [field, error, close, validator = request.validator,
                   empty = t.pages.settings.routing.routeRule.rule.canNotBeEmpty()] {
        if (const auto problem = SettingDialogRules::textError(field->text(), empty, validator)) {
            error->setText(*problem);
            error->show();
            field->setProperty("invalid", true);
            field->style()->polish(field);
            return;
        }
        DialogAnswer answer = DialogAnswer::accepted();
        answer.text = field->text();
        close(answer);
    };
    QObject::connect(card->addButton(t.common.ok()), &QPushButton::clicked, submit);
    QObject::connect(field, &QLineEdit::returnPressed, submit);
    return card;
}

QWidget* settingSlider(const dialog::SettingSlider& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title);
    auto* content = column();
    auto* value = new QLabel(content);
    value->setAlignment(Qt::AlignCenter);
    value->setProperty("role", QStringLiteral("headline"));
    auto* slider = new QSlider(Qt::Horizontal, content);
    slider->setAccessibleName(request.title);
    slider->setRange(0, request.divisions);
    slider->setValue(
        SettingDialogRules::sliderStop(request.minimum, request.maximum, request.divisions, request.value));
    slider->installEventFilter(new SliderKeys(slider));
    const auto current = [slider, request] {
        return SettingDialogRules::sliderValue(request.minimum, request.maximum, request.divisions, slider->value());
    };
    const auto showValue = [value, current, builder = request.labelBuilder] {
        value->setText(builder ? builder(current()) : QString::number(current()));
    };
    showValue();
    QObject::connect(slider, &QSlider::valueChanged, showValue);
    content->layout()->addWidget(value);
    content->layout()->addWidget(slider);
    card->setContent(content);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(toolkitText("Cancel")), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(toolkitText("OK")), &QPushButton::clicked, [close, current] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.number = current();
        close(answer);
    });
    return card;
}

QWidget* settingInput(const dialog::SettingInput& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title);
    auto* field = new QLineEdit(request.text);
    field->setAccessibleName(request.title);
    if (request.digitsOnly)
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    card->setContent(field);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(toolkitText("Cancel")), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    auto* okButton = card->addButton(toolkitText("OK"));
    auto submit = [field, close] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.text = field->text();
        close(answer);
    };
    QObject::connect(okButton, &QPushButton::clicked, submit);
    if (request.possibleValues) {
        field->setLayoutDirection(Qt::LeftToRight);
        auto* model = new QStringListModel(field);
        auto* completer = new QCompleter(model, field);
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        field->setCompleter(completer);
        const QStringList possible = *request.possibleValues;
        QObject::connect(field, &QLineEdit::textEdited, [model, completer, possible](const QString& typed) {
            model->setStringList(SettingDialogRules::suggestions(typed, possible));
            completer->complete();
        });
        field->installEventFilter(new SelectKeys(field, okButton));
    } else {
        field->setPlaceholderText(request.title);
        QObject::connect(field, &QLineEdit::returnPressed, submit);
    }
    return card;
}

// Rows of radio buttons; choosing one (a click, or Return on the one the arrows moved to) closes the dialog with its
// index.
// With `showFlag`, a row whose label ends in a parenthesised country code shows that country's flag at its end.
QWidget* radioRows(const QStringList& labels, int selected, const Close& close, bool showFlag = false) {
    auto* rows = column();
    auto* group = new QButtonGroup(rows);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* row = new QRadioButton(labels[i], rows);
        row->setAccessibleName(labels[i]);
        row->setChecked(i == selected);
        row->setCursor(Qt::PointingHandCursor);
        group->addButton(row, static_cast<int>(i));
        const QPixmap flag = showFlag ? CountryFlag::byTitle(labels[i], 32, rows->devicePixelRatioF()) : QPixmap();
        if (flag.isNull()) {
            rows->layout()->addWidget(row);
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(row, 1);
        auto* flagLabel = new QLabel(rows);
        flagLabel->setPixmap(flag);
        line->addWidget(flagLabel);
        static_cast<QVBoxLayout*>(rows->layout())->addLayout(line);
    }
    ChoiceKeys::install(group);
    QObject::connect(group, &QButtonGroup::idClicked, [close](int index) { close(DialogAnswer::chosen(index)); });
    return rows;
}

QWidget* settingPicker(const dialog::SettingPicker& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title);
    card->setContent(radioRows(request.labels, request.selected, close, request.showFlag), true);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    return card;
}

QWidget* settingRadio(const dialog::SettingRadio& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(request.title);
    card->setContent(radioRows(request.labels, request.selected, close), true);
    QObject::connect(card->addButton(t.common.reset()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::reset()); });
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    return card;
}

QWidget* settingCheckbox(const dialog::SettingCheckbox& request, const Translations& t, const Close& close,
                         ProviderContainer& container) {
    static const std::vector<config::Protocol> all{config::tls,  config::http, config::quic,
                                                   config::stun, config::dns,  config::bittorrent};
    const auto& provider = dialogCheckboxNotifierProvider(request.selected);
    auto* card = new DialogCard(request.title);
    auto* rows = column();
    rows->setMaximumHeight(300);
    std::vector<std::pair<config::Protocol, QCheckBox*>> boxes;
    for (config::Protocol protocol : all) {
        const QString name = QString::fromStdString(config::Protocol_Name(protocol));
        const auto text = request.labels.find(name);
        auto* box = new QCheckBox(text == request.labels.end() ? name : text->second, rows);
        box->setAccessibleName(box->text());
        rows->layout()->addWidget(box);
        boxes.emplace_back(protocol, box);
        QObject::connect(box, &QCheckBox::clicked,
                         [&container, &provider, protocol] { container.notifier(provider).update(protocol); });
    }
    auto show = [boxes](const std::vector<config::Protocol>*, const std::vector<config::Protocol>& selection) {
        for (const auto& [protocol, box] : boxes)
            box->setChecked(std::find(selection.begin(), selection.end(), protocol) != selection.end());
    };
    keepWhile(card, container.listen(provider, show, true));
    card->setContent(rows, true);
    QObject::connect(card->addButton(t.common.cancel()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(t.common.done()), &QPushButton::clicked, [close, &container, &provider] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.selection = container.read(provider);
        close(answer);
    });
    return card;
}

QWidget* actionAtClosing(const dialog::ActionAtClosing& request, const Translations& t, const Close& close) {
    auto* card = new DialogCard(t.pages.settings.general.actionAtClosing());
    const QStringList labels{present(ActionsAtClosing::ask, t), present(ActionsAtClosing::hide, t),
                             present(ActionsAtClosing::exit, t)};
    card->setContent(radioRows(labels, static_cast<int>(request.current), close));
    return card;
}

QWidget* windowClosing(const Translations& t, const Close& close) {
    auto* card = new DialogCard(t.dialogs.windowClosing.alertMessage());
    auto* remember = new QCheckBox(t.dialogs.windowClosing.remember());
    remember->setAccessibleName(remember->text());
    QFont font = remember->font();
    font.setPixelSize(16);
    remember->setFont(font);
    card->setContent(remember);
    QObject::connect(card->addButton(t.common.close()), &QPushButton::clicked, [close, remember] {
        DialogAnswer answer = DialogAnswer::accepted();
        answer.checked = remember->isChecked();
        close(answer);
    });
    QObject::connect(card->addButton(t.common.hide(), true), &QPushButton::clicked, [close, remember] {
        DialogAnswer answer = DialogAnswer::cancelled();
        answer.checked = remember->isChecked();
        close(answer);
    });
    return card;
}

QWidget* noActiveProfile(const Translations& t, const Close& close, ProviderContainer& container) {
    auto* card = new DialogCard(t.dialogs.noActiveProfile.title());
    card->setContent(messageLabel(t.dialogs.noActiveProfile.msg()), true);
    const QString help = t.dialogs.noActiveProfile.helpBtn.url();
    QObject::connect(card->addButton(t.dialogs.noActiveProfile.helpBtn.label()), &QPushButton::clicked,
                     [&container, help] { UriUtils::tryLaunch(*container.read(urlLauncherProvider), QUrl(help)); });
    QObject::connect(card->addButton(t.common.ok()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* sortProfiles(const Translations& t, ProviderContainer& container) {
    auto* card = new DialogCard(t.dialogs.sortProfiles.title());
    auto* rows = column();
    const std::array<std::pair<ProfilesSort, Icon>, 2> keys{
        {{ProfilesSort::lastUpdate, Icon::history}, {ProfilesSort::name, Icon::sortByAlpha}}};
    std::vector<std::tuple<ProfilesSort, QToolButton*, QToolButton*>> shown;
    const QColor iconColour = card->palette().color(QPalette::WindowText);
    for (const auto& [key, icon] : keys) {
        auto* row = new QToolButton(rows);
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setText(present(key, t));
        row->setAccessibleName(row->text());
        row->setIcon(Icons::icon(icon, iconColour));
        row->setIconSize(QSize(22, 22));
        row->setCheckable(true);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setProperty("role", QStringLiteral("tile"));
        auto* arrow = new QToolButton(row);
        arrow->setIcon(Icons::icon(Icon::arrowUpward, iconColour));
        arrow->setAutoRaise(true);
        auto* line = new QWidget(rows);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row, 1);
        layout->addWidget(arrow);
        rows->layout()->addWidget(line);
        shown.emplace_back(key, row, arrow);
        auto tap = [&container, key] {
            auto& sort = container.notifier(profilesSortNotifierProvider);
            if (sort.state().by == key)
                sort.toggleMode();
            else
                sort.changeSort(key);
        };
        QObject::connect(row, &QToolButton::clicked, tap);
        QObject::connect(arrow, &QToolButton::clicked, tap);
    }
    auto follow = [shown, iconColour](const auto*, const ProfilesSortOrder& sort) {
        for (const auto& [key, row, arrow] : shown) {
            const bool selected = key == sort.by;
            row->setChecked(selected);
            arrow->setVisible(selected);
            arrow->setAccessibleName(nameOf(sort.mode));
            QTransform turn;
            turn.rotate(sort.mode == SortMode::ascending ? 0 : 180);
            arrow->setIcon(QIcon(Icons::pixmap(Icon::arrowUpward, 22, iconColour, 2.0).transformed(turn)));
        }
    };
    keepWhile(card, container.listen(profilesSortNotifierProvider, follow, true));
    card->setContent(rows, true);
    return card;
}

QWidget* proxyInfo(const dialog::ProxyInfo& request, const Translations& t, const Close& close,
                   ProviderContainer& container) {
    auto* card = new DialogCard(QString::fromStdString(request.outbound.tagdisplay()));
    card->title()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int line = 0;
    for (const OutboundInfoRow& row : OutboundInfoRows::rows(request.outbound, t)) {
        auto* label = new QLabel(row.label, rows);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* value = new QLabel(rows);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        if (row.link.isEmpty()) {
            value->setTextFormat(Qt::PlainText);
            value->setText(row.value);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        } else {
            value->setTextFormat(Qt::RichText);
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
    QObject::connect(card->addButton(t.common.close()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* chainLicense(const dialog::ChainLicense& request, const Translations& t, const Close& close,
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
                const QString colour = focused ? QStringLiteral("#00C853") : QStringLiteral("#2196F3");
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

QWidget* experimentalNotice(const Translations& t, const Close& close, ProviderContainer& container) {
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
        container.read(routerNotifierProvider)->goNamed(QStringLiteral("settings"));
    });
    content->layout()->addWidget(settings);
    card->setContent(content, true);
    QObject::connect(card->addButton(toolkitText("Cancel")), &QPushButton::clicked,
                     [close] { close(DialogAnswer::cancelled()); });
    QObject::connect(card->addButton(t.connection.connect()), &QPushButton::clicked,
                     [close] { close(DialogAnswer::accepted()); });
    return card;
}

QWidget* qrCode(const dialog::QrCode& request) {
    constexpr int width = 268;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("dialogCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    layout->addWidget(new QrCodeView(request.data, width, card), 0, Qt::AlignHCenter);
    auto* caption = new QLabel(card);
    caption->setFixedWidth(width);
    caption->setAlignment(Qt::AlignCenter);
    caption->setContentsMargins(0, 8, 0, 4);
    caption->setText(caption->fontMetrics().elidedText(request.message, Qt::ElideRight, width));
    caption->setToolTip(request.message);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    return card;
}

QWidget* build(const DialogRequest& request, const Translations& t, const Close& close, ProviderContainer& container) {
    return std::visit(
        [&](const auto& r) -> QWidget* {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, dialog::Confirmation>)
                return confirmation(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::Ok>)
                return ok(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::CustomAlert>)
                return customAlert(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::SettingText>)
                return settingText(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::SettingSlider>)
                return settingSlider(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::SettingInput>)
                return settingInput(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::SettingPicker>)
                return settingPicker(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::SettingRadio>)
                return settingRadio(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::SettingCheckbox>)
                return settingCheckbox(r, t, close, container);
            else if constexpr (std::is_same_v<R, dialog::ActionAtClosing>)
                return actionAtClosing(r, t, close);
            else if constexpr (std::is_same_v<R, dialog::WindowClosing>)
                return windowClosing(t, close);
            else if constexpr (std::is_same_v<R, dialog::NoActiveProfile>)
                return noActiveProfile(t, close, container);
            else if constexpr (std::is_same_v<R, dialog::SortProfiles>)
                return sortProfiles(t, container);
            else if constexpr (std::is_same_v<R, dialog::ProxyInfo>)
                return proxyInfo(r, t, close, container);
            else if constexpr (std::is_same_v<R, dialog::ChainLicense>)
                return chainLicense(r, t, close, container);
            else if constexpr (std::is_same_v<R, dialog::ExperimentalNotice>)
                return experimentalNotice(t, close, container);
            else
                return qrCode(r);
        },
        request);
}

QString sheetTitle(const SheetRequest& request, const Translations& t) {
    return std::visit(
        [&](const auto& r) -> QString {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, sheet::AddProfile>)
                return t.pages.profiles.add();
            else if constexpr (std::is_same_v<R, sheet::QuickSettings>)
                return t.pages.home.quickSettings();
            else if constexpr (std::is_same_v<R, sheet::ProfilesOverview>)
                return t.pages.profiles.title();
            else if constexpr (std::is_same_v<R, sheet::PredefinedRules>)
                return t.pages.settings.routing.predefinedRules.title();
            else
                return t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.title();
        },
        request);
}

} // namespace

WidgetDialogHost::WidgetDialogHost(QWidget* root, ProviderContainer& container)
    : m_root(root)
    , m_container(container) {}

void WidgetDialogHost::setSheetContent(std::size_t index, SheetContent content) {
    s_sheetContents[index] = std::move(content);
}

QCoro::Task<DialogAnswer> WidgetDialogHost::showDialog(DialogRequest request) {
    if (!m_root)
        co_return DialogAnswer::dismissed();
    auto done = std::make_shared<Completion<DialogAnswer>>();
    auto overlay = std::make_shared<QPointer<ModalOverlay>>();
    Close close = [done, overlay](DialogAnswer answer) {
        if (!done->isDone())
            done->complete(std::move(answer));
        if (*overlay)
            (*overlay)->finish();
    };
    const auto translations = translationsOf(m_container);
    QWidget* panel = build(request, *translations, close, m_container);
    *overlay = new ModalOverlay(m_root, panel, ModalOverlay::Kind::dialog);
    QObject::connect(*overlay, &ModalOverlay::dismissed, [done] {
        if (!done->isDone())
            done->complete(DialogAnswer::dismissed());
    });
    DialogAnswer answer = co_await done->wait();
    co_return answer;
}

QCoro::Task<> WidgetDialogHost::showSheet(SheetRequest request) {
    if (!m_root)
        co_return;
    const auto translations = translationsOf(m_container);
    auto* sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(16);
    auto* handle = new QFrame(sheet);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(32, 4);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    const auto content = s_sheetContents.find(request.index());
    if (content != s_sheetContents.end()) {
        // The content sizes the sheet: a floor would leave an empty band below a short page.
        layout->addWidget(content->second(request, m_container), 1);
    } else {
        auto* title = new QLabel(sheetTitle(request, *translations), sheet);
        title->setProperty("role", QStringLiteral("headline"));
        layout->addWidget(title);
        layout->addStretch(1);
        sheet->setMinimumHeight(isScrollControlled(request) ? 320 : 220);
    }
    auto done = std::make_shared<Completion<bool>>();
    auto* overlay = new ModalOverlay(m_root, sheet, ModalOverlay::Kind::sheet);
    QObject::connect(overlay, &ModalOverlay::closed, [done] {
        if (!done->isDone())
            done->complete(true);
    });
    co_await done->wait();
}

} // namespace zelno
