/*
 * Builds the form of one profile and keeps it in step with the details notifier, which receives
 * the edits. Values from the subscription go through showDetails, which stores the state in
 * m_state and sets the Save button; the first usable one also fills the fields and starts decoding
 * the content on an IO thread, after which the editor is added. Edits travel the other way,
 * through editOverride or setContent to the notifier. Texts need m_translations, which retranslate
 * sets before filling the form again. Saving checks the name, flushes the editor and only then
 * calls the notifier.
 */
#include "features/profile/view/profile_details_page.h"

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"
#include "core/model/error_presenter.h"
#include "core/model/error_text.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/background_io.h"
#include "core/utils/byte_formatter.h"
#include "core/utils/date_time_formatter.h"
#include "features/profile/model/manual_profile_form.h"
#include "features/profile/model/profile_json.h"
#include "features/profile/notifier/profile_details_notifier.h"
#include "features/profile/view/auto_update_controls.h"
#include "features/profile/view/json_editor.h"
#include "features/profile/view/profile_icons.h"
#include "features/profile/view/subscription_figure.h"
#include "platform/clipboard_port.h"
#include "ui/list_tile.h"
#include "ui/page_body_states.h"
#include "ui/theme/icons.h"
#include "ui/toggle_switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace zelno {

namespace {

// The content editor's share of the window's height.
constexpr double kEditorHeightShare = 0.7;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("divider"));
    return line;
}

QLabel* label(QWidget* parent, const char* role) {
    auto* text = new QLabel(parent);
    text->setProperty("role", QString::fromLatin1(role));
    return text;
}

} // namespace

// Members are initialised in the order the header declares them, so m_form, m_remoteOnly,
// m_subscription and m_traffic must stay declared before the widgets that take them as parent.
// m_states is missing from the list because it needs the finished scroll area and is set in the
// body.
ProfileDetailsPage::ProfileDetailsPage(ProviderContainer& container, QString id, std::function<void()> goBack,
                                       QWidget* parent)
    : TitlePage(container, QStringLiteral("pages.profileDetails.title"), true, parent)
    , m_container(container)
    , m_id(std::move(id))
    , m_goBack(std::move(goBack))
    , m_save(new QPushButton)
    , m_form(new QWidget)
    , m_nameLabel(label(m_form, "secondary"))
    , m_name(new QLineEdit(m_form))
    , m_nameError(label(m_form, "error"))
    , m_remoteOnly(new QWidget(m_form))
    , m_urlLabel(label(m_remoteOnly, "secondary"))
    , m_url(label(m_remoteOnly, "body"))
    , m_autoUpdate(new AutoUpdateControls(m_remoteOnly))
    , m_lastUpdate(new ListTile(Icon::schedule, m_form))
    , m_subscription(new QWidget(m_form))
    , m_traffic(new QWidget(m_subscription))
    , m_upload(new SubscriptionFigure(ProfileIcon::upload, m_traffic))
    , m_download(new SubscriptionFigure(ProfileIcon::download, m_traffic))
    , m_total(new SubscriptionFigure(ProfileIcon::dataUsage, m_traffic))
    , m_expiry(new SubscriptionFigure(ProfileIcon::event, m_subscription))
    , m_editorBox(new QWidget(m_form))
    , m_editorLayout(new QVBoxLayout(m_editorBox)) {
    setObjectName(QStringLiteral("profileDetailsPage"));
    m_save->setObjectName(QStringLiteral("saveProfileButton"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setIcon(Icons::icon(Icon::check, palette().color(QPalette::Highlight)));
    // Stays off until updateSaveEnabled sees a state with something to save.
    m_save->setEnabled(false);
    addAppBarAction(m_save);
    connect(m_save, &QPushButton::clicked, this, &ProfileDetailsPage::save);

    m_name->setObjectName(QStringLiteral("profileNameField"));
    m_nameError->hide();
    m_url->setObjectName(QStringLiteral("profileUrl"));
    // A QLabel guesses the format of its text by default; a URL has to be shown as it is, never as
    // rich text.
    m_url->setTextFormat(Qt::PlainText);
    m_url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_url->setWordWrap(true);
    m_lastUpdate->setObjectName(QStringLiteral("lastUpdateTile"));
    m_lastUpdate->setFocusPolicy(Qt::NoFocus);
    m_traffic->setObjectName(QStringLiteral("subscriptionTraffic"));
    m_upload->setObjectName(QStringLiteral("subscriptionUpload"));
    m_download->setObjectName(QStringLiteral("subscriptionDownload"));
    m_total->setObjectName(QStringLiteral("subscriptionTotal"));
    m_expiry->setObjectName(QStringLiteral("subscriptionExpiry"));
    auto* traffic = new QHBoxLayout(m_traffic);
    traffic->setContentsMargins(0, 0, 0, 0);
    // The four figures share one look, but the expiry date is kept out of the traffic row and gets
    // a row of its own below it.
    for (SubscriptionFigure* figure : {m_upload, m_download, m_total, m_expiry}) {
        figure->setProperty("role", QStringLiteral("secondary"));
        if (figure != m_expiry)
            traffic->addWidget(figure);
    }
    traffic->addStretch(1);
    m_editorBox->setObjectName(QStringLiteral("contentEditorBox"));
    m_editorLayout->setContentsMargins(0, 0, 0, 0);

    auto* remote = new QVBoxLayout(m_remoteOnly);
    remote->setContentsMargins(0, 0, 0, 0);
    remote->setSpacing(4);
    remote->addWidget(m_urlLabel);
    remote->addWidget(m_url);
    remote->addSpacing(8);
    remote->addWidget(divider(m_remoteOnly));
    remote->addWidget(m_autoUpdate);

    auto* subscription = new QVBoxLayout(m_subscription);
    subscription->setContentsMargins(0, 0, 0, 0);
    subscription->setSpacing(12);
    subscription->addWidget(divider(m_subscription));
    subscription->addWidget(m_traffic);
    subscription->addWidget(m_expiry, 0, Qt::AlignLeading);

    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    column->addWidget(m_nameLabel);
    column->addWidget(m_name);
    column->addWidget(m_nameError);
    column->addSpacing(6);
    column->addWidget(m_remoteOnly);
    column->addWidget(divider(m_form));
    column->addWidget(m_lastUpdate);
    column->addWidget(m_subscription);
    column->addWidget(divider(m_form));
    column->addWidget(m_editorBox);
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("profileDetailsScroll"));
    // Lets the form follow the width of the view instead of keeping its own size; what does not
    // fit in height is scrolled.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_form);
    m_states = new PageBodyStates(QStringLiteral("profileDetails"), scroll, body());
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);
    // Comes before the subscription below, so that a value delivered from there is not covered by
    // the loading view again.
    m_states->showLoading();

    // QLineEdit emits textEdited for the user's typing but not for setText, so filling the field
    // does not come back as an override of the name. Capturing `text` by reference is enough,
    // since editOverride runs the change before it returns.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { editOverride([&text](UserOverride& edited) { edited.name = text; }); });
    connect(m_autoUpdate->disableSwitch(), &ToggleSwitch::toggled, this, [this](bool disabled) {
        editOverride([disabled](UserOverride& edited) { edited.isAutoUpdateDisable = disabled; });
    });
    connect(m_autoUpdate->slider(), &QSlider::valueChanged, this,
            [this](int hours) { editOverride([hours](UserOverride& edited) { edited.updateInterval = hours; }); });

    // The subscription is kept in m_details, which also lets retranslate and the editor's
    // textEdited handler read the current value outside this callback.
    m_details = container.listen(
        profileDetailsNotifierProvider(m_id),
        [this](const auto*, const AsyncValue<ProfileDetailsState>& next) { showDetails(next); }, true);
}

// isVisibleTo asks whether the label would show if the page did, so the error can be read even
// while the page itself is not on screen; isVisible would be false then.
QString ProfileDetailsPage::nameError() const {
    return m_nameError->isVisibleTo(this) ? m_nameError->text() : QString();
}

void ProfileDetailsPage::retranslate(const Translations& t) {
    TitlePage::retranslate(t);
    // The reference `t` cannot be held past this call, but coroutines and later fills need the
    // translations. The provider's shared pointer is taken only when it points to the same object
    // as `t`; otherwise m_translations keeps its former value.
    const auto translations = m_container.read(translationsProvider);
    if (const auto* current = translations.valueOrNull(); current && current->get() == &t)
        m_translations = *current;
    const auto& form = t.pages.profileDetails.form;
    m_save->setText(t.common.save());
    m_save->setAccessibleName(t.common.save());
    m_nameLabel->setText(t.common.name());
    m_name->setPlaceholderText(form.nameHint());
    m_name->setAccessibleName(t.common.name());
    m_urlLabel->setText(t.common.url());
    m_autoUpdate->retranslate(t);
    m_lastUpdate->setTitle(t.pages.profileDetails.lastUpdate());
    if (m_jsonEditor)
        m_jsonEditor->setTranslations(m_translations);
    // Dates, sizes and labels were written with the former translations, so a known state is
    // filled in again. Without one, the current value goes through showDetails, which can now show
    // an error that arrived before there were translations.
    if (m_state)
        fill(*m_state);
    else
        showDetails(m_details.read());
}

void ProfileDetailsPage::showDetails(const AsyncValue<ProfileDetailsState>& value) {
    // A value that carries both an error and a state counts as an error. One that carries a state
    // while loading counts as content, so the form is not replaced by the loading view.
    if (const ProfileDetailsState* state = value.valueOrNull(); state && !value.isError()) {
        m_state = *state;
        updateSaveEnabled(value);
        // Only the first state fills the fields and starts the decoding. Later ones, such as the
        // user's own edits coming back from the notifier, update m_state and the Save button and
        // leave the fields alone.
        if (!m_filled) {
            m_filled = true;
            fill(*state);
            m_states->showContent();
            // Decoding a large configuration takes longer than a frame.
            [](QPointer<ProfileDetailsPage> self, QString content) -> QCoro::Task<> {
                // The page pointer and the text are parameters of the coroutine, not captures:
                // parameters are kept in its frame across co_await, while captures would be gone
                // with the temporary lambda. The decoding takes its own copy of the text to the
                // other thread.
                std::function<std::shared_ptr<nlohmann::ordered_json>()> decode =
                    [content]() -> std::shared_ptr<nlohmann::ordered_json> {
                    try {
                        return std::make_shared<nlohmann::ordered_json>(parseProfileJson(content));
                    } catch (const std::exception&) {
                        // A text that does not parse ends as a null pointer, which
                        // showContentEditor answers with the plain text field.
                        return nullptr;
                    }
                };
                auto decoding = onIoThread(std::move(decode));
                // The page may be destroyed during this wait; the QPointer is null then and the
                // result is dropped.
                std::shared_ptr<nlohmann::ordered_json> decoded = co_await std::move(decoding);
                if (self)
                    self->showContentEditor(std::move(decoded), content);
            }(this, state->configContent);
        }
        return;
    }
    updateSaveEnabled(value);
    if (value.isLoading()) {
        m_states->showLoading();
        return;
    }
    // The message cannot be written without translations. If they are still to come, retranslate
    // calls back here as long as no state was stored.
    if (value.isError() && m_translations)
        m_states->showError(presentShortError(*m_translations, value.error()), errorText(value.error()));
}

// An error or a missing state turns Save off, and so does a running loadingState, whatever has
// changed. Example: with an unchanged profile but a pending text edit in the JSON editor, the last
// part is false || true, so Save is on and a press reaches refuseUnreadText.
void ProfileDetailsPage::updateSaveEnabled(const AsyncValue<ProfileDetailsState>& value) {
    const ProfileDetailsState* state = value.isError() ? nullptr : value.valueOrNull();
    const bool textEdit = m_jsonEditor && m_jsonEditor->model().hasTextEdit();
    m_save->setEnabled(state && !state->loadingState.isLoading() && (state->isDetailsChanged || textEdit));
}

// Shows the user's override where there is one, else the profile's own value: an override named
// "Home" hides the profile's name, and an override without a name lets it through. m_state must
// already hold the same state, since showInterval reads it from there; both callers see to that.
void ProfileDetailsPage::fill(const ProfileDetailsState& state) {
    if (!m_translations)
        return;
    const ProfileEntity& profile = state.profile;
    const UserOverride edited = profile.userOverride().value_or(UserOverride{});
    // A field being typed in is left alone, so a change of language does not replace its text or
    // move the cursor.
    if (!m_name->hasFocus())
        m_name->setText(edited.name.value_or(profile.name()));
    const RemoteProfileEntity* remote = profile.remote();
    m_remoteOnly->setVisible(remote != nullptr);
    if (remote) {
        m_url->setText(remote->url);
        m_autoUpdate->disableSwitch()->showState(edited.isAutoUpdateDisable);
        m_autoUpdate->setIntervalShown(!edited.isAutoUpdateDisable);
        // duration_cast cuts toward zero: 90 minutes count as 1 hour, 30 minutes as 0. These hours
        // only place the slider when the override has no interval.
        const qint64 profileHours =
            remote->options ? std::chrono::duration_cast<std::chrono::hours>(remote->options->updateInterval).count()
                            : 0;
        // QSlider emits valueChanged for setValue too. Without the blocker, merely showing a
        // profile would reach editOverride and store an interval the user never chose.
        const QSignalBlocker blocker(m_autoUpdate->slider());
        m_autoUpdate->slider()->setValue(int(edited.updateInterval.value_or(profileHours)));
    }
    showInterval();
    m_lastUpdate->setSubtitle(DateTimeFormatter::format(profile.lastUpdate()));
    // A local profile has no remote part, and a remote one may lack subscription figures; the
    // whole section is hidden in both cases, so `info` is read only when it exists.
    const bool withFigures = remote && remote->subInfo;
    m_subscription->setVisible(withFigures);
    if (withFigures) {
        const auto& t = m_translations->components.subscriptionInfo;
        const SubscriptionInfo& info = *remote->subInfo;
        m_upload->display(t.upload(), ByteFormatter::size(info.upload));
        m_download->display(t.download(), ByteFormatter::size(info.download));
        m_total->display(t.total(), ByteFormatter::size(info.total));
        m_expiry->display(t.expireDate(), DateTimeFormatter::format(info.expire));
        // Five blanks between the figures of a line.
        m_traffic->layout()->setSpacing(m_upload->fontMetrics().horizontalAdvance(QStringLiteral("     ")));
    }
}

// Runs once, after the only decoding, and creates exactly one of the two editors; the other
// pointer stays null. The decoded value is moved into the JSON editor, not copied.
void ProfileDetailsPage::showContentEditor(std::shared_ptr<nlohmann::ordered_json> decoded, const QString& content) {
    if (decoded) {
        // A large configuration takes longer than a frame to copy and write as text.
        auto onChanged = [this](JsonEditorModel::EditedValue edited) {
            // `edited` is captured by value, so both the copy and the writing happen on the IO
            // thread. The notifier is handed the pending result, not a finished text.
            std::function<QString()> write = [edited] { return profileContentText(edited.copy()); };
            m_container.notifier(profileDetailsNotifierProvider(m_id)).setContent(onIoThread(std::move(write)));
        };
        auto copy = [this](QString text) {
            // Takes the container and the text instead of the page, so that copying can finish
            // after the page is closed.
            [](ProviderContainer& container, QString text) -> QCoro::Task<> {
                auto writing = container.read(clipboardPortProvider)->setText(std::move(text));
                co_await std::move(writing);
            }(m_container, std::move(text));
        };
        m_jsonEditor = new JsonEditor(std::move(*decoded), std::move(onChanged),
                                      JsonEditorModel::Options{.expandedObjects = {{"outbounds"}, {"endpoints"}}},
                                      std::move(copy), m_editorBox);
        // The decoding may end before or after the first retranslate: translations already there
        // are passed on here, later ones by retranslate.
        if (m_translations)
            m_jsonEditor->setTranslations(m_translations);
        // A text that does not parse may bring no new state from the notifier, so the Save button
        // is updated from the editor's own signal as well.
        connect(m_jsonEditor, &JsonEditor::textEdited, this, [this] { updateSaveEnabled(m_details.read()); });
        m_editorLayout->addWidget(m_jsonEditor);
    } else {
        m_contentField = new QPlainTextEdit(m_editorBox);
        m_contentField->setObjectName(QStringLiteral("profileContentField"));
        m_contentField->setProperty("role", QStringLiteral("contentField"));
        // Set before textChanged is connected; otherwise the initial text would be reported to the
        // notifier as an edit.
        m_contentField->setPlainText(content);
        if (m_translations)
            m_contentField->setAccessibleName(m_translations->pages.profileDetails.title());
        connect(m_contentField, &QPlainTextEdit::textChanged, this, [this] {
            m_container.notifier(profileDetailsNotifierProvider(m_id)).setContent(m_contentField->toPlainText());
        });
        m_editorLayout->addWidget(m_contentField);
    }
    // The form scrolls, so it offers the editor no height to fill; the height is taken from the
    // window instead. The cast drops the fraction: a window 801 high gives 560.7, so 560.
    m_editorBox->setFixedHeight(int(window()->height() * kEditorHeightShare));
}

void ProfileDetailsPage::resizeEvent(QResizeEvent* event) {
    TitlePage::resizeEvent(event);
    m_editorBox->setFixedHeight(int(window()->height() * kEditorHeightShare));
}

// Passes 0 when the user has set no interval, even if the slider stands at the profile's own
// hours.
void ProfileDetailsPage::showInterval() {
    if (!m_translations || !m_state)
        return;
    const auto& edited = m_state->profile.userOverride();
    m_autoUpdate->showInterval(edited ? edited->updateInterval.value_or(0) : 0, *m_translations);
}

// Starts from the stored override, or an empty one, and changes a copy, so the other fields
// survive: with the name "Home" already overridden, moving the slider to 12 sends both the name
// and 12. Before the first state there is nothing to edit. The closing showInterval reads m_state,
// that is, what showDetails has stored by then, not `edited`.
void ProfileDetailsPage::editOverride(const std::function<void(UserOverride&)>& change) {
    if (!m_state)
        return;
    UserOverride edited = m_state->profile.userOverride().value_or(UserOverride{});
    change(edited);
    m_container.notifier(profileDetailsNotifierProvider(m_id)).setUserOverride(edited);
    showInterval();
}

void ProfileDetailsPage::save() {
    if (!m_translations)
        return;
    const std::optional<QString> error = manual_profile_form::nameError(m_name->text(), *m_translations);
    m_nameError->setText(error.value_or(QString()));
    m_nameError->setVisible(error.has_value());
    m_name->setProperty("invalid", error.has_value());
    // A changed dynamic property does not restyle a widget by itself; taking the style off and
    // putting it on again makes rules that test "invalid" apply.
    m_name->style()->unpolish(m_name);
    m_name->style()->polish(m_name);
    if (error)
        return;
    // The editor's last edit may still wait for its pause; the save waits for its text.
    if (m_jsonEditor)
        m_jsonEditor->model().flushPendingChange();
    // Asked after the flush, so that the editor is judged with its last edit taken in.
    if (refuseUnreadText())
        return;
    // Everything needed after the wait is a parameter, so the success message appears even if the
    // page is destroyed meanwhile. When saving fails, the page stays open and no message is shown
    // from here.
    [](QPointer<ProfileDetailsPage> self, ProviderContainer& container, QString id,
       std::shared_ptr<const Translations> t) -> QCoro::Task<> {
        auto saving = container.notifier(profileDetailsNotifierProvider(id)).save();
        const bool saved = co_await std::move(saving);
        if (!saved)
            co_return;
        container.read(inAppNotificationControllerProvider)->showSuccessToast(t->pages.profiles.msg.save.success());
        // The user may have left during the save; going back then would leave whatever page is
        // shown now.
        if (self && self->isVisible())
            self->m_goBack();
    }(this, m_container, m_id, m_translations);
}

// Must be called with m_translations set, which save checks first. The plain text field is never
// refused, since without a JSON editor the answer is false.
bool ProfileDetailsPage::refuseUnreadText() {
    if (!m_jsonEditor)
        return false;
    const JsonEditorModel& editor = m_jsonEditor->model();
    if (editor.editor() != JsonEditorModel::Editor::text || !editor.hasParseError())
        return false;
    const std::optional<JsonEditorModel::TextPosition> at = editor.parseErrorAt();
    const QString message = at ? m_translations->text(QStringLiteral("notices.jsonNotSavedAt"),
                                                      {{QStringLiteral("line"), QString::number(at->line)},
                                                       {QStringLiteral("column"), QString::number(at->column)}})
                               : m_translations->text(QStringLiteral("notices.jsonNotSaved"));
    m_container.read(inAppNotificationControllerProvider)->showErrorToast(message);
    QPlainTextEdit* text = m_jsonEditor->textView();
    if (at) {
        const QTextBlock line = text->document()->findBlockByNumber(at->line - 1);
        if (line.isValid()) {
            QTextCursor cursor(line);
            // QTextBlock::length counts the line's end as one character, so length - 1 is the last
            // place on the line. In a line of 10 characters, column 4 moves 3 to the right, and
            // column 15 is held at 10 instead of running into the next line.
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                                std::min(at->column - 1, std::max(0, line.length() - 1)));
            text->setTextCursor(cursor);
        }
    }
    text->setFocus();
    return true;
}

} // namespace zelno

#include "moc_profile_details_page.cpp"
