#pragma once

#include "core/logger/log_printer.h"
#include "core/notification/toast_layer.h"
#include "core/preferences/shared_preferences.h"
#include "features/settings/notifier/clipboard_port.h"
#include "features/settings/notifier/connection_control.h"
#include "features/settings/notifier/file_dialog_port.h"
#include "platform/fake_secret_store.h"
#include "state/providers.h"
#include "test_support.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace zelno::test {

// The record an empty store assembles, key for key and in order.
inline constexpr auto defaultRecordJson = R"({
  "region": "other", "balancer-strategy": "round-robin", "use-xray-core-when-possible": false,
  "execute-config-as-is": false, "log-level": "warn", "resolve-destination": false,
  "ipv6-mode": "ipv4_only", "remote-dns-address": "tcp://1.1.1.1", "remote-dns-domain-strategy": "",
  "direct-dns-address": "1.1.1.1", "direct-dns-domain-strategy": "",
  "mixed-port": 12334, "tproxy-port": 12335, "direct-port": 12337, "redirect-port": 12336,
  "enable-mixed-port": true, "enable-tproxy-port": true, "enable-direct-port": true,
  "enable-redirect-port": true, "tun-implementation": "gvisor", "mtu": 9000, "strict-route": true,
  "connection-test-url": "http://captive.apple.com/hotspot-detect.html", "url-test-interval": 600,
  "enable-clash-api": true, "clash-api-port": 16756, "enable-tun": false, "set-system-proxy": true,
  "allow-connection-from-lan": false, "lan-sharing-password": "", "enable-fake-dns": false,
  "independent-dns-cache": true, "route-rule": {},
  "tls-tricks": {"enable-fragment": false, "fragment-size": "10-30", "fragment-sleep": "2-8",
                 "mixed-sni-case": false, "enable-padding": false, "padding-size": "1-1500"},
  "chain-status": "off",
  "extra-security": {"mode": "warp", "warp": {"license-key": ""},
                     "psiphon": {"region": "AUTO", "conduit-pairing-id": ""}, "profile": {"id": null}},
  "unblocker": {"mode": "psiphon",
                "warp": {"license-key": "", "clean-ip": "auto", "clean-port": 0, "noise": "1-3",
                         "noise-size": "10-30", "noise-delay": "10-30", "noise-mode": "m4"},
                "psiphon": {"region": "AUTO", "conduit-pairing-id": ""}, "profile": {"id": null}}
})";

// Keeps every log record; lines read "<level letter> <logger>: <message>".
class LogCapture final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override;
    QStringList lines() const;
    // Messages, errors and stack traces of every record.
    QString everything() const;

private:
    std::vector<LogRecord> m_records;
};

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
