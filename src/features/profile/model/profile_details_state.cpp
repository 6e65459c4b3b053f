/*
 * Cuts a configuration down to the outbounds and endpoints shown for editing, and describes the
 * page's state as text. The reduction parses the text, filters the outbounds one by one, takes the
 * endpoints over whole, and writes both lists into a new object; all other members are left out.
 */
#include "features/profile/model/profile_details_state.h"

#include "features/profile/model/profile_json.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

namespace zelno {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 4> kDroppedTypes = {"selector", "urltest", "dns", "block"};
constexpr std::array<std::string_view, 3> kDroppedTags = {"direct", "bypass", "direct-fragment"};

// Whether `member` of `object` is a text among `texts`; a missing, null or non-text member is none of them.
template <std::size_t N>
bool memberIsOneOf(const Json& object, const char* member, const std::array<std::string_view, N>& texts) {
    const auto found = object.find(member);
    if (found == object.end() || !found->is_string())
        return false;
    const std::string& text = found->get_ref<const std::string&>();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool isKeptOutbound(const Json& outbound) {
    if (!outbound.is_object())
        return false;
    const auto type = outbound.find("type");
    // The type has to be present and not null, and either list can drop the entry: {"type":
    // "vless", "tag": "direct"} goes because of its tag.
    return type != outbound.end() && !type->is_null() && !memberIsOneOf(outbound, "type", kDroppedTypes) &&
           !memberIsOneOf(outbound, "tag", kDroppedTags);
}

std::string compact(const Json& value) {
    // Indent -1 keeps the output on one line and false leaves non-ASCII text unescaped. The
    // replace handler substitutes U+FFFD for invalid UTF-8, where the default handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

QString textOf(const ProfileDetailsState& state) {
    return QStringLiteral("ProfileDetailsState(loadingState: ") + textOf(state.loadingState) +
           QStringLiteral(", profile: ") + textOf(state.profile) + QStringLiteral(", configContent: <") +
           QString::number(state.configContent.size()) + QStringLiteral(" characters>, isDetailsChanged: ") +
           (state.isDetailsChanged ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

std::expected<QString, QString> reduceProfileContent(const QString& configuration) {
    Json decoded;
    try {
        decoded = parseProfileJson(configuration);
    } catch (const std::runtime_error& error) {
        return std::unexpected(QString::fromUtf8(error.what()));
    }
    if (!decoded.is_object())
        return std::unexpected(QStringLiteral("the configuration is not a JSON object"));
    Json outbounds = Json::array();
    const auto listed = decoded.find("outbounds");
    // Missing or non-list outbounds count as an empty list, whereas endpoints of the wrong kind
    // are refused below.
    if (listed != decoded.end() && listed->is_array()) {
        for (const Json& outbound : *listed) {
            if (isKeptOutbound(outbound))
                outbounds.push_back(outbound);
        }
    }
    Json endpoints = Json::array();
    const auto endpointList = decoded.find("endpoints");
    // Missing and null endpoints both leave the empty list in place.
    if (endpointList != decoded.end() && !endpointList->is_null()) {
        if (!endpointList->is_array())
            return std::unexpected(QStringLiteral("\"endpoints\" is not a list"));
        endpoints = *endpointList;
    }
    // Joined by hand, which fixes the order and spacing: an input of {} gives {"outbounds":
    // [],"endpoints":[] }.
    return QString::fromStdString("{\"outbounds\": " + compact(outbounds) + ",\"endpoints\":" + compact(endpoints) +
                                  " }");
}

} // namespace zelno
