#include "core_service_fixture.h"

#include <QDir>
#include <QFile>

namespace zelno::test {
namespace {

// The names of this process's threads, as the system lists them.
QStringList threadNames() {
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const auto& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

using CoreCallThreadsTest = CoreServiceFixture;

// gRPC's callback interface runs threads of its own that wake every second while any call or stream is open, in the
// app and in the core it serves alike. Calls, streams and their ends, on both sides, start none of them.
TEST_F(CoreCallThreadsTest, CallsAndStreamsStartNoThreadsOfGrpcsCallbackQueue) {
    startCoreServer();
    makeService();
    setUpService();
    int groupLists = 0;
    int shownGroups = 0;
    auto active = service->watchActiveGroups().listen([&](const auto&) { ++groupLists; });
    auto shown = service->watchGroup().listen([&](const auto&) { ++shownGroups; });
    auto stats = service->watchStats().listen([](const qcore::SystemInfo&) {});
    script("GetLANIP", [](qstandin::Outcome& outcome) { outcome.mutable_lan_ip()->set_ip("192.168.1.20"); });
    ASSERT_TRUE(runTask(service->getLANIP()));
    ASSERT_TRUE(waitUntil([&] { return groupLists >= 2 && shownGroups >= 1; }));
    shown.cancel();

    EXPECT_FALSE(threadNames().contains(QStringLiteral("nexting_thread"))) << threadNames().join(u' ').toStdString();
}

} // namespace
} // namespace zelno::test
