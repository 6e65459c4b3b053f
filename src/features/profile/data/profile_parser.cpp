#include "features/profile/data/profile_parser.h"

#include "core/model/failure_error.h"
#include "core/preferences/background_io.h"
#include "features/profile/data/profile_data_mapper.h"
#include "features/profile/model/subscription_parser.h"
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace zelno {

namespace {

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the profile content: " + file.errorString().toStdString());
    return QString::fromUtf8(file.readAll());
}

// What the expansion needs on the pool thread and between the downloads.
struct LinkLine {
    qsizetype index;
    QString url;
};

struct LinkScan {
    std::vector<LinkLine> links;
    // Lines that are not links, or links past the limit: they always have a text.
    qsizetype otherLines = 0;
};

bool isLinkLine(const QByteArray& line) {
    return line.startsWith("http://") || line.startsWith("https://");
}

QByteArray withoutLineEnd(QByteArray line) {
    if (line.endsWith('\n'))
        line.chop(1);
    return line;
}

// The lines of the file, split at "\n"; a file that ends with "\n" has a last empty line.
template <typename F> void forEachLine(const QString& path, F visit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the profile content: " + file.errorString().toStdString());
    qsizetype index = 0;
    bool endedWithBreak = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        endedWithBreak = line.endsWith('\n');
        visit(index++, withoutLineEnd(std::move(line)));
    }
    if (endedWithBreak)
        visit(index, QByteArray());
}

LinkScan scanLinks(const QString& path) {
    LinkScan scan;
    forEachLine(path, [&scan](qsizetype index, const QByteArray& line) {
        if (isLinkLine(line) && scan.links.size() < std::size_t(ProfileParser::maxLinkLines))
            scan.links.push_back({index, QString::fromUtf8(line)});
        else
            ++scan.otherLines;
    });
    return scan;
}

// What became of a link line: left as it is (not reached before a cancel), failed (an empty line), or fetched into
// the line's own file beside the content.
enum class LineOutcome { kept, failed, fetched };

QString lineFile(const QString& path, qsizetype index) {
    return path + u'.' + QString::number(index);
}

// A line written as it was read when trimming leaves it alone: without the conversion a line of megabytes would cost
// three times its length while it is trimmed.
bool needsTrimming(const QByteArray& line) {
    const auto plainEnd = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !QChar::isSpace(char32_t(c)); };
    return !line.isEmpty() && !(plainEnd(line.front()) && plainEnd(line.back()));
}

QByteArray trimmedLine(const QByteArray& line) {
    return needsTrimming(line) ? QString::fromUtf8(line).trimmed().toUtf8() : line;
}

// The trimmed text of a fetched line; the empty text when it cannot be read.
QByteArray fetchedText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? trimmedLine(file.readAll()) : QByteArray();
}

// The failure of an operation that threw: content past the bound says so, anything else is unexpected, with its
// reason. Called in a catch-all handler.
ProfileFailure failureOfThrown() {
    try {
        throw;
    } catch (const ProfileContentTooLarge& tooLarge) {
        return tooLarge.failure();
    } catch (...) {
        return unexpectedProfileFailure();
    }
}

// Writes the lines trimmed, each fetched link line replaced by its text, over the file. Streamed, so only one line is
// held at a time, and stopped at the content's cap.
void rewriteLines(const QString& path, const std::vector<LinkLine>& links, const std::vector<LineOutcome>& outcomes) {
    // A subscription often carries access tokens.
    AtomicFile output(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 written = 0;
    // Lines go to the file in slices, not one write each.
    constexpr qsizetype sliceBytes = 64 * 1024;
    QByteArray slice;
    const auto writeOut = [&](const QByteArray& bytes) {
        if (!output.write(bytes))
            throw std::runtime_error("cannot write the profile content: " + output.errorString().toStdString());
    };
    const auto put = [&](const QByteArray& bytes) {
        written += bytes.size();
        // Past the cap the lines are only counted, to say how large the content is.
        if (written > ProfileParser::maxContentBytes)
            return;
        // A long line goes out as it is, not copied into a slice first.
        if (slice.isEmpty() && bytes.size() >= sliceBytes)
            return writeOut(bytes);
        slice += bytes;
        if (slice.size() >= sliceBytes) {
            writeOut(slice);
            slice.resize(0);
        }
    };
    std::size_t next = 0;
    forEachLine(path, [&](qsizetype index, const QByteArray& line) {
        if (index > 0)
            put(QByteArrayLiteral("\n"));
        if (next >= links.size() || links[next].index != index)
            return put(trimmedLine(line));
        switch (outcomes[next++]) {
        case LineOutcome::kept:
            return put(trimmedLine(line));
        case LineOutcome::failed:
            return;
        case LineOutcome::fetched:
            return put(fetchedText(lineFile(path, index)));
        }
    });
    if (written > ProfileParser::maxContentBytes)
        throw ProfileContentTooLarge(written);
    writeOut(slice);
    if (!output.commit())
        throw std::runtime_error("cannot write the profile content: " + output.errorString().toStdString());
}

struct Expansion {
    std::shared_ptr<AppHttpClient> client;
    CancelToken token;
    std::optional<QString> userAgent;
    QString path;
    std::vector<LinkLine> links;
    std::vector<LineOutcome> outcomes;
    std::size_t next = 0;
    // Bytes of the lines fetched so far: past the content's cap, nothing more is fetched.
    qint64 fetchedBytes = 0;

    bool tooLarge() const { return fetchedBytes > ProfileParser::maxContentBytes; }
    // The lines' files are removed however the expansion ends.
    ~Expansion() {
        for (const LinkLine& line : links)
            QFile::remove(lineFile(path, line.index));
    }
};

QCoro::Task<> expansionWorker(std::shared_ptr<Expansion> state) {
    while (!state->token.isCancelled() && !state->tooLarge() && state->next < state->links.size()) {
        const std::size_t slot = state->next++;
        const LinkLine& line = state->links[slot];
        const QString linePath = lineFile(state->path, line.index);
        const auto result = co_await state->client->download(line.url, linePath, state->token, state->userAgent,
                                                             ProfileParser::maxContentBytes);
        if (!result) {
            if (result.error().kind() == HttpClientErrorKind::cancel)
                co_return;
            state->outcomes[slot] = LineOutcome::failed;
            continue;
        }
        state->outcomes[slot] = LineOutcome::fetched;
        state->fetchedBytes += QFileInfo(linePath).size();
    }
}

} // namespace

ProfileParser::ProfileParser(std::shared_ptr<AppHttpClient> httpClient, std::function<bool()> useXrayCoreWhenPossible)
    : m_httpClient(std::move(httpClient))
    , m_useXrayCoreWhenPossible(std::move(useXrayCoreWhenPossible)) {}

std::optional<QString> ProfileParser::downloadUserAgent() const {
    if (!m_useXrayCoreWhenPossible())
        return std::nullopt;
    return QString(m_httpClient->userAgent()).replace(QStringLiteral("QuorvelNext"), QStringLiteral("QuorvelNextX"));
}

TaskEither<HeaderMap, ProfileFailure> ProfileParser::downloadProfile(QString link, QString path,
                                                                     std::optional<CancelToken> cancelToken) {
    const CancelToken token = cancelToken.value_or(CancelToken());
    const auto response =
        co_await m_httpClient->download(link.trimmed(), path, token, downloadUserAgent(), maxContentBytes);
    if (!response) {
        if (response.error().kind() == HttpClientErrorKind::cancel)
            co_return std::unexpected(ProfileCancelByUserFailure{});
        co_return std::unexpected(unexpectedProfileFailure(makeErrorPtr(response.error())));
    }
    co_await expandRemoteLinesInParallel(token, path);
    // Cancelled while the lines were fetched: the content is incomplete, so nothing is stored.
    if (token.isCancelled())
        co_return std::unexpected(ProfileCancelByUserFailure{});
    std::function<HeaderMap()> collect = [path,
                                          remoteHeaders = SubscriptionParser::responseHeaders(response->headers)] {
        return SubscriptionParser::populateHeaders(readText(path), remoteHeaders);
    };
    co_return co_await onIoThread(std::move(collect));
}

TaskEither<ProfileEntriesCompanion, ProfileFailure> ProfileParser::addRemote(QString id, QString path, QString link,
                                                                             std::optional<UserOverride> userOverride,
                                                                             std::optional<CancelToken> cancelToken) {
    try {
        auto populated = co_await downloadProfile(link, path, std::move(cancelToken));
        if (!populated)
            co_return std::unexpected(populated.error());
        const ProfileEntity profile = RemoteProfileEntity{.id = id,
                                                          .active = true,
                                                          .name = QString(),
                                                          .url = link,
                                                          .lastUpdate = Scheduler::current().wallNow(),
                                                          .populatedHeaders = std::move(*populated),
                                                          .userOverride = std::move(userOverride)};
        co_return parsedRecord(profile, path, ProfileDataMapper::toInsertEntry);
    } catch (...) {
        co_return std::unexpected(failureOfThrown());
    }
}

TaskEither<ProfileEntriesCompanion, ProfileFailure>
ProfileParser::updateRemote(RemoteProfileEntity profile, QString path, std::optional<CancelToken> cancelToken) {
    try {
        auto populated = co_await downloadProfile(profile.url, path, std::move(cancelToken));
        if (!populated)
            co_return std::unexpected(populated.error());
        profile.populatedHeaders = std::move(*populated);
        co_return offlineUpdate(profile, path);
    } catch (...) {
        co_return std::unexpected(failureOfThrown());
    }
}

TaskEither<ProfileEntriesCompanion, ProfileFailure> ProfileParser::addLocal(QString content, QString id, QString path) {
    try {
        co_await expandRemoteLinesInParallel(CancelToken(), path);
    } catch (...) {
        co_return std::unexpected(failureOfThrown());
    }
    try {
        std::function<HeaderMap()> collect = [content] {
            return SubscriptionParser::populateHeaders(content, std::nullopt);
        };
        HeaderMap populated = co_await onIoThread(std::move(collect));
        const ProfileEntity profile = LocalProfileEntity{.id = id,
                                                         .active = true,
                                                         .name = QString(),
                                                         .lastUpdate = Scheduler::current().wallNow(),
                                                         .populatedHeaders = std::move(populated)};
        co_return parsedRecord(profile, path, ProfileDataMapper::toInsertEntry);
    } catch (...) {
        co_return std::unexpected(unexpectedProfileFailure());
    }
}

std::expected<ProfileEntriesCompanion, ProfileFailure> ProfileParser::offlineUpdate(const ProfileEntity& profile,
                                                                                    const QString& path) {
    return parsedRecord(profile, path, ProfileDataMapper::toUpdateEntry);
}

std::expected<ProfileEntriesCompanion, ProfileFailure>
ProfileParser::parsedRecord(const ProfileEntity& profile, const QString& path,
                            ProfileEntriesCompanion (*toRecord)(const ProfileEntity&)) {
    const auto parsed = parse(profile, path);
    if (!parsed)
        return std::unexpected(parsed.error());
    return toRecord(*parsed);
}

std::expected<ProfileEntity, ProfileFailure> ProfileParser::parse(const ProfileEntity& profile, const QString& path) {
    return SubscriptionParser::parse(profile, Scheduler::current().wallNow(), [&path] { return readText(path); });
}

QCoro::Task<void> ProfileParser::expandRemoteLinesInParallel(CancelToken cancelToken, QString path) {
    std::function<LinkScan()> scan = [path] { return scanLinks(path); };
    LinkScan found = co_await onIoThread(std::move(scan));
    if (found.links.empty() && found.otherLines == 0)
        co_return;
    if (found.links.size() == std::size_t(maxLinkLines))
        m_logger.warning(QStringLiteral("only the first ") + QString::number(maxLinkLines) +
                         QStringLiteral(" link lines of the subscription are downloaded"));
    auto state = std::make_shared<Expansion>();
    state->client = m_httpClient;
    state->token = std::move(cancelToken);
    state->userAgent = downloadUserAgent();
    state->path = path;
    state->links = std::move(found.links);
    state->outcomes.resize(state->links.size(), LineOutcome::kept);
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < expansionWorkers; ++i)
        workers.push_back(expansionWorker(state));
    for (auto& worker : workers)
        co_await std::move(worker);
    if (state->tooLarge())
        throw ProfileContentTooLarge(state->fetchedBytes);
    const bool anyText = found.otherLines > 0 || std::ranges::any_of(state->outcomes, [](LineOutcome outcome) {
                             return outcome != LineOutcome::kept;
                         });
    if (!anyText)
        co_return;
    std::function<bool()> rewrite = [state] {
        rewriteLines(state->path, state->links, state->outcomes);
        return true;
    };
    co_await onIoThread(std::move(rewrite));
}

ProfileContentTooLarge::ProfileContentTooLarge(qint64 bytes)
    : std::runtime_error("the profile content is " + std::to_string(bytes) + " bytes, larger than " +
                         std::to_string(ProfileParser::maxContentBytes) + " bytes")
    , m_bytes(bytes) {}

QString textOf(const std::shared_ptr<ProfileParser>& parser) {
    return parser ? QStringLiteral("Instance of 'ProfileParser'") : QStringLiteral("null");
}

} // namespace zelno
