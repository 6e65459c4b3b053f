/*
 * Builds connection failures and turns them into two kinds of text: a fixed form for logs and
 * hashing, and a translated title and message for the user. Failures from the core link are
 * widened into the larger variant, while the helpers here wrap a plain text or the exception being
 * handled. On the way to the user, the core's message is stripped of protocol names by
 * coreReason(); the log form keeps the message as it came. The hash is computed from the log form,
 * so that form must stay the same for equal failures.
 */
#include "features/connection/model/connection_failure.h"

#include "core/model/error_text.h"
#include "qcommon.pb.h"
#include "qcore.pb.h"
#include "quorvelcore/core_alert.h"
#include "quorvelcore/unserved_outbounds.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace zelno {

namespace {

QString orNull(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

// `text` without the name `isName` accepts at its start and the `separator` after it; unchanged without one.
template <typename IsName> QString withoutLeadingName(const QString& text, QStringView separator, IsName isName) {
    // Only the first separator counts, and a text that starts with it has no name to remove. With
    // " - " as separator, "startFailed - a - b" becomes "a - b", while "disk - full" stays whole
    // because "disk" is no alert name.
    const qsizetype end = text.indexOf(separator);
    if (end <= 0 || !isName(text.first(end)))
        return text;
    return text.mid(end + separator.size());
}

// An alert missing from this list is not recognised, so its name would stay in the text shown to
// the user. Extend the list together with CoreAlert.
bool isAlertName(QStringView name) {
    constexpr std::array alerts{CoreAlert::requestVPNPermission, CoreAlert::requestNotificationPermission,
                                CoreAlert::emptyConfiguration,   CoreAlert::startCommandServer,
                                CoreAlert::createService,        CoreAlert::startService,
                                CoreAlert::alreadyStarted,       CoreAlert::startFailed};
    return std::ranges::any_of(alerts, [name](CoreAlert alert) { return coreAlertName(alert) == name; });
}

bool isMessageKindName(QStringView name) {
    const std::string text = name.toString().toStdString();
    qcore::MessageType type{};
    qcommon::ResponseCode code{};
    // The parsed values are discarded; only whether either enum knows the name matters.
    return qcore::MessageType_Parse(text, &type) || qcommon::ResponseCode_Parse(text, &code);
}

// The core's own reason in a text the core link wrote around it ("startFailed - failed to start core
// ERROR_BUILDING_CONFIG <reason>", "ERROR_READING_CONFIG <reason>"): the names of the protocol mean nothing to the
// user. Any other text stays as it is.
QString coreReason(const QString& text) {
    // The prefixes are peeled from the outside in, because each step looks only at the start of
    // the text. "startFailed - failed to start core ERROR_BUILDING_CONFIG bad dns" loses the alert
    // name, then the fixed phrase, then the kind, leaving "bad dns". A step whose prefix is absent
    // changes nothing.
    QString reason = withoutLeadingName(text, u" - ", isAlertName);
    const QString start = QStringLiteral("failed to start core ");
    if (reason.startsWith(start))
        reason = reason.mid(start.size());
    reason = withoutLeadingName(reason, u" ", isMessageKindName);
    // When only blanks remain after peeling, the whole original text is returned, so the user
    // still has something to read. The trimming serves this test alone.
    return reason.trimmed().isEmpty() ? text : reason;
}

std::optional<QString> coreReason(const std::optional<QString>& text) {
    return text ? std::optional(coreReason(*text)) : std::nullopt;
}

} // namespace

ConnectionFailure toConnectionFailure(const CoreConnectionFailure& failure) {
    // Each case of the core's variant must also be a case of ConnectionFailure; one that is not
    // fails to compile here.
    return std::visit([](const auto& active) -> ConnectionFailure { return active; }, failure);
}

ConnectionFailure unexpectedConnectionFailure(const QString& text) {
    return UnexpectedConnectionFailure::withText(text);
}

ConnectionFailure currentUnexpectedConnectionFailure() {
    UnexpectedConnectionFailure failure;
    // Call this from inside a catch block: elsewhere current_exception() is null, and present()
    // then shows a title without a reason.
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

QString textOf(const EngineCannotReach& failure) {
    return QStringLiteral("ConnectionFailure.engineCannotReach(service: ") + textOf(failure.service) + u')';
}

ErrorPair present(const ConnectionFailure& failure, const TextLookup& t) {
    const auto text = [&t](const char* key) { return t.text(QString::fromLatin1(key)); };
    return std::visit(
        [&](const auto& active) -> ErrorPair {
            using Case = std::decay_t<decltype(active)>;
            if constexpr (std::is_same_v<Case, UnexpectedConnectionFailure>) {
                // Without a stored error there is no reason, and the result is the general title
                // alone.
                const std::optional<QString> reason =
                    active.error ? std::optional(coreReason(errorText(active.error))) : std::nullopt;
                // Checked before the general message, and on the stripped reason rather than the
                // raw one.
                if (const auto kinds = reason ? unservedKinds(*reason) : std::nullopt)
                    return {text("errors.engine.noUsableServer.title"),
                            t.text(QStringLiteral("errors.engine.noUsableServer.message"),
                                   {{QStringLiteral("kinds"), *kinds}})};
                return {text("errors.connectivity.unexpected"), reason};
            } else if constexpr (std::is_same_v<Case, MissingVpnPermission>) {
                return {text("errors.connectivity.missingVpnPermission"), coreReason(active.message)};
            } else if constexpr (std::is_same_v<Case, MissingNotificationPermission>) {
                return {text("errors.connectivity.missingNotificationPermission"), coreReason(active.message)};
            } else if constexpr (std::is_same_v<Case, InvalidConfigOption>) {
                // The option failure has one case, which presents the same pair whatever it wraps.
                return present(ConfigOptionFailure{}, t);
            } else if constexpr (std::is_same_v<Case, InvalidConfig>) {
                return {text("errors.singbox.invalidConfig"), coreReason(active.message)};
            } else if constexpr (std::is_same_v<Case, MissingWarpLicense>) {
                return {text("errors.warp.missingLicense"), text("errors.warp.missingLicenseMsg")};
            } else if constexpr (std::is_same_v<Case, MissingPsiphonLicense>) {
                return {text("errors.psiphon.missingLicense"), text("errors.psiphon.missingLicenseMsg")};
            } else {
                // The service's name is part of the key: warp gives "errors.engine.warp.title" and
                // "errors.engine.warp.message". This last branch takes any case not tested above,
                // so a new failure case needs a branch of its own.
                const QString key = QStringLiteral("errors.engine.") + nameOf(active.service);
                return {t.text(key + QStringLiteral(".title")), t.text(key + QStringLiteral(".message"))};
            }
        },
        failure);
}

} // namespace zelno

// Equal failures have equal text forms (errors compare by theirs), so the text form hashes consistently.
std::size_t std::hash<zelno::ConnectionFailure>::operator()(const zelno::ConnectionFailure& failure) const noexcept {
    // The case index is the seed, so different cases usually hash apart even with the same text;
    // equal failures share both index and text.
    return qHash(zelno::textOf(failure), failure.index());
}
