/*
 * Stands in for the connection layer, so tests can see which toggles and reconnects were requested
 * without connecting anything. The test and the fakes share one ConnectionCalls: the test sets the
 * outcome there, the notifier writes its calls into it, and the repository reads the last applied
 * record from it.
 */
#pragma once

#include "features/connection/data/connection_repository.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/data/config_options.h"
#include "state/completion.h"

#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

namespace zelno::test {

// What was asked of the fake connection: "reconnect" and "toggle", in order, the option record current at each
// reconnect, and the record it reads as the one last applied. With `reconnectError` set, a reconnect fails with it;
// with `holdReconnect` set, a reconnect ends only when it completes.
struct ConnectionCalls {
    std::optional<SingboxConfigOption> lastApplied;
    std::exception_ptr reconnectError;
    std::shared_ptr<Completion<void>> holdReconnect;
    QStringList calls;
    std::vector<SingboxConfigOption> reconnectedWith;
};

class FakeConnectionRepository final : public ConnectionRepository {
public:
    explicit FakeConnectionRepository(std::shared_ptr<ConnectionCalls> calls)
        : m_calls(std::move(calls)) {}
    Stream<ConnectionStatus> watchConnectionStatus() override { return Stream<ConnectionStatus>::never(); }
    // Connect, disconnect and reconnect succeed at once and leave no trace in the calls; the
    // notifier does the recording.
    TaskEither<void, ConnectionFailure> connect(ProfileEntity, bool) override { co_return {}; }
    TaskEither<void, ConnectionFailure> disconnect() override { co_return {}; }
    TaskEither<void, ConnectionFailure> reconnect(ProfileEntity, bool) override { co_return {}; }
    std::optional<SingboxConfigOption> lastAppliedOption() const override { return m_calls->lastApplied; }

private:
    std::shared_ptr<ConnectionCalls> m_calls;
};

class FakeConnectionNotifier final : public ConnectionNotifier {
public:
    explicit FakeConnectionNotifier(std::shared_ptr<ConnectionCalls> calls)
        : m_calls(std::move(calls)) {}
    Stream<ConnectionStatus> build(Ref&) override { return Stream<ConnectionStatus>::never(); }
    QCoro::Task<> toggleConnection() override {
        m_calls->calls << QStringLiteral("toggle");
        co_return;
    }
    QCoro::Task<> reconnect(std::optional<ProfileEntity>) override {
        // Recorded before the wait below, so a test sees the call and its options while the
        // reconnect is still held.
        m_calls->calls << QStringLiteral("reconnect");
        m_calls->reconnectedWith.push_back(ref().read(ConfigOptions::singboxConfigOptions));
        // The local copy keeps the completion alive during the wait, even if the test replaces
        // `holdReconnect`.
        if (const auto hold = m_calls->holdReconnect)
            co_await hold->wait();
        // Read after the wait, so a test can still choose the failure while the reconnect is held.
        if (m_calls->reconnectError)
            std::rethrow_exception(m_calls->reconnectError);
        co_return;
    }

private:
    std::shared_ptr<ConnectionCalls> m_calls;
};

class NoActiveProfile final : public ActiveProfile {
public:
    // Emits an empty profile at once, so listeners get an answer rather than waiting for one.
    Stream<std::optional<ProfileEntity>> build(Ref&) override {
        return Stream<std::optional<ProfileEntity>>::value(std::nullopt);
    }
};

} // namespace zelno::test
