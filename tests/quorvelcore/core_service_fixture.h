/*
 * Test support that runs a core service against a real gRPC server and records what comes out of
 * it. A test usually starts a server or sets the port, calls makeService to build a provider
 * container with fixed directories, debug mode and toast, and then sets the service up. Results
 * are read from two sides: log records, toasts and restart bumps in this process, and the calls
 * the core reports having received. The port and directories are read when makeService runs, so
 * they must be set before it.
 */
#pragma once

#include "core/directories/app_directories.h"
#include "core/logger/log_printer.h"
#include "core/logger/log_root.h"
#include "core/preferences/debug_mode_notifier.h"
#include "core_server.h"
#include "quorvelcore/core_error_toast.h"
#include "quorvelcore/core_log_level_option.h"
#include "quorvelcore/core_restart_signal.h"
#include "quorvelcore/quorvel_core_service.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <grpcpp/client_context.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace zelno::test {

// Keeps every log record for the test to look at.
class RecordingPrinter final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override {
        std::lock_guard lock(m_mutex);
        m_records.push_back(record);
    }
    // Returns a copy made under the lock, so callers such as find can walk it while other threads
    // go on logging.
    std::vector<LogRecord> records() const {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    // Records of `level` whose message begins with `prefix`.
    std::vector<LogRecord> find(LoggerLevel level, const QString& prefix) const {
        std::vector<LogRecord> found;
        for (const auto& record : records()) {
            if (record.level == level && record.message.startsWith(prefix))
                found.push_back(record);
        }
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LogRecord> m_records;
};

class FixedDirectories final : public AppDirectories {
public:
    explicit FixedDirectories(AppDirectoriesRecord record)
        : m_record(std::move(record)) {}
    QCoro::Task<AppDirectoriesRecord> build(Ref&) override { co_return m_record; }

private:
    AppDirectoriesRecord m_record;
};

class FixedDebugMode final : public DebugModeNotifier {
public:
    explicit FixedDebugMode(bool value)
        : m_value(value) {}
    bool build(Ref&) override { return m_value; }

private:
    bool m_value;
};

class RecordingToast final : public CoreErrorToast {
public:
    void showErrorToast(const QString& message) override { shown.append(message); }
    QStringList shown;
};

inline int portOf(const std::string& address) {
    return QString::fromStdString(address).section(u':', -1).toInt();
}

// The five seconds run from the creation of the context, not from the call, and gRPC allows a
// context one call only, so make a new one for each call.
inline std::unique_ptr<grpc::ClientContext> limitedContext() {
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    return context;
}

// A core service in its own provider container, talking real gRPC to a core server on a loopback port.
class CoreServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        printer = std::make_shared<RecordingPrinter>();
        LogRoot::install(printer, LoggerLevel::All);
        ASSERT_TRUE(folder.isValid());
        // These are only paths; no folder is created here, so a test that writes into one must
        // create it first.
        directories =
            AppDirectoriesRecord{folder.filePath(QStringLiteral("base")), folder.filePath(QStringLiteral("temp")),
                                 folder.filePath(QStringLiteral("working"))};
    }

    void TearDown() override { dropService(); }

    // Starts an in-process core server on a free port.
    void startCoreServer() {
        // Port 0 lets the system pick a free port; the real number is known only from the started
        // server's address, read below.
        auto started = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        port = portOf(server->address());
    }

    void makeService(QString libraryDirectory = {}, bool debug = true, std::vector<Override> more = {}) {
        dropService();
        toast = std::make_shared<RecordingToast>();
        // Copied so that the provider's factory keeps this value: a later change of the fixture's
        // port reaches only the next makeService.
        const int servicePort = port;
        std::vector<Override> overrides{
            appDirectoriesProvider.overrideWith(
                [record = directories] { return std::make_unique<FixedDirectories>(record); }),
            debugModeNotifierProvider.overrideWith([debug] { return std::make_unique<FixedDebugMode>(debug); }),
            coreErrorToastProvider.overrideWithValue(toast),
            quorvelCoreServiceProvider.overrideWith([servicePort, libraryDirectory](Ref& ref) {
                return std::make_shared<QuorvelCoreService>(
                    ref, std::make_unique<CoreInterfaceDesktop>(servicePort, libraryDirectory));
            }),
        };
        overrides.insert(overrides.end(), more.begin(), more.end());
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Listening starts before the service is first read, so no bump it causes is missed. The
        // starting count is not reported, so one restart leaves bumps as {1}.
        restartSignal = container->listen(coreRestartSignalProvider,
                                          [this](const int*, const int& value) { bumps.push_back(value); });
        // Directories are built by a coroutine; waiting here has them resolved before the service
        // is created.
        runTask(container->future(appDirectoriesProvider));
        service = container->read(quorvelCoreServiceProvider);
    }

    void dropService() {
        // The service goes before the container whose Ref it was built with, and bumps is cleared
        // last, once its listener is closed. makeService calls this first, so it also has to work
        // when nothing has been built yet.
        service.reset();
        restartSignal.close();
        container.reset();
        bumps.clear();
    }

    // Sets the service up against the core server and waits for the core's first status.
    void setUpService() {
        // A failed ASSERT in this helper leaves only the helper, not the test that called it; the
        // same holds for startCoreServer and script.
        runTask(service->init());
        ASSERT_TRUE(service->coreInterface().isInitialized());
        ASSERT_TRUE(waitUntil([this] { return service->currentStatus() == CoreStatus::stopped(std::nullopt, ""); }));
    }

    // Needs startCoreServer first, as it goes through the server's control stub. Since fill runs
    // after the defaults are set, it can replace the method or the count of 1 as well as add a
    // result.
    void script(const std::string& method, const std::function<void(qstandin::Outcome&)>& fill = {}) {
        qstandin::Outcome outcome;
        outcome.set_method(method);
        outcome.set_times(1);
        if (fill)
            fill(outcome);
        qcommon::Empty empty;
        ASSERT_TRUE(server->control()->Script(limitedContext().get(), outcome, &empty).ok());
    }

    qstandin::Received received() const { return receivedAt(server->address()); }

    // Works by address alone, so it can also question a core the fixture does not own, such as one
    // in another process or in the loaded library. A failed call marks the test as failed but
    // still returns a message, possibly an empty one.
    static qstandin::Received receivedAt(const std::string& address) {
        qstandin::Received received;
        EXPECT_TRUE(corelib::CoreServer::controlAt(address)->GetReceived(limitedContext().get(), {}, &received).ok());
        return received;
    }

    int callCount(const std::string& method) const {
        // Must stay a copy: received() returns a temporary, and a reference to its list would
        // dangle after this line.
        const auto calls = received().calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), method));
    }

    std::shared_ptr<RecordingPrinter> printer;
    QTemporaryDir folder;
    AppDirectoriesRecord directories;
    // Null until startCoreServer succeeds; script, received and callCount dereference it
    // unchecked.
    std::unique_ptr<corelib::CoreServer> server;
    int port = 0;
    std::shared_ptr<RecordingToast> toast;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription<int> restartSignal;
    std::vector<int> bumps;
    std::shared_ptr<QuorvelCoreService> service;
};

} // namespace zelno::test
