/*
 * Pins down how GrpcError sorts failures and how it prints itself. A table of named cases feeds
 * one parameterised test that checks isUnavailable() and isTransport() together, and a separate
 * test covers the text form.
 */
#include "core/model/grpc_error.h"

#include <gtest/gtest.h>

using namespace zelno;

namespace {

struct KindCase {
    const char* name;
    GrpcError error;
    bool unavailable;
    bool transport;
};

class GrpcErrorKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(GrpcErrorKinds, TellWhetherTheCoreAnswered) {
    EXPECT_EQ(GetParam().error.isUnavailable(), GetParam().unavailable);
    EXPECT_EQ(GetParam().error.isTransport(), GetParam().transport);
}

// Status unavailable counts as both kinds, with or without a message. Status unknown counts as
// transport when its message reports an HTTP/2 error, but the words "HTTP/2" under status internal
// do not, so code and message both matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrpcErrorKinds,
    ::testing::Values(
        KindCase{"notServing", GrpcError(GrpcStatusCode::unavailable, QStringLiteral("failed to connect")), true, true},
        KindCase{"unavailableWithoutMessage", GrpcError(14), true, true},
        KindCase{"http2Failure", GrpcError(GrpcStatusCode::unknown, QStringLiteral("HTTP/2 error: stream reset")),
                 false, true},
        KindCase{"unknownAnswer", GrpcError(GrpcStatusCode::unknown, QStringLiteral("core refused")), false, false},
        KindCase{"unknownWithoutMessage", GrpcError(GrpcStatusCode::unknown), false, false},
        KindCase{"http2WordsInAnotherCode", GrpcError(GrpcStatusCode::internal, QStringLiteral("HTTP/2 frame")), false,
                 false},
        KindCase{"deadline", GrpcError(GrpcStatusCode::deadlineExceeded), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GrpcError, NamesItsCodeInItsTextForm) {
    EXPECT_EQ(GrpcError(4).code(), GrpcStatusCode::deadlineExceeded);
    EXPECT_EQ(textOf(GrpcError(GrpcStatusCode::unavailable, QStringLiteral("connection refused"))),
              QStringLiteral("gRPC Error (code: 14, codeName: UNAVAILABLE, message: connection refused)"));
    // 99 is not a gRPC status, so the name falls back to UNKNOWN while the number is printed
    // unchanged.
    EXPECT_EQ(textOf(GrpcError(99)), QStringLiteral("gRPC Error (code: 99, codeName: UNKNOWN)"));
}

} // namespace
