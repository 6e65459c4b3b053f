/*
 * Checks how errors of many kinds turn into an ErrorPair, a headline with an optional detail.
 * Values go into errorToPair either directly or inside an exception_ptr, and an unexpected failure
 * that holds another error is presented as that inner error. Further tests compare the HTTP
 * headlines with the real catalogue, put an action's name in place of the headline, and cover the
 * thrown form of failures and the comparison of unexpected ones.
 */
#include "core/localization/translations.h"
#include "core/model/error_presenter.h"
#include "core/model/failure_error.h"
#include "core/model/http_error_presenter.h"
#include "sample_failure.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::sample;

namespace {

// Packs an HTTP error as an exception_ptr, the form in which unexpected failures hold the error
// they wrap.
std::exception_ptr httpError(HttpClientErrorKind kind, const char* message) {
    return makeErrorPtr(HttpClientError(kind, QString::fromLatin1(message)));
}

// The call is stored as a function because the rows pass different argument types to errorToPair,
// which one data field could not hold. It also lets the test body supply the lookup.
struct PairCase {
    const char* name;
    std::function<ErrorPair(const TextLookup&)> present;
    ErrorPair expected;
};

class ModelErrorToPair : public testing::TestWithParam<PairCase> {};

TEST_P(ModelErrorToPair, FirstMatchingCaseWins) {
    const FakeTextLookup t;
    EXPECT_EQ(GetParam().present(t), GetParam().expected);
}

// Headline shared by the rows whose error has none of its own, such as gRPC errors, standard
// exceptions and plain text; there the detail carries the information.
const QString kUnexpected = QStringLiteral("Unexpected error");

// An expected detail of nullopt means none at all. The last rows cover inputs with nothing to
// read: a thrown int gives "unknown error" and an empty exception_ptr gives "null". A GrpcError
// without a message falls back to its code and code name.
INSTANTIATE_TEST_SUITE_P(
    Model, ModelErrorToPair,
    testing::Values(
        PairCase{"GrpcErrorWithMessage",
                 [](const TextLookup& t) { return errorToPair(t, GrpcError(14, QStringLiteral("core is down"))); },
                 {kUnexpected, QStringLiteral("core is down")}},
        PairCase{"GrpcErrorWithoutMessage",
                 [](const TextLookup& t) { return errorToPair(t, GrpcError(14)); },
                 {kUnexpected, QStringLiteral("gRPC Error (code: 14, codeName: UNAVAILABLE)")}},
        PairCase{"ThrownGrpcError",
                 [](const TextLookup& t) {
                     // The thrown form must be unpacked and give the same kind of pair as the bare
                     // GrpcError above.
                     return errorToPair(t, makeErrorPtr(GrpcError(2, QStringLiteral("HTTP/2 error"))));
                 },
                 {kUnexpected, QStringLiteral("HTTP/2 error")}},
        PairCase{"UnexpectedFailureWrappingReceiveTimeout",
                 [](const TextLookup& t) {
                     // Goes through three layers: SampleFailure holds SampleUnexpected, which
                     // holds the exception_ptr with the HTTP error. The timeout's headline comes
                     // out, and its message "read timed out" is dropped.
                     return errorToPair(t, SampleFailure{SampleUnexpected{
                                               {httpError(HttpClientErrorKind::receiveTimeout, "read timed out")}}});
                 },
                 {QStringLiteral("Connection timeout"), std::nullopt}},
        PairCase{"UnexpectedFailureWrappingGrpcError",
                 [](const TextLookup& t) {
                     // SampleUnexpected is passed here without SampleFailure around it, so
                     // unwrapping must work for the alternative on its own as well.
                     return errorToPair(
                         t, SampleUnexpected{{makeErrorPtr(GrpcError(13, QStringLiteral("config rejected")))}});
                 },
                 {kUnexpected, QStringLiteral("config rejected")}},
        PairCase{"UnexpectedFailureWrappingText",
                 [](const TextLookup& t) {
                     // The wrapped error may be a plain QString, whose text becomes the detail.
                     return errorToPair(
                         t, SampleFailure{SampleUnexpected{{makeErrorPtr(QStringLiteral("failed to start core"))}}});
                 },
                 {kUnexpected, QStringLiteral("failed to start core")}},
        PairCase{"UnexpectedFailureWithoutErrorPresentsItself",
                 [](const TextLookup& t) { return errorToPair(t, SampleFailure{SampleUnexpected{}}); },
                 {QStringLiteral("errors.profiles.unexpected"), std::nullopt}},
        PairCase{"BareUnexpectedFailureWithoutError",
                 [](const TextLookup& t) {
                     // With no inner error and no presentation of its own, this type falls back to
                     // its text form, where the missing error is written as null. SampleUnexpected
                     // in the row above differs: it presents itself.
                     return errorToPair(t, UnexpectedFailure{{}, QStringLiteral("#0 run")});
                 },
                 {kUnexpected, QStringLiteral("UnexpectedFailure(error: null, stackTrace: #0 run)")}},
        PairCase{"FailurePresentsItself",
                 [](const TextLookup& t) {
                     // A failure that is not an unexpected one supplies its own headline, and its
                     // message becomes the detail.
                     return errorToPair(t, SampleFailure{SampleInvalidConfig{{}, QStringLiteral("no outbounds")}});
                 },
                 {QStringLiteral("errors.profiles.invalidConfig"), QStringLiteral("no outbounds")}},
        PairCase{"ThrownFailure",
                 [](const TextLookup& t) { return errorToPair(t, makeErrorPtr(SampleFailure{SampleNotFound{}})); },
                 {QStringLiteral("errors.profiles.notFound"), std::nullopt}},
        PairCase{"ThrownUnexpectedFailureWrappingBadCertificate",
                 [](const TextLookup& t) {
                     // Here the outer failure is itself thrown, so there are two exception_ptr
                     // layers to open. Unlike a timeout, a bad certificate keeps its message as
                     // the detail.
                     return errorToPair(t, makeErrorPtr(SampleFailure{SampleUnexpected{
                                               {httpError(HttpClientErrorKind::badCertificate, "expired")}}}));
                 },
                 {QStringLiteral("Bad certificate"), QStringLiteral("expired")}},
        PairCase{"HttpClientError",
                 [](const TextLookup& t) {
                     return errorToPair(t, HttpClientError(HttpClientErrorKind::connectionError,
                                                           QStringLiteral("connection refused")));
                 },
                 {QStringLiteral("Connection error"), QStringLiteral("connection refused")}},
        PairCase{"StandardException",
                 [](const TextLookup& t) {
                     // For exceptions derived from std::exception the detail is the text of
                     // what().
                     return errorToPair(t, std::make_exception_ptr(std::runtime_error("disk full")));
                 },
                 {kUnexpected, QStringLiteral("disk full")}},
        PairCase{"PlainText",
                 [](const TextLookup& t) { return errorToPair(t, QStringLiteral("plain words")); },
                 {kUnexpected, QStringLiteral("plain words")}},
        PairCase{"ThrownValueOfUnknownType",
                 [](const TextLookup& t) { return errorToPair(t, std::make_exception_ptr(42)); },
                 {kUnexpected, QStringLiteral("unknown error")}},
        PairCase{"NoError",
                 [](const TextLookup& t) { return errorToPair(t, std::exception_ptr()); },
                 {kUnexpected, QStringLiteral("null")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A row that gives only a headline in expected leaves the detail unset.
struct HttpCase {
    const char* name;
    HttpClientErrorKind kind;
    ErrorPair expected;
};

class ModelHttpErrorPresenter : public testing::TestWithParam<HttpCase> {};

TEST_P(ModelHttpErrorPresenter, EachKindHasItsHeadline) {
    // Uses the real catalogue and not the fake lookup, so a changed English headline fails here.
    const Translations t;
    // Every kind gets status 503, yet no expected pair mentions it: the status must not reach the
    // user's text.
    const HttpClientError error(GetParam().kind, QStringLiteral("details"), 503);
    EXPECT_EQ(HttpErrorPresenter::present(error, t), GetParam().expected);
    // The general entry point has to agree with the HTTP presenter called directly.
    EXPECT_EQ(errorToPair(t, error), GetParam().expected);
}

// Must equal the message given to the error in the test body above, since it is expected back as
// the detail.
const QString kDetails = QStringLiteral("details");

// The three timeouts share one headline and drop the message; the other kinds keep it. Cancel and
// unknown share the general connection headline.
INSTANTIATE_TEST_SUITE_P(
    Model, ModelHttpErrorPresenter,
    testing::Values(
        HttpCase{"ConnectionTimeout", HttpClientErrorKind::connectionTimeout, {QStringLiteral("Connection timeout")}},
        HttpCase{"SendTimeout", HttpClientErrorKind::sendTimeout, {QStringLiteral("Connection timeout")}},
        HttpCase{"ReceiveTimeout", HttpClientErrorKind::receiveTimeout, {QStringLiteral("Connection timeout")}},
        HttpCase{"BadCertificate", HttpClientErrorKind::badCertificate, {QStringLiteral("Bad certificate"), kDetails}},
        HttpCase{"BadResponse", HttpClientErrorKind::badResponse, {QStringLiteral("Bad response"), kDetails}},
        HttpCase{
            "ConnectionError", HttpClientErrorKind::connectionError, {QStringLiteral("Connection error"), kDetails}},
        HttpCase{"Cancel", HttpClientErrorKind::cancel, {QStringLiteral("Unexpected connection error"), kDetails}},
        HttpCase{"Unknown", HttpClientErrorKind::unknown, {QStringLiteral("Unexpected connection error"), kDetails}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelErrorToPair, UnexpectedHeadlineComesFromTheCatalogue) {
    const Translations t;
    // Ties the literal headline used with the fake lookup to the text that the real catalogue
    // gives.
    EXPECT_EQ(errorToPair(t, GrpcError(14, QStringLiteral("core is down"))),
              (ErrorPair{QStringLiteral("Unexpected error"), QStringLiteral("core is down")}));
}

TEST(ModelPresentError, ActionBecomesTheHeadline) {
    const FakeTextLookup t;
    const QString action = QStringLiteral("Failed to update profile");
    // The action takes over the headline, so the error's own headline moves into the detail,
    // joined to the old detail by a line break: "Connection error" and "refused" become two lines.
    EXPECT_EQ(presentError(t, HttpClientError(HttpClientErrorKind::connectionError, QStringLiteral("refused")), action),
              (ErrorPair{action, QStringLiteral("Connection error\nrefused")}));
    // Without a detail to join, the old headline stands alone, with no trailing line break.
    EXPECT_EQ(presentError(t, SampleFailure{SampleNotFound{}}, action),
              (ErrorPair{action, QStringLiteral("errors.profiles.notFound")}));
    // The short form returns the headline only, so "down" does not appear.
    EXPECT_EQ(presentShortError(t, GrpcError(14, QStringLiteral("down"))), kUnexpected);
}

TEST(ModelFailureError, CarriesTheFailureValueAndItsTextForm) {
    const SampleFailure failure{SampleInvalidConfig{{}, QStringLiteral("bad json")}};
    try {
        throwFailure(failure);
    } catch (const FailureError& error) {
        // failure<T>() returns a pointer that is null when the held value has another type, as the
        // GrpcError query below shows. ASSERT stops the test before a null pointer could be
        // dereferenced.
        ASSERT_NE(error.failure<SampleFailure>(), nullptr);
        EXPECT_EQ(*error.failure<SampleFailure>(), failure);
        EXPECT_EQ(error.failure<GrpcError>(), nullptr);
        EXPECT_STREQ(error.what(), "SampleFailure.invalidConfig(bad json)");
        // Leaves the test on success; falling out of the handler would reach the FAIL below, which
        // is meant for the case where nothing was thrown.
        return;
    }
    FAIL() << "nothing thrown";
}

// Two exception_ptr values are equal only if they refer to the same exception object. Each
// makeErrorPtr call here makes a separate one, so equality has to rest on the text of the errors.
TEST(ModelUnexpectedFailure, ComparesErrorsByTextFormAndStackTrace) {
    const UnexpectedFailure first{makeErrorPtr(QStringLiteral("boom")), QStringLiteral("#0 a")};
    EXPECT_EQ(first, (UnexpectedFailure{makeErrorPtr(QStringLiteral("boom")), QStringLiteral("#0 a")}));
    // From here each line changes one part: the stack trace, then the error's text, then whether
    // there is an error at all.
    EXPECT_NE(first, (UnexpectedFailure{makeErrorPtr(QStringLiteral("boom")), QStringLiteral("#0 b")}));
    EXPECT_NE(first, (UnexpectedFailure{makeErrorPtr(QStringLiteral("bang")), QStringLiteral("#0 a")}));
    EXPECT_NE(first, (UnexpectedFailure{{}, QStringLiteral("#0 a")}));
    EXPECT_EQ(textOf(first), QStringLiteral("UnexpectedFailure(error: boom, stackTrace: #0 a)"));
}

} // namespace
