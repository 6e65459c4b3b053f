#pragma once

#include "features/profile/model/profile_details_state.h"
#include "features/profile/model/user_override.h"
#include "ui/title_page.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace zelno {

class AutoUpdateControls;
class JsonEditor;
class ListTile;
class PageBodyStates;
class SubscriptionFigure;

// The "profileDetails" route: one profile's name, automatic-update settings and content, edited in place and saved
// through the details notifier. The content opens in the JSON editor when it decodes as JSON, else in a plain text
// field; it is decoded off the UI thread. `goBack` leaves the page after a save; the back arrow emits backRequested.
class ProfileDetailsPage final : public TitlePage {
    Q_OBJECT

public:
    ProfileDetailsPage(ProviderContainer& container, QString id, std::function<void()> goBack,
                       QWidget* parent = nullptr);

    QPushButton* saveButton() const { return m_save; }
    QLineEdit* nameField() const { return m_name; }
    QString nameError() const;
    // Shown for remote profiles only.
    AutoUpdateControls* autoUpdate() const { return m_autoUpdate; }
    PageBodyStates* states() const { return m_states; }
    // Null until the content is decoded, and while it is not JSON.
    JsonEditor* jsonEditor() const { return m_jsonEditor; }
    // Null until the content is decoded, and while it is JSON.
    QPlainTextEdit* contentField() const { return m_contentField; }

protected:
    void retranslate(const Translations& t) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDetails(const AsyncValue<ProfileDetailsState>& value);
    // Save is offered for a changed profile, and for a text view edit that does not read, so Save can say why.
    void updateSaveEnabled(const AsyncValue<ProfileDetailsState>& value);
    void fill(const ProfileDetailsState& state);
    void showContentEditor(std::shared_ptr<nlohmann::ordered_json> decoded, const QString& content);
    void showInterval();
    void editOverride(const std::function<void(UserOverride&)>& change);
    void save();
    // True when the editor's text view holds a text that does not read: the save is refused, the user told where,
    // and the text kept with the cursor at that place.
    bool refuseUnreadText();

    ProviderContainer& m_container;
    QString m_id;
    std::function<void()> m_goBack;
    std::shared_ptr<const Translations> m_translations;
    std::optional<ProfileDetailsState> m_state;
    bool m_filled = false;

    QPushButton* m_save;
    PageBodyStates* m_states;
    QWidget* m_form;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QWidget* m_remoteOnly;
    QLabel* m_urlLabel;
    QLabel* m_url;
    AutoUpdateControls* m_autoUpdate;
    ListTile* m_lastUpdate;
    QWidget* m_subscription;
    QWidget* m_traffic;
    SubscriptionFigure* m_upload;
    SubscriptionFigure* m_download;
    SubscriptionFigure* m_total;
    SubscriptionFigure* m_expiry;
    QWidget* m_editorBox;
    QVBoxLayout* m_editorLayout;
    JsonEditor* m_jsonEditor = nullptr;
    QPlainTextEdit* m_contentField = nullptr;
    ProviderSubscription<AsyncValue<ProfileDetailsState>> m_details;
};

} // namespace zelno
