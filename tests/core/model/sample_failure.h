/*
 * Supplies a three-case failure variant for tests, with the two functions that turn it into text
 * and a lookup with fixed English texts. present() gives the title and optional message meant for
 * users, taking titles from a TextLookup, while textOf() gives the diagnostic form used in
 * comparisons.
 */
#pragma once

#include "core/model/error_presenter.h"
#include "core/model/failure.h"
#include "core/model/unexpected_failure.h"

#include <QHash>
#include <variant>

namespace zelno::sample {

// A small failure family shaped like the feature ones.
struct SampleUnexpected : UnexpectedFailure {};
// std::variant can be compared with == only if each of its alternatives can, so even this empty
// case needs an operator.
struct SampleNotFound {
    friend bool operator==(const SampleNotFound&, const SampleNotFound&) = default;
};
struct SampleInvalidConfig : ExpectedFailure {
    QString message;
    // The defaulted comparison covers the ExpectedFailure base as well as the message.
    friend bool operator==(const SampleInvalidConfig&, const SampleInvalidConfig&) = default;
};
using SampleFailure = std::variant<SampleUnexpected, SampleNotFound, SampleInvalidConfig>;

inline ErrorPair present(const SampleFailure& failure, const TextLookup& t) {
    if (std::holds_alternative<SampleUnexpected>(failure))
        return {t.text(QStringLiteral("errors.profiles.unexpected")), std::nullopt};
    if (std::holds_alternative<SampleNotFound>(failure))
        return {t.text(QStringLiteral("errors.profiles.notFound")), std::nullopt};
    // A case added to the variant without a branch above would reach this std::get and throw
    // std::bad_variant_access.
    return {t.text(QStringLiteral("errors.profiles.invalidConfig")), std::get<SampleInvalidConfig>(failure).message};
}

inline QString textOf(const SampleFailure& failure) {
    if (const auto* unexpected = std::get_if<SampleUnexpected>(&failure))
        return QStringLiteral("SampleFailure.unexpected(") +
               textOf(static_cast<const UnexpectedFailure&>(*unexpected)) + u')';
    if (std::holds_alternative<SampleNotFound>(failure))
        return QStringLiteral("SampleFailure.notFound()");
    // This line also assumes that the two cases above are the only others.
    return QStringLiteral("SampleFailure.invalidConfig(") + std::get<SampleInvalidConfig>(failure).message + u')';
}

// English texts of the keys the presenter reads; any other key comes back as itself.
class FakeTextLookup final : public TextLookup {
public:
    // The second argument is ignored. The "errors.profiles" keys have no entry here, so tests see
    // those keys themselves as titles.
    QString text(const QString& dottedKey, const QHash<QString, QString>& = {}) const override {
        static const QHash<QString, QString> texts{
            {QStringLiteral("errors.unexpected"), QStringLiteral("Unexpected error")},
            {QStringLiteral("errors.connection.unexpected"), QStringLiteral("Unexpected connection error")},
            {QStringLiteral("errors.connection.timeout"), QStringLiteral("Connection timeout")},
            {QStringLiteral("errors.connection.badResponse"), QStringLiteral("Bad response")},
            {QStringLiteral("errors.connection.connectionError"), QStringLiteral("Connection error")},
            {QStringLiteral("errors.connection.badCertificate"), QStringLiteral("Bad certificate")},
        };
        return texts.value(dottedKey, dottedKey);
    }
};

} // namespace zelno::sample
