#pragma once

#include "core/localization/translations.h"
#include "features/profile/model/profile_entity.h"
#include "state/providers.h"
#include "ui/text_binding.h"

#include <QSet>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QListView;
class QStackedWidget;

namespace zelno {

class ProfileTileDelegate;
class ProfilesListModel;

// The stored profiles as painted tiles in a list view, with a spinner while loading and the error's short text in
// place of the list. A tap makes the tile's profile active (one selection per tile at a time) and reports
// `selectionStarted` at once, so the page can go home or the sheet close; each tile's menu updates, shares, edits or
// deletes its profile.
class ProfilesList final : public QWidget {
    Q_OBJECT

public:
    ProfilesList(ProviderContainer& container, QWidget* parent = nullptr);

    // How every profile list shows its tiles.
    static void configureView(QListView* view, ProfilesListModel* model, ProfileTileDelegate* delegate);

    QListView* view() const { return m_view; }
    ProfilesListModel* model() const { return m_model; }
    ProfileTileDelegate* delegate() const { return m_delegate; }
    // Opens the menu of the tile in `row` at `globalPosition`.
    void openMenu(int row, const QPoint& globalPosition);
    void select(int row);

signals:
    void selectionStarted();
    // The list has a value and it holds no profile.
    void emptied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showValue(const AsyncValue<std::vector<ProfileEntity>>& value);

    ProviderContainer& m_container;
    std::shared_ptr<const Translations> m_translations;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    QLabel* m_error;
    QListView* m_view;
    ProfilesListModel* m_model;
    ProfileTileDelegate* m_delegate;
    QSet<QString> m_selecting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TextBinding m_translationsValue;
    ProviderSubscription<AsyncValue<std::vector<ProfileEntity>>> m_profiles;
};

} // namespace zelno
