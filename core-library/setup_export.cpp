// The library's one C export: starts the core server on the loopback address it is given.
#include "core_server.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kMode = 3;
constexpr long long kFlags = 0;
constexpr std::size_t kSecretLength = 100;

std::mutex setupMutex;
// Like the real core, the server keeps serving for the rest of the process.
zelno::corelib::CoreServer* runningServer = nullptr;
// Counts refused calls too, except those with a missing argument.
std::uint32_t setupCalls = 0;
std::optional<std::string> previousSecretDigest;
// The caller never frees the result, so every error text stays alive here.
std::deque<std::string> errorTexts;

// An empty text means success and yields a shared empty string, never null. The caller must hold
// `setupMutex`, which guards `errorTexts`.
char* result(std::string text) {
    static char success[] = "";
    if (text.empty()) {
        return success;
    }
    // Adding at the end of a deque does not move the strings already in it, so pointers returned
    // earlier stay valid; a vector would move them.
    errorTexts.push_back(std::move(text));
    return errorTexts.back().data();
}

bool isAlphanumeric(std::string_view text) {
    for (const unsigned char c : text) {
        // The bound of 127 keeps the locale from letting further letters in. An empty text does
        // not count as alphanumeric.
        if (c > 127 || std::isalnum(c) == 0) {
            return false;
        }
    }
    return !text.empty();
}

} // namespace

extern "C" __attribute__((visibility("default"))) char* setup(char* baseDir, char* workingDir, char* tempDir, int mode,
                                                              char* listenAddress, char* secret, long long flags,
                                                              unsigned char debug) {
    using zelno::corelib::CoreServer;
    // Held for the whole call, so two callers cannot both find no server and start one each.
    std::lock_guard lock(setupMutex);
    if (baseDir == nullptr || workingDir == nullptr || tempDir == nullptr || listenAddress == nullptr ||
        secret == nullptr) {
        return result("setup: an argument is missing");
    }
    const std::string_view secretText(secret);
    const auto secretDigest =
        QCryptographicHash::hash(QByteArrayView(secretText.data(), static_cast<qsizetype>(secretText.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    qstandin::SetupRecord record;
    // The record is filled before the checks, so a refused call still moves the counter and the
    // previous digest on. It reaches the server only once a call succeeds.
    record.set_calls(++setupCalls);
    record.set_base_dir(baseDir);
    record.set_working_dir(workingDir);
    record.set_temp_dir(tempDir);
    record.set_mode(mode);
    record.set_listen_address(listenAddress);
    record.set_secret_length(static_cast<std::uint32_t>(secretText.size()));
    record.set_secret_alphanumeric(isAlphanumeric(secretText));
    // Only a digest is kept, to tell secrets apart; the secret is never stored or shown.
    record.set_secret_same_as_previous(previousSecretDigest == secretDigest);
    record.set_secret_sha256(secretDigest);
    record.set_flags(flags);
    record.set_debug(debug);
    previousSecretDigest = secretDigest;

    // A forced error goes ahead of the checks below; an empty variable counts as unset.
    if (const char* forced = std::getenv("QUORVEL_CORE_SETUP_ERROR"); forced != nullptr && *forced != '\0') {
        return result(forced);
    }
    if (mode != kMode) {
        return result("setup: unsupported mode " + std::to_string(mode));
    }
    if (flags != kFlags) {
        return result("setup: unsupported flags " + std::to_string(flags));
    }
    if (secretText.size() != kSecretLength || !record.secret_alphanumeric()) {
        return result("setup: the secret must be " + std::to_string(kSecretLength) + " letters or digits");
    }
    if (auto refusal = CoreServer::checkListenAddress(listenAddress, false)) {
        return result("setup: " + *refusal);
    }
    // A repeated call keeps the running server and its engine, and only renews the setup record
    // and the directories. The address must match as text, so another spelling of the same one is
    // refused.
    if (runningServer != nullptr) {
        if (runningServer->address() != listenAddress) {
            return result("setup: core already serves on " + runningServer->address());
        }
        runningServer->recordSetup(record);
        runningServer->confineParse({baseDir, workingDir, tempDir});
        return result({});
    }
    const auto engine = CoreServer::engineFromEnvironment();
    if (!engine) {
        return result("setup: " + engine.error());
    }
    auto started = CoreServer::start(listenAddress, *engine);
    if (!started) {
        return result("setup: " + started.error());
    }
    // Set only after a successful start, so a call after a failed one tries again from the
    // beginning.
    runningServer = started->release();
    // A slower start, so that screenshots can catch the app while it connects.
    if (const char* startMs = std::getenv("QUORVEL_CORE_START_MS"); startMs != nullptr && *startMs != '\0') {
        // `atoi` gives 0 for text that is not a number.
        runningServer->setStartTime(std::chrono::milliseconds(std::atoi(startMs)));
    }
    runningServer->recordSetup(record);
    runningServer->confineParse({baseDir, workingDir, tempDir});
    return result({});
}
