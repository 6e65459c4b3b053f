#include "features/connection/model/connection_failure.h"

#include "core/model/error_text.h"

#include <QHash>

namespace zelno {

namespace {

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

} // namespace

ConnectionFailure toConnectionFailure(const CoreConnectionFailure& failure) {
    return std::visit([](const auto& active) -> ConnectionFailure { return active; }, failure);
}

ConnectionFailure unexpectedConnectionFailure(const QString& text) {
    return UnexpectedConnectionFailure::withText(text);
}

ConnectionFailure currentUnexpectedConnectionFailure() {
    UnexpectedConnectionFailure failure;
    failure.error = std::current_exception();
    return failure;
}

QString textOf(const InvalidConfigOption& failure) {
    return QStringLiteral("ConnectionFailure.invalidConfigOption(message: ") + orNull(failure.message) +
           QStringLiteral(", configOptionFailure: ") +
           (failure.configOptionFailure ? textOf(*failure.configOptionFailure) : QStringLiteral("null")) + u')';
}

QString textOf(const MissingWarpLicense&) {
    return QStringLiteral("ConnectionFailure.missiingWarpLicense()");
}

QString textOf(const MissingPsiphonLicense&) {
    return QStringLiteral("ConnectionFailure.missingPsiphonLicense()");
}

ErrorPair present(const ConnectionFailure& failure, const TextLookup& t) {
    const auto text = [&t](const char* key) { return t.text(QString::fromLatin1(key)); };
    return std::visit(
        [&](const auto& active) -> ErrorPair {
            using Case = std::decay_t<decltype(active)>;
            if constexpr (std::is_same_v<Case, UnexpectedConnectionFailure>) {
                return {text("errors.connectivity.unexpected"),
                        active.error ? std::optional(errorText(active.error)) : std::nullopt};
            } else if constexpr (std::is_same_v<Case, MissingVpnPermission>) {
                return {text("errors.connectivity.missingVpnPermission"), active.message};
            } else if constexpr (std::is_same_v<Case, MissingNotificationPermission>) {
                return {text("errors.connectivity.missingNotificationPermission"), active.message};
            } else if constexpr (std::is_same_v<Case, InvalidConfigOption>) {
                // The option failure has one case, which presents the same pair whatever it wraps.
                return present(ConfigOptionFailure{}, t);
            } else if constexpr (std::is_same_v<Case, InvalidConfig>) {
                return {text("errors.singbox.invalidConfig"), active.message};
            } else if constexpr (std::is_same_v<Case, MissingWarpLicense>) {
                return {text("errors.warp.missingLicense"), text("errors.warp.missingLicenseMsg")};
            } else {
                return {text("errors.psiphon.missingLicense"), text("errors.psiphon.missingLicenseMsg")};
            }
        },
        failure);
}

} // namespace zelno

// Equal failures have equal text forms (errors compare by theirs), so the text form hashes consistently.
std::size_t std::hash<zelno::ConnectionFailure>::operator()(const zelno::ConnectionFailure& failure) const noexcept {
    return qHash(zelno::textOf(failure), failure.index());
}
