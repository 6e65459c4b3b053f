#include "features/updater/data/update_service.h"

#include "core/http_client/http_exchange.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QStringList>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace zelno {

namespace {

constexpr Millis kManifestTimeout = 5s;

QString withoutBuild(const QString& version) {
    return version.section(u'+', 0, 0).trimmed();
}

// Every dotted part as a number; none when a part is not one.
std::optional<QList<qlonglong>> readSegments(const QString& version) {
    QList<qlonglong> numbers;
    for (const QString& part : withoutBuild(version).split(u'.')) {
        bool ok = false;
        numbers << part.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

// The number each dotted part starts with ("1.3.0-beta" gives 1, 3, 0), up to the first part without one.
QList<qlonglong> leadingNumbers(const QString& version) {
    QList<qlonglong> numbers;
    for (const QString& part : withoutBuild(version).split(u'.')) {
        qsizetype digits = 0;
        while (digits < part.size() && part[digits].isDigit())
            ++digits;
        if (digits == 0)
            break;
        numbers << part.left(digits).toLongLong();
    }
    return numbers;
}

// Negative when `a` is lower, positive when higher; a missing position counts as 0.
int compareNumbers(const QList<qlonglong>& a, const QList<qlonglong>& b) {
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qlonglong left = a.value(i, 0);
        const qlonglong right = b.value(i, 0);
        if (left != right)
            return left > right ? 1 : -1;
    }
    return 0;
}

bool isHttpsLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

} // namespace

UpdateService::UpdateService(QUrl manifestUrl, QString installedVersion)
    : m_manifestUrl(std::move(manifestUrl))
    , m_installedVersion(std::move(installedVersion)) {}

bool UpdateService::isNewer(const QString& latest, const QString& current) {
    const auto latestSegments = readSegments(latest);
    const auto currentSegments = readSegments(current);
    if (latestSegments && currentSegments)
        return compareNumbers(*latestSegments, *currentSegments) > 0;
    // Both start with a version number: a lower one is never offered, so "1.2.0-beta" does not replace 1.3.0.
    const QList<qlonglong> latestNumbers = leadingNumbers(latest);
    const QList<qlonglong> currentNumbers = leadingNumbers(current);
    if (!latestNumbers.isEmpty() && !currentNumbers.isEmpty() && compareNumbers(latestNumbers, currentNumbers) < 0)
        return false;
    return latest.trimmed() != current.trimmed();
}

std::optional<UpdateManifest> UpdateService::offerFrom(const UpdateManifest& manifest,
                                                       const QString& installedVersion) {
    if (manifest.latestVersion.isEmpty() || manifest.downloadUrl.isEmpty())
        return std::nullopt;
    // The link is opened outside the app: anything but https could run a local file or loop back as a deep link.
    if (!isHttpsLink(manifest.downloadUrl))
        return std::nullopt;
    if (!isNewer(manifest.latestVersion, installedVersion))
        return std::nullopt;
    return manifest;
}

QCoro::Task<> UpdateService::checkForUpdates(std::shared_ptr<UpdatePrompt> prompt) const {
    const QUrl manifestUrl = m_manifestUrl;
    const QString installedVersion = m_installedVersion;
    try {
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        HttpRequestSpec request{.url = manifestUrl, .userAgent = {}, .authorization = {}, .downloadPath = {}};
        auto exchange = HttpExchange::run(network, std::move(request), kManifestTimeout, CancelToken());
        const HttpExchangeResult response = co_await std::move(exchange);
        if (!response || !response->json)
            co_return;
        const auto manifest = UpdateManifest::fromJson(*response->json);
        const auto offer = manifest ? offerFrom(*manifest, installedVersion) : std::nullopt;
        if (!offer || !prompt->isShown())
            co_return;
        auto shown = prompt->showUpdate(*offer);
        co_await std::move(shown);
    } catch (...) {
        // A failed check is not worth the user's attention: the next showing of the home page checks again.
    }
}

} // namespace zelno
