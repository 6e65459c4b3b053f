/*
 * Holds shortText, the client's own rendering of core messages, to the protobuf library's
 * ShortDebugString. The tests build messages, render them both ways and expect equal strings, so
 * the library serves as the reference for escaping, enum values and unknown fields. The cases come
 * from a shared table of awkward strings and from valuesOf, which walks an enum's descriptor.
 */
#include "quorvelcore/core_message_text.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>
#include <vector>

namespace zelno {
namespace {

// Texts that the text format escapes: quotes, backslash, line breaks, control bytes, bytes above ASCII.
const std::vector<std::string> kTexts = {"",
                                         "Hello test",
                                         "say \"hi\" or 'bye'",
                                         "back\\slash",
                                         "line\nbreak\r\ttab",
                                         std::string("nul\0byte", 8),
                                         "\x01\x1f\x7f",
                                         "gr\xc3\xbc\xc3\x9f \xe2\x9c\x93",
                                         "trailing space "};

// Every value the protocol names, and one it does not.
std::vector<int> valuesOf(const google::protobuf::EnumDescriptor* descriptor) {
    std::vector<int> values;
    for (int i = 0; i < descriptor->value_count(); ++i)
        values.push_back(descriptor->value(i)->number());
    // One past the last declared value, which is undeclared as long as the last one declared is
    // also the highest: an enum of 0, 1, 2 yields 0, 1, 2, 3.
    values.push_back(descriptor->value(descriptor->value_count() - 1)->number() + 1);
    return values;
}

TEST(CoreMessageTextTest, HelloAnswersReadAsTheProtocolsOwnTextForm) {
    for (const auto& text : kTexts) {
        hello::HelloResponse response;
        response.set_message(text);
        EXPECT_EQ(shortText(response), response.ShortDebugString()) << text;
    }
}

TEST(CoreMessageTextTest, CoreStatusesReadAsTheProtocolsOwnTextForm) {
    std::vector<qcore::CoreInfoResponse> responses;
    for (const int state : valuesOf(qcore::CoreStates_descriptor())) {
        for (const int type : valuesOf(qcore::MessageType_descriptor())) {
            qcore::CoreInfoResponse response;
            response.set_corestate(static_cast<qcore::CoreStates>(state));
            response.set_messagetype(static_cast<qcore::MessageType>(type));
            responses.push_back(response);
        }
    }
    // Escaping is tried with one fixed state and type, since the loops above already cover the
    // pairs of enum values.
    for (const auto& text : kTexts) {
        qcore::CoreInfoResponse response;
        response.set_corestate(qcore::STOPPED);
        response.set_messagetype(qcore::UNEXPECTED_ERROR);
        response.set_message(text);
        responses.push_back(response);
    }
    for (const auto& response : responses)
        EXPECT_EQ(shortText(response), response.ShortDebugString()) << response.ShortDebugString();
}

// A newer core may send fields this client does not know; they are written by number, as before.
TEST(CoreMessageTextTest, FieldsTheClientDoesNotKnowAreWrittenToo) {
    // Field 9 as a varint 5, then field 3 "m".
    const std::string wire("\x48\x05\x1a\x01m", 5);
    hello::HelloResponse hello;
    ASSERT_TRUE(hello.ParseFromString(wire));
    EXPECT_EQ(shortText(hello), hello.ShortDebugString());
    qcore::CoreInfoResponse status;
    ASSERT_TRUE(status.ParseFromString(wire));
    EXPECT_EQ(shortText(status), status.ShortDebugString());
    // Pinned as a literal too, so the layout doesn't rest on the library alone: field 9 comes
    // first on the wire yet is printed after the known field, and the enums that were not set are
    // left out.
    EXPECT_EQ(shortText(status), "message: \"m\" 9: 5");
}

} // namespace
} // namespace zelno
