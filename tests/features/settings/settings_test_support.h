#pragma once

#include "core/notification/toast_layer.h"
#include "core/preferences/shared_preferences.h"
#include "default_option_record.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_connection.h"
#include "fakes/fake_file_dialogs.h"
#include "fakes/fake_secret_store.h"
#include "recording_observer.h"
#include "state/providers.h"
#include "store_fixture.h"
#include "test_support.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace zelno::test {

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
// fakes.
class SettingsFixture : public StoreFixture {
protected:
    // A fresh container over the store; `storeFile` is what the store file holds before opening.
    ProviderContainer& open(const QByteArray& storeFile = {}, std::vector<Override> extra = {});
    void setRunning(bool running);
    template <typename P, typename T> void update(const P& entry, T value) {
        runTask(container->notifier(entry).update(std::move(value)));
    }
    SingboxConfigOption record();

    std::shared_ptr<FakeSecretStore> secretStore = std::make_shared<FakeSecretStore>();
    RecordingObserver observer;
    std::shared_ptr<ConnectionCalls> connection = std::make_shared<ConnectionCalls>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<RecordedToasts> toasts = std::make_shared<RecordedToasts>();
};

} // namespace zelno::test
