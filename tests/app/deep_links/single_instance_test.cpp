#include "app/deep_links/single_instance.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace zelno {
namespace {

using namespace std::chrono_literals;

// A later start, on a thread of its own so the running one can answer on this one's event loop.
std::future<bool> handOverFromAnotherStart(const QString& folder, QByteArray request) {
    return std::async(std::launch::async, [folder, request] {
        SingleInstance later(folder, QStringLiteral("ZelnoVPN"));
        return !later.claim() && later.handOver(request, 1500ms);
    });
}

bool settle(std::future<bool>& result) {
    test::waitUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 30s);
    return result.get();
}

TEST(SingleInstanceTest, ALaterStartHandsItsLinkOrAShowRequestToTheFirst) {
    QTemporaryDir folder;
    SingleInstance first(folder.path(), QStringLiteral("ZelnoVPN"));
    ASSERT_TRUE(first.claim());
    QStringList received;
    QObject::connect(&first, &SingleInstance::linkReceived, [&](const QString& link) { received << link; });
    QObject::connect(&first, &SingleInstance::showRequested, [&] { received << QStringLiteral("show"); });

    auto link = handOverFromAnotherStart(folder.path(), SingleInstance::linkRequest("zelno://import/http://h/s?a=1"));
    EXPECT_TRUE(settle(link));
    auto show = handOverFromAnotherStart(folder.path(), SingleInstance::showRequest());
    EXPECT_TRUE(settle(show));
    EXPECT_EQ(received, (QStringList{"zelno://import/http://h/s?a=1", "show"}));
    // Only the user reaches the socket.
    EXPECT_EQ(QFileInfo(first.socketPath()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(SingleInstanceTest, TheFirstStartHoldsTheClaimUntilItEndsAndALeftoverLockFileHoldsNothing) {
    QTemporaryDir folder;
    // What a killed start of an earlier version leaves behind: a lock file naming a process that is gone.
    QFile leftover(folder.filePath(QStringLiteral("ZelnoVPN.lock")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("999999\nZelnoVPN\nsomehost\n");
    leftover.close();
    {
        SingleInstance first(folder.path(), QStringLiteral("ZelnoVPN"));
        ASSERT_TRUE(first.claim());
        SingleInstance later(folder.path(), QStringLiteral("ZelnoVPN"));
        EXPECT_FALSE(later.claim());
    }
    SingleInstance next(folder.path(), QStringLiteral("ZelnoVPN"));
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstanceTest, WithNobodyRunningTheHandOverFailsInTime) {
    QTemporaryDir folder;
    SingleInstance alone(folder.path(), QStringLiteral("ZelnoVPN"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(alone.handOver(SingleInstance::showRequest(), 300ms));
    // Only catches a hang: with nobody listening the hand-over fails at once.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(SingleInstanceTest, ARequestWithoutItsEndIsCutOffAtItsLimit) {
    QTemporaryDir folder;
    SingleInstance first(folder.path(), QStringLiteral("ZelnoVPN"));
    ASSERT_TRUE(first.claim());
    bool received = false;
    QObject::connect(&first, &SingleInstance::linkReceived, [&] { received = true; });
    QLocalSocket flood;
    flood.connectToServer(first.socketPath());
    ASSERT_TRUE(flood.waitForConnected(1000));
    flood.write(QByteArray(SingleInstance::maximumRequestSize + 10, 'a'));
    EXPECT_TRUE(test::waitUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 30s));
    EXPECT_FALSE(received);
}

TEST(SingleInstanceTest, SilentConnectionsAreCappedAndClosedAtTheirTimeLimit) {
    VirtualScheduler time;
    QTemporaryDir folder;
    SingleInstance first(folder.path(), QStringLiteral("ZelnoVPN"));
    ASSERT_TRUE(first.claim());
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i <= SingleInstance::maximumConnections; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(first.socketPath());
        ASSERT_TRUE(silent.back()->waitForConnected(1000));
    }
    const auto closed = [&](const std::unique_ptr<QLocalSocket>& socket) {
        return socket->state() == QLocalSocket::UnconnectedState;
    };
    // The one beyond the cap is closed at once, the others are served.
    EXPECT_TRUE(test::waitUntil([&] { return closed(silent.back()); }, 3s));
    EXPECT_TRUE(std::ranges::none_of(silent.begin(), silent.end() - 1, closed));

    time.advance(SingleInstance::requestTimeLimit);
    EXPECT_TRUE(test::waitUntil([&] { return std::ranges::all_of(silent, closed); }, 3s));
    bool shown = false;
    QObject::connect(&first, &SingleInstance::showRequested, [&] { shown = true; });
    auto show = handOverFromAnotherStart(folder.path(), SingleInstance::showRequest());
    EXPECT_TRUE(settle(show));
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace zelno
