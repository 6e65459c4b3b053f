#pragma once

#include "core/notification/toast_layer.h"
#include "core/preferences/shared_preferences.h"
#include "default_option_record.h"
#include "features/connection/data/connection_repository.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/notifier/active_profile.h"
#include "features/settings/notifier/clipboard_port.h"
#include "features/settings/notifier/file_dialog_port.h"
#include "log_capture.h"
#include "platform/fake_secret_store.h"
#include "state/providers.h"
#include "test_support.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace zelno::test {

class RecordingObserver final : public ProviderObserver {
public:
    void didAddProvider(const ProviderBase& provider, const QString& value) override;
    void didUpdateProvider(const ProviderBase& provider, const QString& previous, const QString& next) override;
    QStringList lines;
};

// What the option notifier asked of the connection: "reconnect" and "toggle", in order, and the record it reads as
// the one last applied.
struct ConnectionCalls {
    std::optional<SingboxConfigOption> lastApplied;
    QStringList calls;
};

class FakeConnectionRepository final : public ConnectionRepository {
public:
    explicit FakeConnectionRepository(std::shared_ptr<ConnectionCalls> calls)
        : m_calls(std::move(calls)) {}
    Stream<ConnectionStatus> watchConnectionStatus() override { return Stream<ConnectionStatus>::never(); }
    TaskEither<void, ConnectionFailure> connect(ProfileEntity, bool) override { co_return {}; }
    TaskEither<void, ConnectionFailure> disconnect() override { co_return {}; }
    TaskEither<void, ConnectionFailure> reconnect(ProfileEntity, bool) override { co_return {}; }
    std::optional<SingboxConfigOption> lastAppliedOption() const override { return m_calls->lastApplied; }

private:
    std::shared_ptr<ConnectionCalls> m_calls;
};

class NoActiveProfile final : public ActiveProfile {
public:
    Stream<std::optional<ProfileEntity>> build(Ref&) override {
        return Stream<std::optional<ProfileEntity>>::value(std::nullopt);
    }
};

class FakeConnectionNotifier final : public ConnectionNotifier {
public:
    explicit FakeConnectionNotifier(std::shared_ptr<ConnectionCalls> calls)
        : m_calls(std::move(calls)) {}
    Stream<ConnectionStatus> build(Ref&) override { return Stream<ConnectionStatus>::never(); }
    QCoro::Task<> toggleConnection() override;
    QCoro::Task<> reconnect(std::optional<ProfileEntity> profile) override;

private:
    std::shared_ptr<ConnectionCalls> m_calls;
};

class FakeClipboard final : public ClipboardPort {
public:
    QCoro::Task<std::optional<QString>> text() override;
    QCoro::Task<> setText(QString text) override;

    std::optional<QString> content;
    std::exception_ptr writeError;
};

class FakeFileDialogs final : public FileDialogPort {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> openFile(QStringList extensions) override;

    std::optional<QString> savePath;
    std::optional<QString> openPath;
    // "save <name> <extensions>" and "open <extensions>".
    QStringList shown;
};

// The toast layer of the app's toasts, recording every toast shown on it: "success: <text>", "error: <text>", and
// "info <duration>ms: <text>".
class RecordedToasts final {
public:
    RecordedToasts();
    std::shared_ptr<ToastLayer> layer = std::make_shared<ToastLayer>();
    QStringList shown;

private:
    Subscription m_subscription;
    quint64 m_lastId = 0;
};

// Whether the connection counts as running, set by the test.
class RunningFlag : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool running) { setState(running); }
};
inline const auto runningFlagProvider = NotifierProvider<RunningFlag>(QStringLiteral("runningFlagProvider"));

// An opened preference store in a temporary folder with a fake secret storage, and a container whose ports are
// fakes. Virtual time runs while the fixture lives.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh container over the store; `storeFile` is what the store file holds before opening.
    ProviderContainer& open(const QByteArray& storeFile = {}, std::vector<Override> extra = {});
    void setRunning(bool running);
    template <typename P, typename T> void update(const P& entry, T value) {
        runTask(container->notifier(entry).update(std::move(value)));
    }
    SingboxConfigOption record();
    QByteArray storeFileBytes() const;
    QString storePath() const { return directory.filePath(QStringLiteral("shared_preferences.json")); }

    QTemporaryDir directory;
    std::unique_ptr<VirtualScheduler> time;
    std::shared_ptr<FakeSecretStore> secretStore = std::make_shared<FakeSecretStore>();
    std::shared_ptr<LogCapture> logs = std::make_shared<LogCapture>();
    RecordingObserver observer;
    std::shared_ptr<ConnectionCalls> connection = std::make_shared<ConnectionCalls>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<RecordedToasts> toasts = std::make_shared<RecordedToasts>();
    std::unique_ptr<ProviderContainer> container;
};

} // namespace zelno::test
