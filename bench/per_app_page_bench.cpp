// The per-app proxy page over 3,000 installed applications (a quarter of them in the list in force): opening it until
// every row is listed, then typing a search text one letter per frame and deleting it again. Reports the longest
// stall of the UI thread (5 ms watchdog) over the open and over the typing, the most processor time the UI thread
// spent between two ticks in each (a stall beyond it was a wait for a processor), and the median and longest time one
// keystroke takes to filter the list; neither stall may pass 50 ms.

#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_secret_store.h"
#include "features/per_app_proxy/data/app_proxy_data_providers.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/per_app_list_model.h"
#include "features/per_app_proxy/view/per_app_proxy_page.h"
#include "platform/secret_store.h"
#include "widget_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace zelno;

// Divisible by 4 and by 10, which gives exactly 750 listed packages and 300 system ones.
constexpr int kApps = 3000;
constexpr int kFrameMs = 16;
const QString kTyped = QStringLiteral("browser 12");

// Makes up the installed applications, so results don't depend on the machine. The coroutine
// awaits nothing, so the list is built within the call, on the calling thread.
class ManyApps final : public InstalledAppsSource {
public:
    QCoro::Task<std::vector<AppPackageInfo>> getApps(bool withSystemApps) override {
        std::vector<AppPackageInfo> apps;
        for (int i = 0; i < kApps; ++i) {
            // Every tenth application counts as a system one; without them 2,700 remain.
            if (!withSystemApps && i % 10 == 0)
                continue;
            // Two thirds are named Browser and the multiples of 3 Editor: 12 becomes "Editor 12",
            // 13 "Browser 13".
            apps.push_back({.packageName = QStringLiteral("org.example.app%1").arg(i),
                            .name = (i % 3 ? QStringLiteral("Browser %1") : QStringLiteral("Editor %1")).arg(i),
                            .iconName = QStringLiteral("application-x-executable"),
                            .system = i % 10 == 0});
        }
        co_return apps;
    }
};

// Measures one opening and one typing pass over a fresh data folder. The folder is declared first
// and the window after the container, so the page goes before the container it was given, and the
// folder goes last.
bench::PageRound runRound() {
    QTemporaryDir home;
    // Set before the container resolves the directories, so the round's data goes to the temporary
    // folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ProviderContainer container({
        environmentProvider.overrideWithValue(Environment::dev),
        secretStoreProvider.overrideWith(
            [](Ref&) -> std::shared_ptr<SecretStore> { return std::make_shared<test::FakeSecretStore>(); }),
        installedAppsSourceProvider.overrideWithValue(
            std::shared_ptr<InstalledAppsSource>(std::make_shared<ManyApps>())),
    });
    // These are awaited ahead of the page, which keeps their loading out of the opening's figures.
    bench::await(container.future(appDirectoriesProvider));
    bench::await(container.future(sharedPreferencesProvider));
    bench::await(container.future(translationsProvider));
    bench::await(container.notifier(Preferences::perAppProxyMode).update(PerAppProxyMode::include));
    const auto dao = container.read(appProxyDataSourceProvider);
    // Stores packages 0, 4, 8 up to 2996 under the include mode chosen above; the names must match
    // those ManyApps produces.
    for (int i = 0; i < kApps; i += 4)
        bench::await(dao->updatePkg(AppProxyMode::include, QStringLiteral("org.example.app%1").arg(i)));

    bench::PageRound round;
    QWidget window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    PerAppProxyPage* page = nullptr;
    {
        bench::StallWatchdog watchdog;
        // The page is built from within the event loop, so its construction falls between ticks of
        // the watchdog's timer and shows as a stall. The window owns the page.
        QTimer::singleShot(0, [&] {
            page = new PerAppProxyPage(container, true, &window);
            page->setGeometry(window.rect());
            page->show();
        });
        // Only the full 3,000 rows end this wait, so the page has to list the system applications
        // too.
        while (!page || page->model()->rowCount() != kApps)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // One more pass handles events still pending after the last rows arrived, before the
        // figures are read.
        QApplication::processEvents();
        round.openStallMs = watchdog.longestMs();
        round.openBusyMs = watchdog.longestBusyMs();
    }
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("perAppSearchField"));
    {
        // A new watchdog, so nothing from the opening counts towards the typing.
        bench::StallWatchdog watchdog;
        QTimer frames;
        int step = 0;
        // Ten characters make 20 steps: 0 to 9 insert one each, 10 to 19 delete one each.
        const int steps = int(kTyped.size()) * 2;
        QObject::connect(&frames, &QTimer::timeout, [&] {
            QElapsedTimer keystroke;
            keystroke.start();
            if (step < kTyped.size())
                field->insert(kTyped.mid(step, 1));
            else
                field->backspace();
            // Covers only the work done inside the insert or backspace call; anything deferred to
            // the event loop shows in the stall figures instead.
            round.stepMs.push_back(double(keystroke.nsecsElapsed()) / 1e6);
            ++step;
            // Stopping the timer is also what ends the loop below.
            if (step == steps)
                frames.stop();
        });
        frames.start(kFrameMs);
        while (frames.isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        round.workStallMs = watchdog.longestMs();
        round.workBusyMs = watchdog.longestBusyMs();
    }
    return round;
}

void BM_PerAppPageOpenAndSearch(benchmark::State& state) {
    bench::reportPageRounds(state, runRound,
                            {.openStall = "longest_open_stall_ms",
                             .workStall = "longest_typing_stall_ms",
                             .openBusy = "longest_open_busy_ms",
                             .workBusy = "longest_typing_busy_ms",
                             .medianStep = "median_keystroke_ms",
                             .longestStep = "longest_keystroke_ms"});
}
// Each repetition runs a single iteration.
BENCHMARK(BM_PerAppPageOpenAndSearch)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    zelno::bench::runThemedBenchmarks(argc, argv);
}
