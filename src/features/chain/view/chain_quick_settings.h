#pragma once

#include "features/profile/model/profile_entity.h"
#include "state/providers.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace zelno {

class CustomTextScroll;
class Translations;

// The chain in three columns for the quick-settings sheet: App down to Extra security, across through the main
// profile to Unblocker, up to Filtering; the two levels' mode chips carry the configuration entry.
// `openChainOptions` closes the sheet and goes to the chain page.
class ChainQuickSettings final : public QWidget {
    Q_OBJECT

public:
    ChainQuickSettings(ProviderContainer& container, std::function<void()> openChainOptions, QWidget* parent = nullptr);

private:
    void retranslate();

    ProviderContainer& m_container;
    QLabel* m_app;
    QLabel* m_extraSecurity;
    QLabel* m_mainProfile;
    CustomTextScroll* m_activeProfile;
    QLabel* m_unblocker;
    QLabel* m_filtering;
    QPushButton* m_chain;
    ProviderSubscription<AsyncValue<std::shared_ptr<const Translations>>> m_translations;
    ProviderSubscription<AsyncValue<std::optional<ProfileEntity>>> m_active;
};

} // namespace zelno
