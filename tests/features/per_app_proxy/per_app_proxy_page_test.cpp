/*
 * Drives the per-app proxy page through its buttons, menu, search field and rows, and reads the
 * outcome from its model, its widgets, the mode preference and the stored selection. openPage
 * fills the app source, opens the container with the database and that source in it, and stores
 * the mode; showPage then builds the page and waits for its list. Rows a test needs from the start
 * are stored through dao() between the two calls. Changes of mode and ticks are awaited with
 * waitUntil, while search and the busy state are checked directly after the click.
 */
#include "core/db/db_provider.h"
#include "core/preferences/preferences.h"
#include "features/per_app_proxy/data/app_proxy_data_providers.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/per_app_list_model.h"
#include "features/per_app_proxy/notifier/app_proxy_loading.h"
#include "features/per_app_proxy/view/per_app_proxy_page.h"
#include "monitoring_view_fixture.h"
#include "test_support.h"
#include "ui/page_body_states.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <qcoro/qcorosignal.h>

namespace zelno::test {
namespace {

class ListedApps final : public InstalledAppsSource {
public:
    // Leaves out apps marked system unless they are asked for, so kApps yields six apps with them
    // and five without.
    QCoro::Task<std::vector<AppPackageInfo>> getApps(bool withSystemApps) override {
        std::vector<AppPackageInfo> listed;
        for (const AppPackageInfo& app : apps) {
            if (withSystemApps || !app.system)
                listed.push_back(app);
        }
        co_return listed;
    }
    std::vector<AppPackageInfo> apps;
};

const std::vector<AppPackageInfo> kApps{
    {.packageName = QStringLiteral("firefox"),
     .name = QStringLiteral("Firefox Web Browser"),
     .iconName = QStringLiteral("firefox")},
    {.packageName = QStringLiteral("gimp"),
     .name = QStringLiteral("GNU Image Manipulation Program"),
     .iconName = QStringLiteral("gimp")},
    {.packageName = QStringLiteral("gnome-control-center"), .name = QStringLiteral("Settings"), .system = true},
    {.packageName = QStringLiteral("telegram-desktop"), .name = QStringLiteral("Telegram Desktop")},
    {.packageName = QStringLiteral("thunderbird"), .name = QStringLiteral("Thunderbird Mail")},
    {.packageName = QStringLiteral("vlc"),
     .name = QStringLiteral("VLC media player"),
     .iconName = QStringLiteral("vlc")},
};

class PerAppProxyPageTest : public MonitoringViewFixture {
protected:
    // The source is filled before open(), so nothing can read it while it is still empty, and the
    // mode is stored before a page exists, so the page starts in it. No page is made here, which
    // leaves room to write rows first.
    void openPage(PerAppProxyMode mode, std::vector<AppPackageInfo> apps = kApps) {
        source->apps = std::move(apps);
        open({dbProvider.overrideWithValue(db),
              installedAppsSourceProvider.overrideWithValue(std::shared_ptr<InstalledAppsSource>(source))});
        runTask(container->notifier(Preferences::perAppProxyMode).update(mode));
        prepareView();
    }
    // Waits for the list to show, so it fits only the modes that have one. Under off the list
    // stays hidden, and a test builds the page itself.
    void showPage() {
        page = std::make_unique<PerAppProxyPage>(*container, true);
        present(*page);
        ASSERT_TRUE(waitUntil([&] { return page->list()->isVisible(); }));
    }
    AppProxyDao& dao() { return *container->read(appProxyDataSourceProvider); }
    // Package names in the order the model gives them, so one comparison covers both sorting and
    // filtering.
    QStringList rows() const {
        QStringList names;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            names << page->model()->index(row).data(PerAppListModel::packageNameRole).toString();
        return names;
    }
    // indexOf gives -1 for a package that is not listed, so the answer means something only for a
    // row the list holds.
    Qt::CheckState checkOf(const QString& packageName) const {
        const int row = int(rows().indexOf(packageName));
        return page->model()->index(row).data(Qt::CheckStateRole).value<Qt::CheckState>();
    }
    // index is the position in the chooser's menu: 0 is all apps, 1 include, 2 exclude.
    QAction* modeAction(int index) {
        return page->findChild<QToolButton*>(QStringLiteral("perAppModeChooser"))->menu()->actions().at(index);
    }
    QLabel* engineNote() { return page->findChild<QLabel*>(QStringLiteral("perAppEngineNote")); }
    QToolButton* chooser() { return page->findChild<QToolButton*>(QStringLiteral("perAppModeChooser")); }
    QLabel* allAppsMessage() { return page->findChild<PageBodyStates*>()->message(); }

    std::shared_ptr<Db> db = std::make_shared<Db>(Db::filePathIn(home.path()));
    std::shared_ptr<ListedApps> source = std::make_shared<ListedApps>();
    // Declared last, so it is destroyed before the other fields here.
    std::unique_ptr<PerAppProxyPage> page;
};

// "All apps" has a page of its own that says so; the page stays, as it does for the other modes.
TEST_F(PerAppProxyPageTest, ChoosingAllAppsStoresOffAndShowsItsPage) {
    openPage(PerAppProxyMode::include);
    showPage();
    EXPECT_TRUE(engineNote()->isVisible());
    EXPECT_EQ(engineNote()->text(),
              QStringLiteral("The engine cannot route by application, so this selection is stored but not applied to "
                             "connections."));
    // Connected before the action is triggered, so a request to go back made during trigger()
    // would be counted too.
    QSignalSpy leaving(page.get(), &TitlePage::backRequested);
    modeAction(0)->trigger();
    ASSERT_TRUE(waitUntil([&] { return container->read(Preferences::perAppProxyMode) == PerAppProxyMode::off; }));
    ASSERT_TRUE(waitUntil([&] { return allAppsMessage()->isVisible(); }));
    EXPECT_EQ(allAppsMessage()->text(), QStringLiteral("Proxy all apps"));
    EXPECT_FALSE(page->list()->isVisible());
    EXPECT_EQ(leaving.count(), 0);
    EXPECT_FALSE(engineNote()->isVisible());
    EXPECT_EQ(chooser()->text(), QStringLiteral("All"));
}

// The chooser names the mode in force, and each mode shows its page: a list for the two with one.
TEST_F(PerAppProxyPageTest, TheChooserNamesEveryModeAndEachModeShowsItsPage) {
    openPage(PerAppProxyMode::off);
    page = std::make_unique<PerAppProxyPage>(*container, true);
    present(*page);
    // Starting from off, the order 1, 2, 0 makes each step a real change of mode. With 0 first,
    // that step would have nothing to change and its waits would pass at once.
    const struct {
        int action;
        PerAppProxyMode mode;
        QString chooser;
        bool list;
    } cases[] = {
        {1, PerAppProxyMode::include, QStringLiteral("Proxy"), true},
        {2, PerAppProxyMode::exclude, QStringLiteral("Bypass"), true},
        {0, PerAppProxyMode::off, QStringLiteral("All"), false},
    };
    ASSERT_TRUE(waitUntil([&] { return allAppsMessage()->isVisible(); }));
    EXPECT_EQ(chooser()->text(), QStringLiteral("All"));
    for (const auto& c : cases) {
        modeAction(c.action)->trigger();
        ASSERT_TRUE(waitUntil([&] { return container->read(Preferences::perAppProxyMode) == c.mode; }));
        ASSERT_TRUE(waitUntil([&] { return page->list()->isVisible() == c.list; })) << c.chooser.toStdString();
        EXPECT_EQ(allAppsMessage()->isVisible(), !c.list) << c.chooser.toStdString();
        EXPECT_EQ(chooser()->text(), c.chooser);
        EXPECT_EQ(rows().isEmpty(), !c.list) << c.chooser.toStdString();
    }
}

TEST_F(PerAppProxyPageTest, AnotherModeSwitchesTheListAndStaysOnThePage) {
    openPage(PerAppProxyMode::include);
    // Stored in the exclude list while the page opens on include, so vlc can turn checked only
    // once the page shows the other list. As the one chosen app there, it must also come first.
    runTask(dao().updatePkg(AppProxyMode::exclude, QStringLiteral("vlc")));
    showPage();
    QSignalSpy leaving(page.get(), &TitlePage::backRequested);
    modeAction(2)->trigger();
    ASSERT_TRUE(waitUntil([&] { return checkOf(QStringLiteral("vlc")) == Qt::Checked; }));
    EXPECT_EQ(container->read(Preferences::perAppProxyMode), PerAppProxyMode::exclude);
    EXPECT_EQ(rows().front(), QStringLiteral("vlc"));
    EXPECT_EQ(leaving.count(), 0);
}

TEST_F(PerAppProxyPageTest, TickingARowShowsItTickedWithoutMovingIt) {
    openPage(PerAppProxyMode::include);
    showPage();
    const QStringList before = rows();
    EXPECT_EQ(before.size(), 6);
    // thunderbird is fifth in kApps, so bringing chosen apps to the front after the tick would
    // change the order compared below. The click goes to the viewport, since a list view takes its
    // mouse events there and visualRect is given in its coordinates.
    const int row = int(before.indexOf(QStringLiteral("thunderbird")));
    const QRect rect = page->list()->visualRect(page->model()->index(row));
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(waitUntil([&] { return checkOf(QStringLiteral("thunderbird")) == Qt::Checked; }));
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)),
              QStringList{QStringLiteral("thunderbird")});
}

TEST_F(PerAppProxyPageTest, SearchFiltersByNameAndClosingItBringsBackTheSortedList) {
    openPage(PerAppProxyMode::include);
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("vlc")));
    showPage();
    EXPECT_EQ(rows().front(), QStringLiteral("vlc"));
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppSearchButton")), Qt::LeftButton);
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("perAppSearchField"));
    ASSERT_TRUE(field->isVisible());
    // Matches Thunderbird Mail whatever the case; no other name in kApps has these two letters
    // together.
    QTest::keyClicks(field, QStringLiteral("TH"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("thunderbird")}));
    // Spaces alone count as no search, so the sorted list returns with the chosen vlc in front.
    field->setText(QStringLiteral("   "));
    EXPECT_EQ(rows().front(), QStringLiteral("vlc"));
    field->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(rows().isEmpty());
    // Closed with zzz still in the field: all six rows must return, so closing has to end the
    // filter and not just hide the field.
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppCloseSearch")), Qt::LeftButton);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(rows().front(), QStringLiteral("vlc"));
}

TEST_F(PerAppProxyPageTest, HidingSystemAppsDropsThemFromTheList) {
    openPage(PerAppProxyMode::exclude);
    showPage();
    page->findChild<QToolButton*>(QStringLiteral("perAppHideSystemApps"))->click();
    // Read right after click() without a wait, so the list must have changed by the time the click
    // returns.
    EXPECT_FALSE(rows().contains(QStringLiteral("gnome-control-center")));
    EXPECT_EQ(rows().size(), 5);
}

TEST_F(PerAppProxyPageTest, AnActionRunningThroughASearchShowsTheSpinnerInPlaceOfTheMenuAfterIt) {
    openPage(PerAppProxyMode::include);
    showPage();
    auto* menu = page->findChild<QToolButton*>(QStringLiteral("perAppMenuButton"));
    auto* spinner = page->findChild<QWidget*>(QStringLiteral("perAppBusy"));
    // A signal without a private tag: awaiting QTimer::timeout binds its tag to nothing.
    QAction gate;
    // Kept in a variable because a coroutine lambda reads its captures from the lambda object:
    // both it and gate must live until running has finished.
    const std::function<QCoro::Task<void>()> waitForGate = [&gate]() -> QCoro::Task<void> {
        co_await qCoro(&gate, &QAction::triggered);
    };
    // A QCoro task runs at once up to its first wait, so the action is already under way when the
    // next line looks at the spinner.
    auto running = container->notifier(appProxyLoadingProvider).doAsync<void>(waitForGate);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppSearchButton")), Qt::LeftButton);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppCloseSearch")), Qt::LeftButton);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_FALSE(menu->isVisible());
    // This time the action ends while the search hides both widgets. Closing the search must then
    // show the menu, so visibility has to follow the present busy state and not the one from when
    // the search opened.
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppSearchButton")), Qt::LeftButton);
    gate.trigger();
    runTask(std::move(running));
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppCloseSearch")), Qt::LeftButton);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(PerAppProxyPageTest, Screenshots) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    openPage(PerAppProxyMode::include);
    // Gives the pictures three kinds of row: telegram-desktop stays an automatic choice, gimp
    // starts as one and is switched off by two updates, and firefox is chosen by the user.
    runTask(
        dao().applyAutoSelection({QStringLiteral("telegram-desktop"), QStringLiteral("gimp")}, AppProxyMode::include));
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("gimp")));
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("gimp")));
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("firefox")));
    showPage();
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        applyTheme(mode);
        for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
            page->resize(size);
            shoot(*page, QStringLiteral("per-app-%1-%2").arg(nameOf(mode)).arg(size.width()));
        }
    }
    applyTheme(AppThemeMode::dark);
    page->resize(1280, 900);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("perAppSearchButton")), Qt::LeftButton);
    QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("perAppSearchField")), QStringLiteral("th"));
    shoot(*page, QStringLiteral("per-app-searching-dark-1280"));
    // The page was built on the container of the first open(), so it is dropped before openPage
    // opens again. With no apps the list is still the widget on show, which is what showPage waits
    // for.
    page.reset();
    openPage(PerAppProxyMode::exclude, {});
    showPage();
    page->resize(1280, 900);
    shoot(*page, QStringLiteral("per-app-empty-dark-1280"));
}

} // namespace
} // namespace zelno::test
