#pragma once

#include "core/app_info/app_info_entity.h"
#include "ui/title_page.h"

class QLabel;

namespace zelno {

class AppBarButton;
class ListTile;

// The app's name and version, a summary for the clipboard, the working directory and, for the general release,
// the manual update check.
class AboutPage final : public TitlePage {
    Q_OBJECT

public:
    AboutPage(ProviderContainer& container, bool canGoBack, QWidget* parent = nullptr);

protected:
    void retranslate(const Translations& t) override;

private:
    void showInfo();
    void showMenu();
    void openWorkingDirectory();

    ProviderContainer& m_container;
    QLabel* m_logo;
    QLabel* m_version;
    AppBarButton* m_menuButton;
    ListTile* m_checkForUpdate;
    ListTile* m_openWorkingDir;
    ProviderSubscription<AsyncValue<AppInfoEntity>> m_appInfo;
};

} // namespace zelno
