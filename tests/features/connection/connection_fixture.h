#pragma once

#include "core/app_info/app_info.h"
#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core_server.h"
#include "fakes/shell_fixture.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/data/connection_repository_impl.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/data/profile_data_providers.h"
#include "quorvelcore/core_interface_desktop.h"
#include "quorvelcore/core_restart_signal.h"
#include "quorvelcore/quorvel_core_service.h"
#include "test_support.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <grpcpp/client_context.h>
#include <memory>
#include <vector>

namespace zelno::test {

// The connection over the real profile store and a core server reached over gRPC on a loopback port, with the
// shell's fake dialog host answering the alerts and consents. Time is real: the core server takes its time to start
// and stop.
class ConnectionFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        auto started = corelib::CoreServer::start("127.0.0.1:0", engineKind);
        ASSERT_TRUE(started) << started.error();
        core = std::move(*started);
        const int port = QString::fromStdString(core->address()).section(u':', -1).toInt();
        std::vector<Override> overrides = extraOverrides;
        // The simulated engine plays along with every service; the app's own engine reaches what it says.
        if (engineKind == corelib::EngineKind::Simulated)
            overrides.push_back(
                engineReachProvider.overrideWithValue({.vpnMode = true, .warp = true, .psiphon = true}));
        overrides.push_back(quorvelCoreServiceProvider.overrideWith([port](Ref& ref) {
            return std::make_shared<QuorvelCoreService>(ref, std::make_unique<CoreInterfaceDesktop>(port));
        }));
        open(std::move(overrides));
        runTask(container->future(appDirectoriesProvider));
        runTask(container->future(appInfoProvider));
        runTask(container->future(translationsProvider));
        runTask(container->read(quorvelCoreServiceProvider)->init());
        repository = runTask(container->future(profileRepositoryProvider));
        // Alive from here on, as the connection wrapper keeps it.
        connectionValues = container->listen(connectionNotifierProvider, [](const auto*, const auto&) {});
        settleCoreSetUp();
    }

    // The repository's one-time set-up restarts the core's status listener, whose first answer comes later and
    // replaces whatever value the notifier holds then, a failure a test waits for included. Done here, it settles
    // before any test acts.
    void settleCoreSetUp() {
        const auto impl =
            std::dynamic_pointer_cast<ConnectionRepositoryImpl>(container->read(connectionRepositoryProvider));
        ASSERT_TRUE(impl);
        const auto setUp = runTask(impl->setup());
        ASSERT_TRUE(setUp.has_value()) << textOf(setUp.error()).toStdString();
        ASSERT_TRUE(waitUntil([this] { return statusListenerAnswered(); }));
    }

    // Whether the core's status listener, as last restarted, has given its first answer: a restart logs the old
    // listener's cancel at error, each answer comes at debug.
    bool statusListenerAnswered() const {
        const QStringList lines = linesOf(QStringLiteral("QuorvelCoreService")).filter(QStringLiteral(": status"));
        return !lines.isEmpty() && lines.last().startsWith(u'D');
    }

    void TearDown() override {
        connectionValues.close();
        repository.reset();
        ShellFixture::TearDown();
        core.reset();
    }

    // Stores a local profile made of share links, which becomes the active one, and returns it as stored.
    ProfileEntity addProfile(const QString& links) {
        const auto added = runTask(repository->addLocal(links), Millis(30000));
        EXPECT_TRUE(added.has_value()) << (added ? std::string() : textOf(added.error()).toStdString());
        const auto active = runTask(firstOf(repository->watchActive()));
        EXPECT_TRUE(active.has_value());
        return *active;
    }

    ConnectionNotifier& connection() { return container->notifier(connectionNotifierProvider); }

    AsyncValue<ConnectionStatus> connectionValue() { return container->read(connectionNotifierProvider); }

    // Whether the value is data holding a status of this case.
    template <typename Case> bool isData() {
        const auto value = connectionValue();
        return value.isData() && std::holds_alternative<Case>(*value.valueOrNull());
    }

    // Toggles from disconnected and waits until the core reports the connection up. The start ends by restarting
    // the core's status listener, whose first answer (the core's state then) replaces whatever status came through
    // the old one meanwhile: a status a test pushes as soon as it sees "connected" could be lost, so this waits for
    // that answer too.
    void connectAndWait() {
        ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
        const int restarts = container->read(coreRestartSignalProvider);
        runTask(connection().toggleConnection());
        ASSERT_TRUE(waitUntil(
            [this, restarts] {
                return container->read(coreRestartSignalProvider) > restarts && statusListenerAnswered() &&
                       isData<Connected>();
            },
            Millis(10000)));
    }

    static std::unique_ptr<grpc::ClientContext> limitedContext() {
        auto context = std::make_unique<grpc::ClientContext>();
        context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        return context;
    }

    void script(const std::string& method, const std::function<void(qstandin::Outcome&)>& fill) {
        qstandin::Outcome outcome;
        outcome.set_method(method);
        outcome.set_times(1);
        fill(outcome);
        qcommon::Empty empty;
        ASSERT_TRUE(core->control()->Script(limitedContext().get(), outcome, &empty).ok());
    }

    qstandin::Received received() const {
        qstandin::Received calls;
        EXPECT_TRUE(core->control()->GetReceived(limitedContext().get(), {}, &calls).ok());
        return calls;
    }

    int callCount(const std::string& method) const {
        const auto calls = received().calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), method));
    }

    QString configPath(const QString& id) const {
        return QDir(AppDirectories::applicationSupportDirectory()).filePath(QStringLiteral("configs/") + id + ".json");
    }

    // The dialogs shown so far, described.
    QStringList shownDialogs() const {
        QStringList shown;
        for (const DialogRequest& request : dialogHost->dialogs)
            shown << describeRequest(request);
        return shown;
    }

    // The lines logged by `logger`, in the capture's "<level letter> <logger>: <message>" form.
    QStringList linesOf(const QString& logger) const {
        QStringList lines;
        for (const QString& line : logs->lines()) {
            if (line.section(u' ', 1, 1) == logger + u':')
                lines << line;
        }
        return lines;
    }

    // Set before SetUp, for what a test needs besides the real connection.
    std::vector<Override> extraOverrides;
    corelib::EngineKind engineKind = corelib::EngineKind::Simulated;
    std::unique_ptr<corelib::CoreServer> core;
    std::shared_ptr<ProfileRepository> repository;
    ProviderSubscription<AsyncValue<ConnectionStatus>> connectionValues;
};

} // namespace zelno::test
