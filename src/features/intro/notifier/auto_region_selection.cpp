/*
 * Picks a region and language once and writes them to the settings. startOnce launches
 * autoSelectRegion detached; that tries the time zone and locale first, and an exception from
 * there leads to the IP lookup. Both ways turn a country code into a RegionLocale and hand it to
 * store, which writes one setting after another. The notifier may go away during any wait, so the
 * coroutines check a Lifetime before they touch members again.
 */
#include "features/intro/notifier/auto_region_selection.h"

#include "core/http_client/app_http_client.h"
#include "core/localization/locale_preferences.h"
#include "core/model/error_text.h"
#include "core/utils/detach.h"
#include "features/intro/data/intro_services.h"
#include "features/intro/data/region_signals.h"
#include "features/intro/model/region_detector.h"
#include "features/intro/model/region_locale.h"
#include "features/settings/data/config_options.h"

#include <stdexcept>

using namespace std::chrono_literals;

namespace zelno {

namespace {

constexpr Millis kGeoIpTimeout = 2s;
const QString kBrowserUserAgent =
    QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:123.0) Gecko/20100101 Firefox/123.0");

// The "country_code" text of the answer; absent or null is the empty text, any other kind fails.
QString countryCodeOf(const std::optional<nlohmann::json>& body) {
    if (!body || !body->is_object())
        throw std::runtime_error("the answer is not a JSON object");
    const auto code = body->find("country_code");
    if (code == body->end() || code->is_null())
        return {};
    // Checked before the conversion so that a number or list fails with this message; selectByIp
    // catches the exception and logs it.
    if (!code->is_string())
        throw std::runtime_error("\"country_code\" is not a text");
    return QString::fromStdString(code->get<std::string>());
}

} // namespace

void AutoRegionSelection::startOnce() {
    if (state())
        return;
    // Set before the work begins, so a second call made while the first is still waiting already
    // returns above.
    setState(true);
    // The lambda captures nothing and takes its values as parameters: parameters are copied into
    // the coroutine frame, while captures would die with the lambda object at the end of this
    // statement.
    auto selection = [](AutoRegionSelection* self, Lifetime owner, Logger logger) -> QCoro::Task<> {
        auto selecting = self->autoSelectRegion();
        co_await std::move(selecting);
        if (owner.alive())
            logger.debug(QStringLiteral("Auto Region selection finished!"));
    }(this, lifetime(), m_logger);
    detach(std::move(selection), QStringLiteral("choosing the region"), m_logger);
}

QCoro::Task<> AutoRegionSelection::autoSelectRegion() {
    const Lifetime owner = lifetime();
    std::exception_ptr timeZoneError;
    try {
        auto byTimeZone = selectByTimeZone();
        co_await std::move(byTimeZone);
        co_return;
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch handler; the fallback
        // therefore runs after the block.
        timeZoneError = std::current_exception();
    }
    if (!owner.alive())
        co_return;
    m_logger.warning(QStringLiteral("Could not get the local country code based on timezone"),
                     errorText(timeZoneError));
    auto byIp = selectByIp();
    co_await std::move(byIp);
}

QCoro::Task<> AutoRegionSelection::selectByTimeZone() {
    const auto inputs = ref().read(regionSignalSourceProvider)->read();
    if (!inputs)
        throw std::runtime_error(inputs.error().toStdString());
    const RegionLocale chosen = RegionLocale::forCountry(
        RegionDetector::detect(inputs->utcOffsetMinutes, inputs->timeZoneName, inputs->localeName));
    m_logger.debug(QStringLiteral("Timezone Region: ") + textOf(chosen.region) + QStringLiteral(" Locale: ") +
                   textOf(chosen.locale));
    auto apply = store(chosen, true);
    co_await std::move(apply);
}

QCoro::Task<> AutoRegionSelection::selectByIp() {
    const Lifetime owner = lifetime();
    // The leading slash makes the path absolute, so it replaces any path of the service address
    // and keeps its scheme and host.
    const QUrl address = ref().read(geoIpServiceProvider).resolved(QUrl(QStringLiteral("/geoip/")));
    try {
        AppHttpClient client(kGeoIpTimeout, kBrowserUserAgent);
        auto request = client.get(address.toString());
        const HttpResult response = co_await std::move(request);
        if (!response)
            throw response.error();
        if (!owner.alive())
            co_return;
        if (response->statusCode != 200) {
            m_logger.warning(QStringLiteral("Request failed with status: ") + QString::number(response->statusCode));
            co_return;
        }
        // An answer without a country code gives the empty text, which maps to Region::other and
        // English and is still stored.
        const RegionLocale chosen = RegionLocale::forCountry(countryCodeOf(response->json));
        m_logger.debug(QStringLiteral("Region: ") + textOf(chosen.region) + QStringLiteral(" Locale: ") +
                       textOf(chosen.locale));
        auto apply = store(chosen, false);
        co_await std::move(apply);
    } catch (...) {
        if (owner.alive())
            m_logger.warning(QStringLiteral("Could not get the local country code from ip"),
                             errorText(std::current_exception()));
    }
}

QCoro::Task<> AutoRegionSelection::store(RegionLocale chosen, bool resetDirectDns) {
    const Lifetime owner = lifetime();
    // The region goes first because the resolver's default depends on it.
    auto storeRegion = ref().notifier(ConfigOptions::region).update(chosen.region);
    co_await std::move(storeRegion);
    if (!owner.alive())
        co_return;
    if (resetDirectDns) {
        // The reset entry takes the default of the region just stored.
        auto resetDns = ref().notifier(ConfigOptions::directDnsAddress).reset();
        co_await std::move(resetDns);
        if (!owner.alive())
            co_return;
    }
    auto changeLocale = ref().notifier(localePreferencesProvider).changeLocale(chosen.locale);
    co_await std::move(changeLocale);
}

} // namespace zelno
