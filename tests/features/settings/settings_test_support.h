#pragma once

#include "core/notification/toast_layer.h"
#include "core/preferences/shared_preferences.h"
#include "default_option_record.h"
#include "features/settings/notifier/clipboard_port.h"
#include "features/settings/notifier/connection_control.h"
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

class FakeConnectionControl final : public ConnectionControl {
public:
    std::optional<SingboxConfigOption> lastAppliedOption() const override { return lastApplied; }
    QCoro::Task<> reconnectWithActiveProfile() override;
    QCoro::Task<> toggleConnection() override;

    std::optional<SingboxConfigOption> lastApplied;
    // "reconnect" and "toggle", in the order they were asked for.
    QStringList calls;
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
    std::shared_ptr<FakeConnectionControl> connection = std::make_shared<FakeConnectionControl>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<RecordedToasts> toasts = std::make_shared<RecordedToasts>();
    std::unique_ptr<ProviderContainer> container;
};

} // namespace zelno::test
