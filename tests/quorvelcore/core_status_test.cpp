/*
 * Checks how a CoreStatus is built, compared and read, with no core running: the inputs are made
 * in memory. One table feeds core answers to fromCoreInfo and compares the statuses; a second
 * feeds statuses to getCoreAlert and compares the text of the failure, if there is one. Plain
 * tests cover equality, hashing, text forms and the order of CoreAlert's values. The last test
 * joins both conversions, from a core answer through the status to the failure.
 */
#include "core/model/error_text.h"
#include "quorvelcore/core_status.h"
#include "state/text_form.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <unordered_set>

namespace zelno {
namespace {

// An argument left at nullopt leaves its field untouched, so response(qcore::STOPPED) carries the
// state and nothing else. The rows need that difference between a message never sent and one that
// was.
qcore::CoreInfoResponse response(qcore::CoreStates state, std::optional<qcore::MessageType> type = std::nullopt,
                                 std::optional<std::string> message = std::nullopt) {
    qcore::CoreInfoResponse value;
    value.set_corestate(state);
    if (type)
        value.set_messagetype(*type);
    if (message)
        value.set_message(*message);
    return value;
}

// One row of the fromCoreInfo table: the answer that goes in and the status that must come out.
struct FromCoreInfoCase {
    qcore::CoreInfoResponse response;
    CoreStatus expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the row type. Without it a failing row would be printed as raw bytes.
void PrintTo(const FromCoreInfoCase& row, std::ostream* out) {
    *out << row.response.ShortDebugString();
}

class FromCoreInfoTest : public ::testing::TestWithParam<FromCoreInfoCase> {};

// Equality decides the result; the text after it is evaluated only on a failure and shows the
// answer next to the status it gave.
TEST_P(FromCoreInfoTest, MapsTheStateAndTheStopReason) {
    EXPECT_EQ(CoreStatus::fromCoreInfo(GetParam().response), GetParam().expected)
        << GetParam().response.ShortDebugString() << " gave "
        << textOf(CoreStatus::fromCoreInfo(GetParam().response)).toStdString();
}

// The default "m" is the message the rows send, so a row using it checks that the message passes
// through and otherwise differs only in its alert.
CoreStatus stoppedWith(std::optional<CoreAlert> alert, const QString& message = QStringLiteral("m")) {
    return CoreStatus::stopped(alert, message);
}

// Several message types share one alert. The five configuration and extension errors give
// emptyConfiguration, ALREADY_STOPPED joins CREATE_SERVICE, and six types give startService. EMPTY
// yields no alert but keeps its message, and the number 42, which is cast in as an unknown type,
// falls back to emptyConfiguration.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromCoreInfoTest,
    ::testing::Values(
        FromCoreInfoCase{response(qcore::STARTING), CoreStatus::starting()},
        FromCoreInfoCase{response(qcore::STARTED), CoreStatus::started()},
        FromCoreInfoCase{response(qcore::STOPPING), CoreStatus::stopping()},
        // Nothing sent but the state: no alert and the empty message.
        FromCoreInfoCase{response(qcore::STOPPED), CoreStatus::stopped(std::nullopt, QString())},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::EMPTY, "m"), stoppedWith(std::nullopt)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::EMPTY_CONFIGURATION, "m"),
                         stoppedWith(CoreAlert::emptyConfiguration)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::ERROR_BUILDING_CONFIG, "m"),
                         stoppedWith(CoreAlert::emptyConfiguration)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::ERROR_PARSING_CONFIG, "m"),
                         stoppedWith(CoreAlert::emptyConfiguration)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::ERROR_READING_CONFIG, "m"),
                         stoppedWith(CoreAlert::emptyConfiguration)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::ERROR_EXTENSION, "m"),
                         stoppedWith(CoreAlert::emptyConfiguration)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::START_COMMAND_SERVER, "m"),
                         stoppedWith(CoreAlert::startCommandServer)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::CREATE_SERVICE, "m"), stoppedWith(CoreAlert::createService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::ALREADY_STOPPED, "m"), stoppedWith(CoreAlert::createService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::START_SERVICE, "m"), stoppedWith(CoreAlert::startService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::UNEXPECTED_ERROR, "m"), stoppedWith(CoreAlert::startService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::ALREADY_STARTED, "m"), stoppedWith(CoreAlert::startService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::INSTANCE_NOT_FOUND, "m"),
                         stoppedWith(CoreAlert::startService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::INSTANCE_NOT_STOPPED, "m"),
                         stoppedWith(CoreAlert::startService)},
        FromCoreInfoCase{response(qcore::STOPPED, qcore::INSTANCE_NOT_STARTED, "m"),
                         stoppedWith(CoreAlert::startService)},
        FromCoreInfoCase{response(qcore::STOPPED, static_cast<qcore::MessageType>(42), "m"),
                         stoppedWith(CoreAlert::emptyConfiguration)}));

// A state outside the known ones is an error, unlike an unknown message type. The expected text
// gives the state as the bare number 9, quotes the message and has no entry for the type EMPTY.
TEST(CoreStatusTest, UnknownStateThrowsWithTheResponse) {
    try {
        CoreStatus::fromCoreInfo(response(static_cast<qcore::CoreStates>(9), qcore::EMPTY, "odd"));
        // Reached only if nothing was thrown. An exception of another type passes the handler
        // below and fails the test as well.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // Wrapped in std::string so that the characters are compared and not two pointers.
        EXPECT_EQ(std::string(error.what()), "unexpected status [coreState: 9 message: \"odd\"]");
    }
}

// A missing message and an empty one are different values. stopped() has neither field, while a
// stop reported by the core without a message carries the empty string.
TEST(CoreStatusTest, StoppedWithoutFieldsDiffersFromStoppedWithEmptyMessage) {
    EXPECT_NE(CoreStatus::stopped(), CoreStatus::stopped(std::nullopt, QString()));
    EXPECT_EQ(CoreStatus::stopped(CoreAlert::startFailed, "x"), CoreStatus::stopped(CoreAlert::startFailed, "x"));
    EXPECT_NE(CoreStatus::stopped(CoreAlert::startFailed, "x"), CoreStatus::stopped(CoreAlert::startService, "x"));
    EXPECT_EQ(CoreStatus::started(), CoreStatus::started());
    EXPECT_NE(CoreStatus::started(), CoreStatus::starting());

    // Equal statuses must hash alike, or the set below could keep both copies of started().
    const std::hash<CoreStatus> hash;
    EXPECT_EQ(hash(CoreStatus::stopped(CoreAlert::startFailed, "x")),
              hash(CoreStatus::stopped(CoreAlert::startFailed, "x")));
    // Six entries go in and started() is there twice, so five remain. That count also needs the
    // two stopped forms to stay apart.
    const std::unordered_set<CoreStatus> distinct{CoreStatus::stopped(),  CoreStatus::stopped(std::nullopt, QString()),
                                                  CoreStatus::starting(), CoreStatus::started(),
                                                  CoreStatus::stopping(), CoreStatus::started()};
    EXPECT_EQ(distinct.size(), 5u);
}

// A field that is not set is written as null, and a message is written without quotes.
TEST(CoreStatusTest, TextForms) {
    EXPECT_EQ(textOf(CoreStatus::stopped()), "CoreStatus.stopped(alert: null, message: null)");
    EXPECT_EQ(textOf(CoreStatus::stopped(CoreAlert::requestVPNPermission, "denied")),
              "CoreStatus.stopped(alert: CoreAlert.requestVPNPermission, message: denied)");
    EXPECT_EQ(textOf(CoreStatus::starting()), "CoreStatus.starting()");
    EXPECT_EQ(textOf(CoreStatus::started()), "CoreStatus.started()");
    EXPECT_EQ(textOf(CoreStatus::stopping()), "CoreStatus.stopping()");
}

// The position in the list is cast to the enum, so index 0 must be requestVPNPermission and index
// 7 startFailed. The loop runs over the names, so a value added to CoreAlert needs its name added
// here in the same place.
TEST(CoreAlertTest, ValuesInOrderWithTheirNames) {
    const QStringList names{"requestVPNPermission", "requestNotificationPermission",
                            "emptyConfiguration",   "startCommandServer",
                            "createService",        "startService",
                            "alreadyStarted",       "startFailed"};
    for (int index = 0; index < names.size(); ++index) {
        EXPECT_EQ(coreAlertName(static_cast<CoreAlert>(index)), names[index]);
        EXPECT_EQ(textOf(static_cast<CoreAlert>(index)), "CoreAlert." + names[index]);
    }
}

// One row of the getCoreAlert table; the status also serves as the row's printed form.
struct CoreAlertCase {
    CoreStatus status;
    std::optional<QString> expected; // the failure's text form, none for no failure
};

void PrintTo(const CoreAlertCase& row, std::ostream* out) {
    *out << textOf(row.status).toStdString();
}

class GetCoreAlertTest : public ::testing::TestWithParam<CoreAlertCase> {};

// Presence is compared first and ends the test on a mismatch, so the expected text is dereferenced
// only when it exists.
TEST_P(GetCoreAlertTest, OnlyAStopWithAnAlertIsAFailure) {
    const auto failure = CoreStatus::getCoreAlert(GetParam().status);
    ASSERT_EQ(failure.has_value(), GetParam().expected.has_value());
    if (failure)
        EXPECT_EQ(describe(*failure), *GetParam().expected);
}

// The configuration alert and the two permission alerts have failures of their own. The other
// alerts listed become the unexpected failure, whose error joins alert and message, as in
// "createService - gone"; a missing message is written as null.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetCoreAlertTest,
    ::testing::Values(CoreAlertCase{CoreStatus::started(), std::nullopt},
                      CoreAlertCase{CoreStatus::starting(), std::nullopt},
                      CoreAlertCase{CoreStatus::stopped(std::nullopt, QString()), std::nullopt},
                      CoreAlertCase{CoreStatus::stopped(CoreAlert::emptyConfiguration, "bad"),
                                    "ConnectionFailure.invalidConfig(message: bad)"},
                      CoreAlertCase{CoreStatus::stopped(CoreAlert::requestNotificationPermission, "n"),
                                    "ConnectionFailure.missingNotificationPermission(message: n)"},
                      CoreAlertCase{CoreStatus::stopped(CoreAlert::requestVPNPermission),
                                    "ConnectionFailure.missingVpnPermission(message: null)"},
                      CoreAlertCase{CoreStatus::stopped(CoreAlert::createService, "gone"),
                                    "ConnectionFailure.unexpected(error: createService - gone, stackTrace: null)"},
                      CoreAlertCase{CoreStatus::stopped(CoreAlert::startFailed),
                                    "ConnectionFailure.unexpected(error: startFailed - null, stackTrace: null)"}));

// Follows one answer through both conversions: ALREADY_STOPPED becomes the alert createService,
// and with the message "twice" the failure reads "createService - twice".
TEST(CoreStatusTest, AlreadyStoppedBecomesTheUnexpectedFailureWithAlertAndMessage) {
    const auto status = CoreStatus::fromCoreInfo(response(qcore::STOPPED, qcore::ALREADY_STOPPED, "twice"));
    const auto failure = CoreStatus::getCoreAlert(status);
    ASSERT_TRUE(failure);
    // The result is null if the failure holds another alternative, so the check below has to come
    // before the error is read.
    const auto* unexpected = std::get_if<UnexpectedConnectionFailure>(&*failure);
    ASSERT_NE(unexpected, nullptr);
    EXPECT_EQ(errorText(unexpected->error), "createService - twice");
    // A failure built from the bare text must compare equal to the one derived from the status.
    EXPECT_EQ(*failure, CoreConnectionFailure(UnexpectedConnectionFailure::withText("createService - twice")));
}

} // namespace
} // namespace zelno
