#pragma once

#include "core/db/profile_entries_companion.h"
#include "core/http_client/app_http_client.h"
#include "core/http_client/cancel_token.h"
#include "core/logger/logger.h"
#include "core/model/exception_handler.h"
#include "features/profile/model/header_map.h"
#include "features/profile/model/profile_entity.h"
#include "features/profile/model/profile_failure.h"

#include <QString>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zelno {

// Turns a subscription link or a piece of configuration text into the record the store keeps: downloads the link
// into a temporary file, replaces each line of it that is itself a web link by what that link serves, collects the
// provider's header values from the response and from comment lines at the top of the content, and derives the
// name, the update interval and the subscription figures (SubscriptionParser). Runs on the UI thread; file work goes to
// a pool thread.
class ProfileParser final {
public:
    // The largest body taken from a subscription link or a line in it, and the largest expanded content.
    static constexpr qint64 maxContentBytes = 16 * 1024 * 1024;
    // Link lines beyond this many stay as they are instead of being downloaded.
    static constexpr int maxLinkLines = 100;
    static constexpr int expansionWorkers = 4;

    // `useXrayCoreWhenPossible` is read at every download.
    ProfileParser(std::shared_ptr<AppHttpClient> httpClient, std::function<bool()> useXrayCoreWhenPossible);

    // The insert record of a new, active remote profile from what `link` serves, written to `path`.
    TaskEither<ProfileEntriesCompanion, ProfileFailure> addRemote(QString id, QString path, QString link,
                                                                  std::optional<UserOverride> userOverride,
                                                                  std::optional<CancelToken> cancelToken);
    // The update record of `profile` from what its stored link serves now.
    TaskEither<ProfileEntriesCompanion, ProfileFailure> updateRemote(RemoteProfileEntity profile, QString path,
                                                                     std::optional<CancelToken> cancelToken);
    // The insert record of a new, active local profile; the caller has written `content` to `path`.
    TaskEither<ProfileEntriesCompanion, ProfileFailure> addLocal(QString content, QString id, QString path);
    // The update record of `profile` with the edited content at `path`.
    static std::expected<ProfileEntriesCompanion, ProfileFailure> offlineUpdate(const ProfileEntity& profile,
                                                                                const QString& path);

    // `profile` with its name, last update, update options and subscription figures derived anew. Reads `path` only
    // for a local profile that has no other name.
    static std::expected<ProfileEntity, ProfileFailure> parse(const ProfileEntity& profile, const QString& path);
    // Replaces every line of the file that is a web link by what it serves (four downloads at a time) and trims every
    // other line. A cancelled token stops the downloads; lines not reached stay as they were.
    QCoro::Task<void> expandRemoteLinesInParallel(CancelToken cancelToken, QString path);

private:
    // The insert or update record (`toRecord`) of `profile` parsed with the content at `path`.
    static std::expected<ProfileEntriesCompanion, ProfileFailure>
    parsedRecord(const ProfileEntity& profile, const QString& path,
                 ProfileEntriesCompanion (*toRecord)(const ProfileEntity&));
    // Downloads `link` into `path` and expands its lines; yields the provider headers kept from the response and the
    // content.
    TaskEither<HeaderMap, ProfileFailure> downloadProfile(QString link, QString path,
                                                          std::optional<CancelToken> cancelToken);
    std::optional<QString> downloadUserAgent() const;

    std::shared_ptr<AppHttpClient> m_httpClient;
    std::function<bool()> m_useXrayCoreWhenPossible;
    const Logger m_logger = Logger::forType<ProfileParser>();
};

// Content past ProfileParser::maxContentBytes; `bytes` is its size, or as far as it was counted when the rest was
// never fetched.
class ProfileContentTooLarge : public std::runtime_error {
public:
    explicit ProfileContentTooLarge(qint64 bytes);
    ProfileTooLargeFailure failure() const { return {{}, m_bytes, ProfileParser::maxContentBytes}; }

private:
    qint64 m_bytes;
};

QString textOf(const std::shared_ptr<ProfileParser>& parser);

} // namespace zelno
