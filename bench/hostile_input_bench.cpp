// Hostile subscriptions and profiles, end to end, with the core as a process of its own as a user's machine may run
// it: how far each gets, the peak resident memory of the app's side and of the core (and of its engine, when a
// profile gets as far as starting one), and how long until it ends. Subscriptions (from a server process of its own):
// 15 MB of share links gzip-compressed, 15 MB of share links, 100,000 lines, and 5,000 share links (the most a
// profile may hold, which a provider may send as well, stored and then connected). Profiles added as text and then
// connected: 100,000 outbounds (about 13 MB), 20,000 outbounds each the detour of the next, one outbound whose server
// name is 10 MB; each within the app's 16 MiB, 240 outbounds whose server names are 60 KB each, a selector of
// 1,000,000 names, a 15.7 MB JSON of 5,000 outbounds (the most a profile may hold) and one of 124,000; and a 32.7 MB
// JSON, past it. A profile is taken as a paste is: as a link first, else as content. Each run is a fresh process of
// this binary, so that no earlier run's heap counts; the core runs the real engine when v2ray is installed. Counters:
// "app_peak_mib", "core_peak_mib", "engine_peak_mib", "ended" (1 once the add, or the connect that follows a stored
// profile, has answered within the limit) and "stored"; the label says how it ended.
// `build/release/bin/hostile_input_bench --benchmark_repetitions=5`.

#include "bench_app.h"
#include "bench_support.h"
#include "core/app_info/app_info.h"
#include "core/app_info/environment.h"
#include "core/directories/app_directories.h"
#include "core/links/link_parser.h"
#include "core/links/safe_decode_base64.h"
#include "core/logger/log_root.h"
#include "core/preferences/shared_preferences.h"
#include "core_server.h"
#include "fakes/fake_secret_store.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/profile/data/profile_data_providers.h"
#include "platform/secret_store.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/quorvel_core_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <expected>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/prctl.h>

namespace {

using namespace zelno;
using namespace std::chrono_literals;

using bench::await;
using bench::peakMemoryMiB;
using bench::resetPeakMemory;

// Past this an add or a connect counts as never ending.
constexpr auto kLimit = 120s;

// "VmHWM" of another process of this user, in MiB; 0 once it has gone.
double peakOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}

void resetPeakOf(qint64 pid) {
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The first child of `pid` (the engine of a core), or 0: any of its threads may have started it.
qint64 childOf(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly)) {
            if (const qint64 child = children.readAll().trimmed().split(' ').constFirst().toLongLong(); child > 0)
                return child;
        }
    }
    return 0;
}

// A process of its own beside this one, ended with it.
class Helper final {
public:
    Helper(const QString& program, const QStringList& arguments) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A measuring process that dies takes the helper with it, instead of leaving a core that holds the
        // benchmark's error output open.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start(QCoreApplication::applicationDirPath() + u'/' + program, arguments);
        m_process.waitForReadyRead(60000);
        m_firstLine = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~Helper() {
        m_process.closeWriteChannel();
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    const QString& firstLine() const { return m_firstLine; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_firstLine;
};

// The app's profile and connection providers over a fresh data folder and the core at `port`.
class App final {
public:
    explicit App(int port) {
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        LogRoot::install(nullptr, LoggerLevel::Off);
        m_container = bench::startedAppContainer(port);
        profiles = await(m_container->future(profileRepositoryProvider));
        connection = m_container->read(connectionRepositoryProvider);
    }

    std::shared_ptr<ProfileRepository> profiles;
    std::shared_ptr<ConnectionRepository> connection;

private:
    QTemporaryDir m_home;
    std::unique_ptr<ProviderContainer> m_container;
};

// `count` socks outbounds of about 130 bytes each; each the detour of the one before when `chained`.
QString outbounds(int count, bool chained) {
    QByteArray json = R"({"outbounds":[)";
    json.reserve(qsizetype(count) * 140);
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i);
        json += i ? "," : "";
        json += R"({"type":"socks","tag":"Node )" + number + R"(","server":"node-)" + number +
                R"(.example.net","server_port":1080,"version":"5","username":"user-)" + number + R"("})";
        if (chained && i + 1 < count)
            json.insert(json.size() - 1, R"(,"detour":"Node )" + QByteArray::number(i + 1) + '"');
    }
    return QString::fromLatin1(json + "]}");
}

QString serverNameOf(qsizetype bytes) {
    return QStringLiteral(R"({"outbounds":[{"type":"socks","tag":"Long","server":")") + QString(bytes, u'h') +
           QStringLiteral(R"(","server_port":1080}]})");
}

// `count` socks outbounds whose server names are `bytes` long each, within the bound of one text.
QString longServerNames(int count, qsizetype bytes) {
    QByteArray json = R"({"outbounds":[)";
    json.reserve(qsizetype(count) * (bytes + 80));
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i);
        json += i ? "," : "";
        json += R"({"type":"socks","tag":"Node )" + number + R"(","server":")" + number +
                QByteArray(bytes - number.size(), 'h') + R"(","server_port":1080})";
    }
    return QString::fromLatin1(json + "]}");
}

// One socks outbound beside a selector naming it `names` times over, under names of its own.
QString selectorOf(int names) {
    QByteArray json = R"({"outbounds":[{"type":"selector","tag":"Select","outbounds":[)";
    json.reserve(qsizetype(names) * 16);
    for (int i = 0; i < names; ++i)
        json += (i ? R"(,"Node )" : R"("Node )") + QByteArray::number(i) + '"';
    return QString::fromLatin1(
        json + R"(]},{"type":"socks","tag":"Node 0","server":"node.example.net","server_port":1080}]})");
}

// `count` socks outbounds of `bytes` each, padded with a password.
QString paddedOutbounds(int count, qsizetype bytes) {
    QByteArray json = R"({"outbounds":[)";
    json.reserve(qsizetype(count) * (bytes + 1));
    for (int i = 0; i < count; ++i) {
        const QByteArray head = (i ? "," : "") + QByteArray(R"({"type":"socks","tag":"Node )") + QByteArray::number(i) +
                                R"(","server":"node.example.net","server_port":1080,)" +
                                R"("version":"5","username":"user","password":")";
        json += head + QByteArray(std::max<qsizetype>(1, bytes - head.size() - 2), 'p') + R"("})";
    }
    return QString::fromLatin1(json + "]}");
}

struct Outcome {
    bool ended = false;
    bool stored = false;
    QString text;
};

QCoro::Task<Outcome> addAndConnect(App& app, QString subscription, QString profile) {
    // Not one conditional over two awaits: g++ 12 destroys the awaited result of such an expression before it is
    // read, so a refusal's text was read after it was freed.
    std::expected<std::optional<UnusableServers>, ProfileFailure> added;
    if (subscription.isEmpty()) {
        // As a paste is taken: a link first, else content.
        if (LinkParser::parse(profile))
            co_return Outcome{true, false, QStringLiteral("taken for a link")};
        added = co_await app.profiles->addLocal(safeDecodeBase64(profile));
    } else {
        added = co_await app.profiles->upsertRemote(std::move(subscription));
    }
    if (!added)
        co_return Outcome{true, false, QStringLiteral("add refused: ") + textOf(added.error())};
    const auto active = co_await firstOf(app.profiles->watchActive());
    if (!active)
        co_return Outcome{true, true, QStringLiteral("stored, none active")};
    const auto connected = co_await app.connection->connect(*active, false);
    if (!connected)
        co_return Outcome{true, true, QStringLiteral("connect refused: ") + textOf(connected.error())};
    co_return Outcome{true, true, QStringLiteral("connected")};
}

constexpr char kCaseFlag[] = "--hostile-case";

// In a fresh process: one case, then "<app MiB> <core MiB> <engine MiB> <ms> <ended> <stored> <how it ended>".
int measureCase(const QString& name) {
    Helper core(QStringLiteral("quorvel-core-standalone"),
                {QStringLiteral("127.0.0.1:") + QString::number(corelib::CoreServer::freeLoopbackPort())});
    const int port = core.firstLine().section(u':', -1).toInt();
    if (port <= 0)
        return 1;
    App app(port);
    std::optional<Helper> server;
    QString subscription;
    QString profile;
    // What subscription_server serves for each subscription case: its kind and size.
    static const QHash<QString, QStringList> served{
        {QStringLiteral("gzip15MB"), {QStringLiteral("gzip"), QStringLiteral("15000000")}},
        {QStringLiteral("lines15MB"), {QStringLiteral("linebytes"), QStringLiteral("15000000")}},
        {QStringLiteral("lines100000"), {QStringLiteral("links"), QStringLiteral("100000")}},
        {QStringLiteral("links5000"), {QStringLiteral("links"), QStringLiteral("5000")}},
    };
    if (served.contains(name)) {
        server.emplace(QStringLiteral("subscription_server"), served.value(name));
        subscription = QStringLiteral("http://127.0.0.1:") + server->firstLine() + QStringLiteral("/sub");
    } else if (name == u"outbounds100000") {
        profile = outbounds(100000, false);
    } else if (name == u"detourChain20000") {
        profile = outbounds(20000, true);
    } else if (name == u"serverName10MB") {
        profile = serverNameOf(10 * 1000 * 1000);
    } else if (name == u"serverNames240x60KB") {
        profile = longServerNames(240, 60 * 1000);
    } else if (name == u"selector1000000Names") {
        profile = selectorOf(1000 * 1000);
    } else if (name == u"json15_7MB5000Outbounds") {
        profile = paddedOutbounds(5000, 15'700'000 / 5000);
    } else if (name == u"json15_7MB124000Outbounds") {
        profile = outbounds(124'000, false);
    } else if (name == u"json32_7MB") {
        profile = outbounds(258'000, false);
    } else {
        return 1;
    }
    // What making the input took goes back to the system before the peak starts again.
    malloc_trim(0);
    resetPeakMemory();
    resetPeakOf(core.pid());
    QElapsedTimer clock;
    clock.start();
    std::optional<Outcome> outcome;
    [](QCoro::Task<Outcome> task, std::optional<Outcome>& out) -> QCoro::Task<> {
        out = co_await std::move(task);
    }(addAndConnect(app, subscription, std::move(profile)), outcome);
    QTimer poll;
    poll.start(100);
    while (!outcome && clock.elapsed() < std::chrono::milliseconds(kLimit).count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 elapsed = clock.elapsed();
    const double engine = peakOf(childOf(core.pid()));
    const Outcome result = outcome.value_or(Outcome{false, false, QStringLiteral("no end within the limit")});
    std::printf("%f %f %f %lld %d %d %s\n", peakMemoryMiB(), peakOf(core.pid()), engine,
                static_cast<long long>(elapsed), result.ended ? 1 : 0, result.stored ? 1 : 0,
                result.text.simplified().left(300).toUtf8().constData());
    // The figures are out before the teardown, whatever it does.
    std::fflush(stdout);
    if (outcome && result.text == u"connected")
        await(app.connection->disconnect());
    return 0;
}

void hostileCase(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kCaseFlag), QString::fromLatin1(name)});
        child.waitForFinished(int(std::chrono::milliseconds(kLimit).count()) + 60000);
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || fields.size() < 7) {
            state.SkipWithError("the measuring process failed");
            return;
        }
        state.counters["app_peak_mib"] = fields[0].toDouble();
        state.counters["core_peak_mib"] = fields[1].toDouble();
        state.counters["engine_peak_mib"] = fields[2].toDouble();
        state.counters["elapsed_ms"] = fields[3].toDouble();
        state.counters["ended"] = fields[4].toDouble();
        state.counters["stored"] = fields[5].toDouble();
        state.SetLabel(fields.mid(6).join(' ').toStdString());
    }
}

#define HOSTILE_CASE(name)                                                                                             \
    void name(benchmark::State& state) {                                                                               \
        hostileCase(state, #name);                                                                                     \
    }                                                                                                                  \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)

HOSTILE_CASE(gzip15MB);
HOSTILE_CASE(lines15MB);
HOSTILE_CASE(lines100000);
HOSTILE_CASE(links5000);
HOSTILE_CASE(outbounds100000);
HOSTILE_CASE(detourChain20000);
HOSTILE_CASE(serverName10MB);
HOSTILE_CASE(serverNames240x60KB);
HOSTILE_CASE(selector1000000Names);
HOSTILE_CASE(json15_7MB5000Outbounds);
HOSTILE_CASE(json15_7MB124000Outbounds);
HOSTILE_CASE(json32_7MB);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kCaseFlag) == 0) {
        QCoreApplication app(argc, argv);
        const int status = measureCase(QString::fromLatin1(argv[2]));
        std::fflush(stdout);
        std::_Exit(status);
    }
    zelno::bench::runBenchmarks(argc, argv);
}
