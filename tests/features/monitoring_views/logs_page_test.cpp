/*
 * Tests the logs page against scripted state instead of a running core. The page fixture overrides
 * the providers for the logs, the log folder and the URL launcher, then builds and shows the page
 * on the shared container. Tests either push state through the scripted notifier and check the
 * widgets, or operate widgets and check the container's state or the launcher's record. Where
 * placement matters, a grab of the list is scanned for coloured pixels.
 */
#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "fakes/fake_url_launcher.h"
#include "features/log/data/log_path_resolver.h"
#include "features/log/model/log_list_model.h"
#include "features/log/notifier/logs_overview_notifier.h"
#include "features/log/view/log_list_view.h"
#include "features/log/view/log_row_delegate.h"
#include "features/log/view/logs_page.h"
#include "monitoring_view_fixture.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <climits>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

// 1714557600 is 2024-05-01 10:00:00 UTC, so `second` 9 becomes 10:00:09. The extra 250
// microseconds must show up in the time text as .000250.
LogEntity entry(LogLevel level, const QString& message, int second) {
    return LogEntity{.level = level,
                     .time = UtcMicros(std::chrono::seconds(1714557600 + second) + std::chrono::microseconds(250)),
                     .message = message};
}

// Newest first, as the viewer's state holds them.
QList<LogEntity> sampleLogs() {
    // The word "dial" occurs only in the entries of seconds 9 and 5, so a text filter on it leaves
    // those two at most.
    return {
        entry(LogLevel::error, "+0000 2024-05-01 ERROR outbound/vless[node-7]: dial tcp 10.0.0.7:443: i/o timeout", 9),
        entry(LogLevel::warn, "+0000 2024-05-01 WARN dns: exchange failed for example.org: context deadline exceeded",
              8),
        entry(LogLevel::info, "+0000 2024-05-01 INFO inbound/mixed[mixed-in]: inbound connection to github.com:443", 7),
        entry(LogLevel::debug, "+0000 2024-05-01 DEBUG router: match[0] => proxy", 6),
        entry(LogLevel::warn, "+0000 2024-05-01 WARN outbound/trojan[node-2]: dial tcp: connection refused", 5),
        entry(LogLevel::info, "+0000 2024-05-01 INFO started", 4),
        entry(LogLevel::trace, "+0000 2024-05-01 TRACE clash-api: listening on 127.0.0.1:16756", 3)};
}

// The viewer's state as the test sets it, without a core behind it.
class ScriptedLogs final : public LogsOverviewNotifier {
public:
    explicit ScriptedLogs(LogsOverviewState initial)
        : m_initial(std::move(initial)) {}
    // Only the starting state is replaced. Pause, level and text filter still run the base class's
    // code, so tests can use the page's controls and read the resulting state.
    LogsOverviewState build(Ref&) override { return m_initial; }
    void show(LogsOverviewState next) { setState(std::move(next)); }

private:
    LogsOverviewState m_initial;
};

class LogsPageTest : public MonitoringViewFixture {
protected:
    // The order matters: open() puts the overrides in place, prepareView() then reads the texts
    // from the container, and only after that is the page built. The lambda keeps its own copy of
    // `state`, so the notifier may be created after the argument is gone.
    void openPage(LogsOverviewState state) {
        open({logsOverviewNotifierProvider.overrideWith([state] { return std::make_unique<ScriptedLogs>(state); }),
              logPathResolverProvider.overrideWithValue(LogPathResolver{home.path()}),
              urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher))});
        prepareView();
        page = std::make_unique<LogsPage>(*container, false);
        present(*page);
    }
    // The page was built on a reference to the container, so it goes before the base fixture tears
    // down. The layout direction belongs to the whole application and is restored here so that it
    // holds even when a right-to-left test stops at a failed assertion.
    void TearDown() override {
        page.reset();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        MonitoringViewFixture::TearDown();
    }
    static LogsOverviewState showing(QList<LogEntity> logs) {
        return LogsOverviewState{.logs = AsyncValue<QList<LogEntity>>::data(std::move(logs)),
                                 .paused = false,
                                 .filter = {},
                                 .levelFilter = {}};
    }
    template <typename W> W* find(const char* name) { return page->findChild<W*>(QString::fromLatin1(name)); }

    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<LogsPage> page;
};

TEST_F(LogsPageTest, TheNewestEntryIsTheLastRowWithItsLevelTimeAndShortMessage) {
    openPage(showing(sampleLogs()));
    const LogListModel* model = page->model();
    ASSERT_EQ(model->rowCount(), 7);
    // The state lists the newest first and the model turns that round: of seven entries, the error
    // of second 9 sits at row 6 and the trace of second 3 at row 0.
    const QModelIndex newest = model->index(6);
    EXPECT_EQ(newest.data(LogListModel::LevelNameRole).toString(), QStringLiteral("ERROR"));
    EXPECT_EQ(newest.data(LogListModel::TimeRole).toString(), QStringLiteral("2024-05-01 10:00:09.000250Z"));
    EXPECT_EQ(newest.data().toString(),
              QStringLiteral("ERROR outbound/vless[node-7]: dial tcp 10.0.0.7:443: i/o timeout"));
    EXPECT_EQ(model->index(0).data(LogListModel::LevelNameRole).toString(), QStringLiteral("TRACE"));
    EXPECT_TRUE(page->list()->isAtBottom());
}

TEST_F(LogsPageTest, AFailureShowsItsShortPresentation) {
    openPage(
        LogsOverviewState{.logs = AsyncValue<QList<LogEntity>>::error(makeErrorPtr(LogFailure{LogUnexpectedFailure{}})),
                          .paused = false,
                          .filter = {},
                          .levelFilter = {}});
    EXPECT_TRUE(find<QLabel>("logsMessage")->isVisible());
    EXPECT_EQ(find<QLabel>("logsMessage")->text(), QStringLiteral("Unexpected error"));
}

TEST_F(LogsPageTest, AnEmptyListShowsTheEmptyStateTextAndLinesReplaceIt) {
    openPage(showing({}));
    EXPECT_TRUE(find<QLabel>("logsMessage")->isVisible());
    EXPECT_EQ(find<QLabel>("logsMessage")->text(), QStringLiteral("Empty"));
    EXPECT_FALSE(page->list()->isVisible());

    // The cast holds because openPage() made the provider create a ScriptedLogs. The checks follow
    // without a wait, so the page has to swap label and list while show() runs.
    static_cast<ScriptedLogs&>(container->notifier(logsOverviewNotifierProvider)).show(showing(sampleLogs()));
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_FALSE(find<QLabel>("logsMessage")->isVisible());
}

TEST_F(LogsPageTest, PauseTurnsIntoResumeAndTheFiltersReachTheNotifier) {
    openPage(showing(sampleLogs()));
    auto* pause = find<QToolButton>("pauseLogs");
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Pause"));
    // The tooltip names what the next click will do, so it reads Resume while the state is paused.
    pause->click();
    EXPECT_TRUE(container->read(logsOverviewNotifierProvider).paused);
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Resume"));
    pause->click();
    EXPECT_FALSE(container->read(logsOverviewNotifierProvider).paused);
    EXPECT_EQ(find<QToolButton>("clearLogs")->toolTip(), QStringLiteral("Clear"));

    auto* level = find<QComboBox>("logLevel");
    QStringList entries;
    for (int row = 0; row < level->count(); ++row)
        entries << level->itemText(row);
    EXPECT_EQ(entries, (QStringList{"All", "trace", "debug", "info", "warn"}));
    level->setCurrentIndex(4);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand. Row 4 is "warn", as "All" takes row 0.
    emit level->activated(4);
    EXPECT_EQ(container->read(logsOverviewNotifierProvider).levelFilter, LogLevel::warn);

    auto* filter = find<QLineEdit>("logFilter");
    EXPECT_EQ(filter->placeholderText(), QStringLiteral("Filter"));
    QTest::keyClicks(filter, QStringLiteral("dial"));
    // Polled, since the typed text may reach the notifier later than the key events.
    ASSERT_TRUE(waitUntil([&] { return container->read(logsOverviewNotifierProvider).filter == "dial"; }));
}

TEST_F(LogsPageTest, BothShareEntriesOpenTheFolderOfTheLogFiles) {
    openPage(showing(sampleLogs()));
    const QList<QAction*> entries = find<QToolButton>("shareLogs")->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Share core logs"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Share app logs"));
    entries[0]->trigger();
    entries[1]->trigger();
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl::fromLocalFile(home.path()), QUrl::fromLocalFile(home.path())}));
}

TEST(LogRowDelegateTest, LevelColours) {
    // QColor::rgb() reports full alpha whatever the colour's own, hence the leading FF in each
    // value. Fatal and panic share one red, which differs from that of error.
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::trace).rgb(), 0xFF40C4FFu);
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::debug).rgb(), 0xFF9E9E9Eu);
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::info).rgb(), 0xFF8BC34Au);
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::warn).rgb(), 0xFFFF9800u);
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::error).rgb(), 0xFFFF5252u);
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::fatal).rgb(), 0xFFF44336u);
    EXPECT_EQ(LogRowDelegate::levelColor(LogLevel::panic).rgb(), 0xFFF44336u);
}

// Columns of the first row's header line that hold a pixel of the level's red, and of the time's grey.
struct HeaderInk {
    // Reversed extremes, so the first matching pixel replaces both ends. A right edge still at -1
    // means that no such pixel was found.
    int levelLeft = INT_MAX, levelRight = -1, timeLeft = INT_MAX, timeRight = -1;
};

HeaderInk headerInk(LogListView& list) {
    const QRect row = list.visualRect(list.model()->index(0, 0));
    const QImage shot = list.viewport()->grab().toImage();
    const int background = list.palette().color(QPalette::Base).lightness();
    HeaderInk ink;
    // Covers 18 pixel lines, 8 to 25 below the row's top, to stay within the header line.
    for (int y = row.top() + 8; y < row.top() + 26; ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // For the error colour FF5252, red 255 exceeds green 82 by 173. Blended edge pixels
            // count too while the difference stays above 80.
            if (pixel.red() > pixel.green() + 80) {
                ink.levelLeft = std::min(ink.levelLeft, x);
                ink.levelRight = std::max(ink.levelRight, x);
            } else if (std::abs(pixel.red() - pixel.green()) < 16 && std::abs(pixel.green() - pixel.blue()) < 16 &&
                       std::abs(pixel.lightness() - background) > 60) {
                // Grey alone is not enough: without the lightness distance of more than 60, a
                // neutral background would itself count as time.
                ink.timeLeft = std::min(ink.timeLeft, x);
                ink.timeRight = std::max(ink.timeRight, x);
            }
        }
    }
    return ink;
}

// The level word stands at the row's start and the time at its end, in either direction, never one over the other.
TEST_F(LogsPageTest, TheLevelAndTheTimeStandAtOppositeEndsOfTheRowInBothDirections) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right-to-left" : "left-to-right");
        QApplication::setLayoutDirection(direction);
        openPage(showing({entry(LogLevel::error, "+0000 2024-05-01 ERROR dial tcp 10.0.0.7:443: i/o timeout", 9)}));
        const HeaderInk ink = headerInk(*page->list());
        const int middle = page->list()->viewport()->width() / 2;
        // Needed before the comparisons: with nothing found, levelRight stays -1 and timeLeft
        // INT_MAX, and the left-to-right checks would pass on an empty picture.
        ASSERT_GE(ink.levelRight, 0);
        ASSERT_GE(ink.timeRight, 0);
        if (direction == Qt::RightToLeft) {
            EXPECT_GT(ink.levelLeft, middle);
            EXPECT_LT(ink.timeRight, middle);
        } else {
            EXPECT_LT(ink.levelRight, middle);
            EXPECT_GT(ink.timeLeft, middle);
        }
        // Otherwise the old page would still be alive while the next openPage() runs open().
        page.reset();
    }
}

TEST_F(LogsPageTest, Screenshots) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    // The scripted notifier hands its list on unfiltered, so the filtering is done here and both
    // filter fields are set to match it.
    LogsOverviewState filtered = showing(filterLogs(sampleLogs(), QStringLiteral("dial"), LogLevel::warn));
    filtered.filter = QStringLiteral("dial");
    filtered.levelFilter = LogLevel::warn;
    openPage(filtered);
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        applyTheme(mode);
        for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
            page->resize(size);
            shoot(*page, QStringLiteral("logs-filtered-%1-%2").arg(nameOf(mode)).arg(size.width()));
        }
    }
    page.reset();
    // openPage() applies the dark theme again, so the light theme left by the loop does not reach
    // the shots named dark.
    openPage(showing(sampleLogs()));
    page->resize(1280, 900);
    shoot(*page, QStringLiteral("logs-dark-1280"));
    page.reset();
    openPage(showing({}));
    page->resize(1280, 900);
    shoot(*page, QStringLiteral("logs-empty-dark-1280"));
}

} // namespace
} // namespace zelno::test
