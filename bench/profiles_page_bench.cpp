// The profiles list with 2,000 subscriptions, as the profiles page shows it: opening it and scrolling it end to end
// in wheel-sized steps, one per frame. Reports the longest stall of the UI thread, seen by a 5 ms watchdog timer, over
// the open and the whole scroll; the list must stay under 50 ms.

#include "bench_support.h"
#include "core/localization/translations.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profiles_list_model.h"
#include "features/profile/view/profile_tile_delegate.h"
#include "features/profile/view/profiles_list.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace zelno;

constexpr int kProfiles = 2000;
constexpr int kWheelStep = 120;
constexpr int kFrameMs = 16;

// Subscriptions with traffic and expiry, names of varied length (some wrap to two lines); the first is active.
std::vector<ProfileEntity> subscriptions() {
    std::vector<ProfileEntity> profiles;
    profiles.reserve(kProfiles);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kProfiles; ++i) {
        const qint64 total = qint64(50 + i % 200) * 1024 * 1024 * 1024;
        RemoteProfileEntity profile{
            .id = QStringLiteral("id-%1").arg(i),
            .active = i == 0,
            .name = i % 7 == 0 ? QStringLiteral("Subscription %1 with a long name that wraps onto a second line").arg(i)
                               : QStringLiteral("Subscription %1").arg(i),
            .url = QStringLiteral("https://sub%1.example.com/link?token=abc").arg(i),
            .lastUpdate = now,
            .subInfo = SubscriptionInfo{.upload = total / 10 * (i % 5),
                                        .download = total / 20 * (i % 9),
                                        .total = total,
                                        .expire = now.addDays(1 + i % 400)},
        };
        profiles.emplace_back(std::move(profile));
    }
    return profiles;
}

void BM_ProfilesListOpenAndScroll(benchmark::State& state) {
    const auto translations = std::make_shared<const Translations>();
    const std::vector<ProfileEntity> profiles = subscriptions();
    qint64 longestStall = 0;
    int steps = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 900);
        window.show();
        QApplication::processEvents();
        bench::StallWatchdog watchdog;
        bool done = false;
        QListView* view = nullptr;
        QTimer frames;
        // Open: the model gets the list and the page shows, in one turn of the loop, as when the page is opened.
        QTimer::singleShot(0, [&] {
            auto* model = new ProfilesListModel(&window);
            auto* delegate = new ProfileTileDelegate(&window);
            model->setTranslations(translations);
            delegate->setTranslations(translations);
            view = new QListView(&window);
            ProfilesList::configureView(view, model, delegate);
            view->setGeometry(window.rect());
            model->setProfiles(profiles);
            view->show();
            frames.start(kFrameMs);
        });
        QObject::connect(&frames, &QTimer::timeout, [&] {
            QScrollBar* bar = view->verticalScrollBar();
            if (bar->value() >= bar->maximum() && bar->maximum() > 0) {
                frames.stop();
                done = true;
                return;
            }
            bar->setValue(bar->value() + kWheelStep);
            ++steps;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longestStall = std::max(longestStall, watchdog.longestMs());
    }
    state.counters["longest_ui_stall_ms"] = double(longestStall);
    state.counters["scroll_steps"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_ProfilesListOpenAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}
