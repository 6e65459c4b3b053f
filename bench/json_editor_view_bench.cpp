// The JSON editor's widgets over the details page's content of a 20,000-outbound profile, on a shown window: opening
// it (the value already decoded off the UI thread), unfolding everything, searching a key that every outbound has
// and jumping to the last match, and one edit with the change report, whose value the page has written as its content
// text on a pool thread. Reports the UI thread's longest stall in each step, seen by a 5 ms watchdog timer; each must
// stay under 50 ms. The edit goes the way a user's does: a value field opened on the row, typed into and left, then
// the report after the pause and the text when it is written. For the edit it also reports the most processor time the
// UI thread spent between two ticks, which tells its own work from waiting for a processor on a loaded machine.

#include "core/localization/translations.h"
#include "core/preferences/background_io.h"
#include "features/profile/model/profile_json.h"
#include "features/profile/view/json_editor.h"
#include "json_editor_content.h"
#include "widget_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace zelno;
using nlohmann::ordered_json;

// Long enough for the scroll to a match (150 ms, then 200 ms) and the frames after a step.
constexpr int kSettleMs = 500;
// Beyond the editor's 500 ms pause before it reports an edit, and the writing of the text after it.
constexpr int kReportSettleMs = 2500;
// Only catches a text that never comes.
constexpr int kTextDeadlineMs = 30000;

// What the details page does with a change report: the value is copied and written as text on a pool thread.
void writeContent(JsonEditorModel::EditedValue changed, QString& reported) {
    std::function<QString()> write = [changed] { return profileContentText(changed.copy()); };
    [](QString& reported, QCoro::Task<QString> writing) -> QCoro::Task<> {
        reported = co_await std::move(writing);
    }(reported, onIoThread(std::move(write)));
}

// Opens the value field of the middle outbound's port, types a new port and leaves the field with Return.
void editPort(JsonEditor& editor) {
    const JsonPath port = {"config", "outbounds", std::size_t(bench::kOutbounds / 2), "server_port"};
    QListView* tree = editor.tree();
    const QModelIndex index = tree->model()->index(editor.model().rowOf(port).value(), 0);
    tree->scrollTo(index);
    tree->setCurrentIndex(index);
    QKeyEvent open(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(tree, &open);
    auto* field = tree->findChild<QLineEdit*>(QStringLiteral("jsonValueField"));
    field->setText(QStringLiteral("8443"));
    QKeyEvent leave(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &leave);
}

// The edit's longest stall and the UI thread's most processor time between two ticks, until the text is written.
std::pair<qint64, double> editStall(JsonEditor& editor) {
    bench::StallWatchdog watchdog;
    QTimer::singleShot(0, [&editor] { editPort(editor); });
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < kReportSettleMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return {watchdog.longestMs(), watchdog.longestBusyMs()};
}

void BM_JsonEditorStalls(benchmark::State& state) {
    const auto translations = std::make_shared<const Translations>();
    const ordered_json decoded = parseProfileJson(bench::content());
    qint64 open = 0;
    qint64 expand = 0;
    qint64 search = 0;
    qint64 edit = 0;
    double editBusy = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 900);
        window.show();
        QApplication::processEvents();
        auto value = std::make_shared<ordered_json>(decoded);
        QString reported;
        std::unique_ptr<JsonEditor> editor;
        open = std::max(open, bench::stallOf(
                                  [&] {
                                      editor = std::make_unique<JsonEditor>(
                                          std::move(*value),
                                          [&reported](JsonEditorModel::EditedValue changed) {
                                              writeContent(std::move(changed), reported);
                                          },
                                          JsonEditorModel::Options{.expandedObjects = {{"outbounds"}, {"endpoints"}}},
                                          [](QString) {}, &window);
                                      editor->setTranslations(translations);
                                      editor->setGeometry(window.rect());
                                      editor->show();
                                  },
                                  kSettleMs));
        expand = std::max(expand, bench::stallOf([&] { editor->model().expandAll(); }, kSettleMs));
        search = std::max(search, bench::stallOf(
                                      [&] {
                                          editor->model().search(QStringLiteral("server_name"));
                                          editor->model().searchPrevious();
                                      },
                                      kSettleMs));
        const auto [editStallMs, editBusyMs] = editStall(*editor);
        edit = std::max(edit, editStallMs);
        editBusy = std::max(editBusy, editBusyMs);
        QElapsedTimer waited;
        waited.start();
        while (!reported.contains(QStringLiteral("8443")) && waited.elapsed() < kTextDeadlineMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        if (!reported.contains(QStringLiteral("8443")))
            state.SkipWithError("the edit was not reported");
        benchmark::DoNotOptimize(reported);
    }
    state.counters["open_stall_ms"] = double(open);
    state.counters["expand_all_stall_ms"] = double(expand);
    state.counters["search_stall_ms"] = double(search);
    state.counters["edit_report_stall_ms"] = double(edit);
    state.counters["edit_report_busy_ms"] = editBusy;
}
BENCHMARK(BM_JsonEditorStalls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    zelno::bench::runBenchmarks<QApplication>(argc, argv);
}
