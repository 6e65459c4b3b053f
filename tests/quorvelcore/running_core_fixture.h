#pragma once

#include "core/preferences/shared_preferences.h"
#include "core_service_fixture.h"
#include "fakes/fake_secret_store.h"
#include "features/connection/notifier/connection_notifier.h"
#include "log_capture.h"

#include <QFile>

namespace zelno::test {

// Whether the connection counts as running, set by the test.
class RunningSwitch : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool running) { setState(running); }
};
inline const auto runningSwitchProvider = NotifierProvider<RunningSwitch>(QStringLiteral("runningSwitchProvider"));

// A core service set up against a core server, a preference store in a temporary folder, and a running flag the
// test sets. `startCore` starts the core server with the given outbounds, all on a closed loopback port.
class RunningCoreFixture : public CoreServiceFixture {
protected:
    void SetUp() override {
        CoreServiceFixture::SetUp();
        LogRoot::install(logs, LoggerLevel::All);
        startCoreServer();
        open();
    }

    void open(std::vector<Override> extra = {}) {
        const auto preferences = runTask(SharedPreferences::open(folder.filePath(QStringLiteral("prefs.json")),
                                                                 std::make_shared<FakeSecretStore>()));
        extra.push_back(sharedPreferencesProvider.overrideWithValue(preferences));
        extra.push_back(serviceRunningProvider.overrideWith([](Ref& ref) { return ref.watch(runningSwitchProvider); }));
        makeService({}, true, std::move(extra));
        runTask(container->future(sharedPreferencesProvider));
        setUpService();
    }

    void setRunning(bool running) { container->notifier(runningSwitchProvider).set(running); }

    void startCore(const QStringList& tags) {
        QString config = QStringLiteral(R"({"outbounds":[)");
        for (int i = 0; i < tags.size(); ++i)
            config += (i ? QStringLiteral(",") : QString()) + QStringLiteral(R"({"type":"vless","tag":")") + tags[i] +
                      QStringLiteral(R"(","server":"127.0.0.1","server_port":1})");
        const QString path = folder.filePath(QStringLiteral("config.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((config + QStringLiteral("]}")).toUtf8());
        file.close();
        ASSERT_TRUE(runTask(service->start(path, QStringLiteral("profile"), false)));
    }

    void planDelays(const std::map<std::string, std::int32_t>& delays) {
        qstandin::DelayPlan plan;
        plan.mutable_delays()->insert(delays.begin(), delays.end());
        qcommon::Empty empty;
        ASSERT_TRUE(server->control()->SetDelayPlan(limitedContext().get(), plan, &empty).ok());
    }

    // Ends the core's open streams of `method` with a failure.
    void breakStreams(const std::string& method, const std::string& message) {
        qstandin::EndStreamsRequest end;
        end.set_method(method);
        end.set_status_code(grpc::StatusCode::INTERNAL);
        end.set_status_message(message);
        qcommon::Empty empty;
        ASSERT_TRUE(server->control()->EndStreams(limitedContext().get(), end, &empty).ok());
    }

    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
};

} // namespace zelno::test
