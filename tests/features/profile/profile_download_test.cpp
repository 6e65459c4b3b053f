/*
 * Runs the profile parser against a local HTTP server and a temporary folder, covering the
 * expansion of link lines inside a file and the download of a whole profile. A test sets the
 * server's answers, writes the input file if it needs one, runs the parser and then checks the
 * file, the requests received and what is left in the folder. The limits on line count, parallel
 * fetches and total size are tested at their edges, and cancelling is tested with a server that
 * stays silent.
 */
#include "core/http_client/app_http_client.h"
#include "features/profile/data/profile_parser.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;

class ProfileDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Opening with WriteOnly truncates earlier content, and the QFile destructor closes the file
    // on return, so the parser sees the full text.
    void writeFile(const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
    QByteArray readFile() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QByteArray link(const char* rest) const { return server.url(QString::fromLatin1(rest)).toUtf8(); }
    QStringList targets() const {
        QStringList found;
        for (const auto& request : server.requests())
            found << QString::fromUtf8(request.target);
        return found;
    }

    // Members are built in the order they are declared: path needs folder, and parser needs
    // client. Moving them would use an unbuilt member.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("id.op.tmp.json"));
    TestHttpServer server;
    std::shared_ptr<AppHttpClient> client = std::make_shared<AppHttpClient>(5000ms, QStringLiteral("agent"));
    ProfileParser parser{client, [] { return false; }};
};

TEST_F(ProfileDownloadTest, LinkLinesAreReplacedByWhatTheyServeAndEveryLineIsTrimmed) {
    server.answerWith([](const TestHttpServer::Request& request) {
        if (request.target == "/a")
            return Answer{200, {}, " vless://a@h:1#A \r\nvless://b@h:2#B\r\n"};
        return Answer{404, {}, "no"};
    });
    // Covers a served link, an empty line, a link answered with 404, a padded proxy line, a word
    // that merely starts like a link, and a link with a space before it.
    writeFile(link("/a") + "\r\n\r\n" + link("/missing") + "\n  trojan://p@h:2#T  \r\nhttps-like\n " + link("/b") +
              "\n");
    runTask(parser.expandRemoteLinesInParallel(CancelToken(), path));
    // The served body is trimmed at its ends only, so its inner space and CRLF remain. The link
    // answered with 404 leaves an empty line, which with the blank line before it gives three
    // newlines in a row.
    EXPECT_EQ(readFile(),
              "vless://a@h:1#A \r\nvless://b@h:2#B\n\n\ntrojan://p@h:2#T\nhttps-like\n" + link("/b") + "\n");
    // The link to /b is absent: the space before it keeps it from being fetched, though the line
    // is still trimmed.
    EXPECT_EQ(targets(), (QStringList{QStringLiteral("/a"), QStringLiteral("/missing")}));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("id.op.tmp.json")})
        << "the downloads of the lines are removed";
}

// A subscription often carries access tokens: its expanded content is the user's alone, whatever the file was before.
TEST_F(ProfileDownloadTest, TheExpandedContentIsReadableByTheUserAlone) {
    server.answer({Answer{200, {}, "vless://a@h:1#A"}});
    writeFile(link("/a") + "\n");
    // Group and others may read the file at first, so the test proves that expanding it narrows
    // the permissions.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    runTask(parser.expandRemoteLinesInParallel(CancelToken(), path));
    EXPECT_EQ(readFile(), "vless://a@h:1#A\n");
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Qt can also report separate flags for the current user. The mask leaves those out and
    // compares owner, group and others alone.
    EXPECT_EQ(QFile::permissions(path) & everyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ProfileDownloadTest, AtMostFourLinesAreFetchedAtOnceAndCancellingKeepsTheRest) {
    // A silent server keeps each fetch open, so the number of requests seen equals the number
    // running at once.
    server.answer({Answer{.kind = Answer::Kind::silent}});
    QByteArray content;
    for (int i = 0; i < 6; ++i)
        content += link("/line") + QByteArray::number(i) + "\n";
    writeFile(content);
    CancelToken token;
    bool done = false;
    // Everything is passed as a parameter and not captured, because the lambda object is destroyed
    // at the end of this statement while the coroutine goes on. The parser and the flag are
    // references, and they stay valid because the test waits for the flag before it ends.
    [](ProfileParser& p, CancelToken t, QString file, bool& finished) -> QCoro::Task<> {
        co_await p.expandRemoteLinesInParallel(std::move(t), std::move(file));
        finished = true;
    }(parser, token, path, done);
    ASSERT_TRUE(waitUntil([this] { return server.requests().size() == 4; }));
    // The condition is never true, so this simply waits 300 ms to give a fifth request time to
    // show up.
    waitUntil([] { return false; }, 300ms);
    EXPECT_EQ(server.requests().size(), 4);
    token.cancel();
    ASSERT_TRUE(waitUntil([&done] { return done; }));
    EXPECT_EQ(readFile(), content) << "lines no download reached stay as they were";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ProfileDownloadTest, OnlyTheFirstHundredLinkLinesAreFollowed) {
    server.answer({Answer{200, {}, "x"}});
    QByteArray content;
    // Two lines more than the limit, so that at least one link past it can be checked.
    for (int i = 0; i < ProfileParser::maxLinkLines + 2; ++i)
        content += link("/n") + QByteArray::number(i) + "\n";
    writeFile(content);
    runTask(parser.expandRemoteLinesInParallel(CancelToken(), path), 60s);
    EXPECT_EQ(server.requests().size(), ProfileParser::maxLinkLines);
    const QList<QByteArray> lines = readFile().split('\n');
    EXPECT_EQ(lines.at(ProfileParser::maxLinkLines - 1), "x");
    EXPECT_EQ(lines.at(ProfileParser::maxLinkLines), link("/n") + QByteArray::number(ProfileParser::maxLinkLines));
}

TEST_F(ProfileDownloadTest, ABodyLargerThanTheLimitIsRefused) {
    // One byte over the limit, the smallest body that has to be refused.
    server.answer({Answer{200, {}, QByteArray(ProfileParser::maxContentBytes + 1, 'a')}});
    const auto record = runTask(
        parser.addRemote(QStringLiteral("id"), path, server.url(QStringLiteral("/big")), std::nullopt, std::nullopt),
        30s);
    ASSERT_FALSE(record);
    EXPECT_TRUE(textOf(record.error()).contains(QStringLiteral("larger than 16777216 bytes")))
        << textOf(record.error()).toStdString();
    // No part of the refused body may stay on disk.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(server.requests().size(), 1) << "not sent again";
}

TEST_F(ProfileDownloadTest, ExpandedContentLargerThanTheLimitIsRefused) {
    // One body fits, but two do not: 8388609 bytes each make 16777218, two more than the limit of
    // 16777216. The limit therefore applies to the sum.
    const QByteArray half(ProfileParser::maxContentBytes / 2 + 1, 'b');
    server.answer({Answer{200, {}, half}});
    writeFile(link("/one") + "\n" + link("/two") + "\n");
    EXPECT_THROW(runTask(parser.expandRemoteLinesInParallel(CancelToken(), path), 30s), std::runtime_error);
}

// Both lines are under way before either arrives, so both count.
TEST_F(ProfileDownloadTest, ALocalProfileWhoseLinesExpandPastTheLimitFailsWithItsSize) {
    const QByteArray half(ProfileParser::maxContentBytes / 2 + 1, 'b');
    server.answer({Answer{200, {}, half}});
    writeFile(link("/one") + "\n" + link("/two") + "\n");
    // The same overflow that throws from the expansion itself comes back here as a failure value,
    // carrying the size reached and the limit.
    const auto record = runTask(parser.addLocal(QString(), QStringLiteral("id"), path), 30s);
    ASSERT_FALSE(record);
    EXPECT_EQ(record.error(),
              ProfileFailure(ProfileTooLargeFailure{{}, 2 * half.size(), ProfileParser::maxContentBytes}));
}

TEST_F(ProfileDownloadTest, FetchingStopsOnceTheLinesTogetherPassTheLimitAndLeavesNoLineFile) {
    const QByteArray half(ProfileParser::maxContentBytes / 2 + 1, 'c');
    server.answer({Answer{200, {}, half}});
    QByteArray content;
    // Far more lines than workers, so an expansion that did not stop early would show up in the
    // request count.
    for (int i = 0; i < 20; ++i)
        content += link("/line") + QByteArray::number(i) + "\n";
    writeFile(content);
    EXPECT_THROW(runTask(parser.expandRemoteLinesInParallel(CancelToken(), path), 60s), std::runtime_error);
    // The lines under way when the second body arrived, and the one the first freed a worker for.
    EXPECT_LE(server.requests().size(), ProfileParser::expansionWorkers + 1);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("id.op.tmp.json")});
}

TEST_F(ProfileDownloadTest, CancellingTheDownloadIsTheUsersCancel) {
    server.answer({Answer{.kind = Answer::Kind::silent}});
    CancelToken token;
    // The optional tells whether the download has ended, the expected inside it how it ended.
    std::optional<std::expected<ProfileEntriesCompanion, ProfileFailure>> result;
    [](ProfileParser& p, QString file, QString url, CancelToken t,
       std::optional<std::expected<ProfileEntriesCompanion, ProfileFailure>>& out) -> QCoro::Task<> {
        out = co_await p.addRemote(QStringLiteral("id"), file, url, std::nullopt, t);
    }(parser, path, server.url(QStringLiteral("/slow")), token, result);
    // Cancels only after the request has reached the server, so that a running download is
    // interrupted and not one that has yet to start.
    ASSERT_TRUE(waitUntil([this] { return server.requests().size() == 1; }));
    token.cancel();
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }));
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error(), ProfileFailure(ProfileCancelByUserFailure{}));
}

TEST_F(ProfileDownloadTest, ResponseHeadersAreKeptWhenTheyAreProviderHeaders) {
    server.answer({Answer{200,
                          {{"Profile-Title", "base64:SG9tZQ=="},
                           {"Subscription-Userinfo", "upload=1; download=2; total=3; expire=4"},
                           {"X-Other", "1"}},
                          "vless://a@h:1"}});
    const auto record = runTask(
        parser.addRemote(QStringLiteral("id"), path, server.url(QStringLiteral("/s")), std::nullopt, std::nullopt));
    ASSERT_TRUE(record) << textOf(record.error()).toStdString();
    // The title is decoded for the name, while the kept headers hold it as it was sent. Their
    // names are lowercased, and X-Other is left out.
    EXPECT_EQ(record->name.value(), QStringLiteral("Home"));
    EXPECT_EQ(record->populatedHeaders.value(),
              std::optional<QString>(
                  QStringLiteral(R"({"profile-title":"base64:SG9tZQ==",)"
                                 R"("subscription-userinfo":"upload=1; download=2; total=3; expire=4"})")));
    EXPECT_EQ(record->total.value(), std::optional<qint64>(3));
    EXPECT_EQ(record->active.value(), true);
}

} // namespace
} // namespace zelno::test
