// The JSON editor's widgets over the details page's content of a 20,000-outbound profile, on a shown window: opening
// it (the value already decoded off the UI thread), unfolding everything, searching a key that every outbound has
// and jumping to the last match, one edit with the change report, whose value the page has written as its content
// text on a pool thread, and one change typed into the text view with its read and report. Reports the UI thread's
// longest stall in each step, seen by a 5 ms watchdog timer; each must stay under 50 ms. The edit goes the way a
// user's does: a value field opened on the row, typed into and left, then the report after the pause and the text
// when it is written. Each step also reports the most processor time the UI thread spent between two ticks, which
// tells its own work from waiting for a processor on a loaded machine.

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
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace zelno;
using nlohmann::ordered_json;

// Long enough for the scroll to a match (150 ms, then 200 ms) and the frames after a step.
constexpr int kSettleMs = 500;
// Beyond the editor's 500 ms pause before it reports an edit, and the writing of the text after it.
constexpr int kReportSettleMs = 2500;
// Ends before the editor's 500 ms pause after typing.
constexpr int kTypingSettleMs = 300;
// Only catches a text that never comes.
constexpr int kTextDeadlineMs = 30000;

// What the details page does with a change report: the value is copied and written as text on a pool thread. The
// text is kept in a shared string, since a write may end after the repetition that started it.
void writeContent(JsonEditorModel::EditedValue changed, std::shared_ptr<QString> reported) {
    std::function<QString()> write = [changed] { return profileContentText(changed.copy()); };
    [](std::shared_ptr<QString> reported, QCoro::Task<QString> writing) -> QCoro::Task<> {
        *reported = co_await std::move(writing);
    }(std::move(reported), onIoThread(std::move(write)));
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

// Replaces a port in the middle of the text view's text, as typing it would.
void typePort(JsonEditor& editor) {
    QTextDocument* document = editor.textView()->document();
    const int middle = document->findBlockByNumber(document->blockCount() / 2).position();
    QTextCursor port = document->find(QStringLiteral(": 443"), middle);
    editor.textView()->setTextCursor(port);
    editor.textView()->insertPlainText(QStringLiteral(": 9443"));
}

// Waits until the written content text holds `text`; false when it never comes.
bool waitForContent(const QString& reported, const QString& text) {
    QElapsedTimer waited;
    waited.start();
    while (!reported.contains(text) && waited.elapsed() < kTextDeadlineMs)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return reported.contains(text);
}

// The longest of each step's figures over the repetitions.
struct Longest {
    bench::StepStall open;
    bench::StepStall expand;
    bench::StepStall search;
    bench::StepStall edit;
    bench::StepStall typing;
    bench::StepStall read;

    static void keep(bench::StepStall& longest, bench::StepStall step) {
        longest.longestMs = std::max(longest.longestMs, step.longestMs);
        longest.longestBusyMs = std::max(longest.longestBusyMs, step.longestBusyMs);
    }
};

void report(benchmark::State& state, const char* name, const bench::StepStall& step) {
    state.counters[std::string(name) + "_stall_ms"] = double(step.longestMs);
    state.counters[std::string(name) + "_busy_ms"] = step.longestBusyMs;
}

void BM_JsonEditorStalls(benchmark::State& state) {
    const auto translations = std::make_shared<const Translations>();
    const ordered_json decoded = parseProfileJson(bench::content());
    Longest longest;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 900);
        window.show();
        QApplication::processEvents();
        auto value = std::make_shared<ordered_json>(decoded);
        const auto reported = std::make_shared<QString>();
        std::unique_ptr<JsonEditor> editor;
        Longest::keep(longest.open,
                      bench::stallAndBusyOf(
                          [&] {
                              editor = std::make_unique<JsonEditor>(
                                  std::move(*value),
                                  [reported](JsonEditorModel::EditedValue changed) {
                                      writeContent(std::move(changed), reported);
                                  },
                                  JsonEditorModel::Options{.expandedObjects = {{"outbounds"}, {"endpoints"}}},
                                  [](QString) {}, &window);
                              editor->setTranslations(translations);
                              editor->setGeometry(window.rect());
                              editor->show();
                          },
                          kSettleMs));
        Longest::keep(longest.expand, bench::stallAndBusyOf([&] { editor->model().expandAll(); }, kSettleMs));
        Longest::keep(longest.search, bench::stallAndBusyOf(
                                          [&] {
                                              editor->model().search(QStringLiteral("server_name"));
                                              editor->model().searchPrevious();
                                          },
                                          kSettleMs));
        Longest::keep(longest.edit, bench::stallAndBusyOf([&] { editPort(*editor); }, kReportSettleMs));
        if (!waitForContent(*reported, QStringLiteral("8443")))
            state.SkipWithError("the edit was not reported");
        // Showing the text of 20,000 outbounds is not measured here.
        editor->viewButton()->menu()->actions().at(1)->trigger();
        QApplication::processEvents();
        // The typing ends before the pause after it; the read and the report come in the next step.
        Longest::keep(longest.typing, bench::stallAndBusyOf([&] { typePort(*editor); }, kTypingSettleMs));
        Longest::keep(longest.read, bench::stallAndBusyOf([] {}, kReportSettleMs));
        if (!waitForContent(*reported, QStringLiteral("9443")))
            state.SkipWithError("the text view's change was not reported");
        benchmark::DoNotOptimize(*reported);
    }
    report(state, "open", longest.open);
    report(state, "expand_all", longest.expand);
    report(state, "search", longest.search);
    report(state, "edit_report", longest.edit);
    report(state, "text_typing", longest.typing);
    report(state, "text_read", longest.read);
}
BENCHMARK(BM_JsonEditorStalls)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char** argv) {
    zelno::bench::runBenchmarks<QApplication>(argc, argv);
}
