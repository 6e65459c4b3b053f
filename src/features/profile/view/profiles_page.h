#pragma once

#include "ui/title_page.h"

namespace zelno {

class AppBarButton;
class FloatingActionButton;
class ProfilesList;

// The "profiles" route of wide windows: the list of profiles under an app bar with "update subscriptions" and "sort",
// and a floating "Add profile" button. Goes home once the last profile is gone.
class ProfilesPage final : public TitlePage {
    Q_OBJECT

public:
    explicit ProfilesPage(ProviderContainer& container, QWidget* parent = nullptr);

    ProfilesList* list() const { return m_list; }
    FloatingActionButton* addButton() const { return m_add; }

protected:
    void retranslate(const Translations& t) override;

private:
    ProviderContainer& m_container;
    ProfilesList* m_list;
    AppBarButton* m_update;
    AppBarButton* m_sort;
    FloatingActionButton* m_add;
    ProviderSubscription<AsyncValue<bool>> m_hasAnyProfile;
};

} // namespace zelno
