/*
 * Describes profile failures as text, turns them into localized messages, and sorts refusals of a
 * configuration into failure kinds. A refusal arrives as plain text, configRefusalFailure picks
 * the kind from its wording, and present later chooses the message for that kind. The matched
 * phrases must therefore agree exactly with what the refusing side sends.
 */
#include "features/profile/model/profile_failure.h"

#include "core/utils/byte_formatter.h"
#include "state/text_form.h"

#include <QRegularExpression>

namespace zelno {

QString textOf(const ProfileNotFoundFailure&) {
    return QStringLiteral("ProfileFailure.notFound()");
}

QString textOf(const ProfileInvalidConfigFailure& failure) {
    return QStringLiteral("ProfileFailure.invalidConfig(message: ") + describe(failure.message) +
           QStringLiteral(", configOptionFailure: ") + describe(failure.configOptionFailure) + u')';
}

QString textOf(const ProfileCancelByUserFailure& failure) {
    return QStringLiteral("ProfileFailure.cancelByUser(message: ") + describe(failure.message) + u')';
}

QString textOf(const ProfileTooLargeFailure& failure) {
    return QStringLiteral("ProfileFailure.tooLarge(bytes: ") + QString::number(failure.bytes) +
           QStringLiteral(", maxBytes: ") + QString::number(failure.maxBytes) + u')';
}

QString textOf(const ProfileTooManyValuesFailure& failure) {
    return QStringLiteral("ProfileFailure.tooManyValues(maxValues: ") + QString::number(failure.maxValues) + u')';
}

QString textOf(const ProfileNoServerFailure&) {
    return QStringLiteral("ProfileFailure.noServer()");
}

QString textOf(const CoreNotStartedFailure& failure) {
    return QStringLiteral("CoreNotStartedFailure(reason: ") + failure.reason + u')';
}

// The title is translated, while the reason is passed on as it came.
ErrorPair present(const CoreNotStartedFailure& failure, const TextLookup& t) {
    return {t.text(QStringLiteral("errors.connectivity.coreNotStarted")), failure.reason};
}

ErrorPair present(const ProfileFailure& failure, const TextLookup& t) {
    // One overload for each kind and no catch-all, so a kind added to ProfileFailure without an
    // overload here fails to compile.
    struct Presenter {
        const TextLookup& t;
        // Gives the title alone; the stored exception and stack trace are not part of the message.
        ErrorPair operator()(const ProfileUnexpectedFailure&) const {
            return {t.text(QStringLiteral("errors.profiles.unexpected"))};
        }
        ErrorPair operator()(const ProfileNotFoundFailure&) const {
            return {t.text(QStringLiteral("errors.profiles.notFound"))};
        }
        ErrorPair operator()(const ProfileInvalidConfigFailure& invalid) const {
            // A more specific option failure takes precedence, and the message beside it is then
            // not shown.
            if (invalid.configOptionFailure)
                return present(*invalid.configOptionFailure, t);
            return {t.text(QStringLiteral("errors.profiles.invalidConfig")), invalid.message};
        }
        ErrorPair operator()(const ProfileCancelByUserFailure& cancelled) const {
            return {t.text(QStringLiteral("errors.profiles.canceledByUser")), cancelled.message};
        }
        ErrorPair operator()(const ProfileTooLargeFailure& tooLarge) const {
            // Sizes are formatted for reading before they fill the placeholders; the names "size"
            // and "limit" must match those in the translated text.
            return {t.text(QStringLiteral("errors.profiles.tooLarge"),
                           {{QStringLiteral("size"), ByteFormatter::size(tooLarge.bytes)},
                            {QStringLiteral("limit"), ByteFormatter::size(tooLarge.maxBytes)}})};
        }
        ErrorPair operator()(const ProfileTooManyValuesFailure& tooMany) const {
            return {t.text(QStringLiteral("errors.profiles.tooManyValues"),
                           {{QStringLiteral("limit"), QString::number(tooMany.maxValues)}})};
        }
        ErrorPair operator()(const ProfileNoServerFailure&) const {
            return {t.text(QStringLiteral("errors.profiles.noServer"))};
        }
    };
    return std::visit(Presenter{t}, failure);
}

// Strips the leading code name, then tests the remaining words from the specific phrases to the
// general case.
ProfileFailure configRefusalFailure(const QString& refusal) {
    // The response code's name comes first; it is the protocol's word, not the user's.
    static const QRegularExpression answer(QStringLiteral(R"(^[A-Z_]+ (.+)$)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // "INVALID_ARGUMENT configuration has no proxy outbound" leaves "configuration has no proxy
    // outbound"; a refusal without such a prefix is used whole. As the dot also matches line
    // breaks, a refusal of several lines keeps all of them.
    const QRegularExpressionMatch answered = answer.match(refusal);
    const QString words = answered.hasMatch() ? answered.captured(1) : refusal;
    static const QRegularExpression tooManyValues(QStringLiteral(R"(^the profile holds more than (\d+) JSON values$)"));
    // The pattern is anchored at both ends, so the phrase inside a longer message does not count.
    // "the profile holds more than 5000 JSON values" gives a limit of 5000.
    if (const QRegularExpressionMatch match = tooManyValues.match(words); match.hasMatch())
        return ProfileTooManyValuesFailure{{}, match.captured(1).toLongLong()};
    // Share-link text without a link the core reads, and JSON without a proxy outbound.
    if (words == u"no supported outbound in the profile" || words == u"configuration has no proxy outbound" ||
        words == u"configuration has no \"outbounds\" list")
        return ProfileNoServerFailure{};
    // Unrecognized wording is not lost: it becomes the message, which present shows because no
    // option failure is set.
    return ProfileInvalidConfigFailure{{}, words, std::nullopt};
}

// Keeps the exception as a pointer, so it can outlive the handler that caught it and be rethrown
// for inspection.
ProfileFailure unexpectedProfileFailure(std::exception_ptr error, QString stackTrace) {
    return ProfileUnexpectedFailure{{std::move(error), std::move(stackTrace)}};
}

} // namespace zelno
