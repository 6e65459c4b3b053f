/*
 * Sends the core server input it must refuse: bytes that parse as no message, JSON nested 200,000
 * levels deep, numbers too large for a double, and a folder in place of a configuration file.
 * Unreadable bytes are refused by a gRPC status, while bad JSON comes back in a call that
 * succeeds, with the error inside the response. The tests then end with a plain SayHello, since a
 * refusal counts only if the process survives it. The parameterized test takes its method paths
 * from the linked protobuf descriptors, and a separate count guards that list.
 */
#include "core_server_fixture.h"

#include <future>
#include <google/protobuf/descriptor.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>

namespace zelno::test {
namespace {

// Field 1, length-delimited, with a length whose varint never ends: no message of any type parses from it.
const std::string kNotAMessage = "\x0a\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff";

// Every method path of the services the core server serves, read from their definitions.
std::vector<std::string> everyMethodPath() {
    std::vector<std::string> paths;
    // FindServiceByName returns null for a service whose definition is not linked in. The loop
    // below then adds nothing for it, so a wrong name here shortens the list without an error;
    // CoverEveryServedService catches that by its count.
    for (const char* name : {"qcore.Core", "hello.Hello", "qstandin.Control"}) {
        const auto* service = google::protobuf::DescriptorPool::generated_pool()->FindServiceByName(name);
        for (int index = 0; service != nullptr && index < service->method_count(); ++index)
            paths.push_back("/" + service->full_name() + "/" + service->method(index)->name());
    }
    return paths;
}

class MalformedRequestTest : public CoreServerFixture {
protected:
    // A crashed or stuck core shows up here as a failed call, even when the refusal before it
    // looked right.
    void expectStillServing() {
        hello::HelloRequest request;
        request.set_name("test");
        hello::HelloResponse response;
        EXPECT_TRUE(hello->SayHello(context().get(), request, &response).ok());
    }
};

// The fixture base already brings the gtest Test class, so only the parameter interface is added;
// WithParamInterface's companion TestWithParam would bring Test in a second time.
class UnreadableRequestTest : public MalformedRequestTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnreadableRequestTest, IsRefusedAndTheCoreKeepsServing) {
    // A typed stub would serialize a valid message, so the generic one is used: it sends raw bytes
    // to a path given as text.
    grpc::GenericStub stub(grpc::CreateChannel(server->address(), grpc::InsecureChannelCredentials()));
    grpc::Slice slice(kNotAMessage);
    grpc::ByteBuffer request(&slice, 1);
    grpc::ByteBuffer response;
    std::promise<grpc::Status> done;
    // The call is asynchronous, so its context, buffers and promise must outlive it; the named
    // variable keeps the context until the future below has its status.
    const auto callContext = context();
    stub.UnaryCall(callContext.get(), GetParam(), grpc::StubOptions(), &request, &response,
                   [&done](grpc::Status status) { done.set_value(std::move(status)); });

    EXPECT_EQ(done.get_future().get().error_code(), grpc::StatusCode::INTERNAL);
    expectStillServing();
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, UnreadableRequestTest, ::testing::ValuesIn(everyMethodPath()),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in a parameter's
                             // name: "/hello.Hello/SayHello" becomes "hello_Hello_SayHello".
                             auto name = info.param.substr(1);
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

TEST(MalformedRequestMethods, CoverEveryServedService) {
    // 13 core methods, the probe and the 9 control methods.
    EXPECT_EQ(everyMethodPath().size(), 23u);
}

// Copying and printing JSON recurse once per level, so text nested without end must not reach them.
TEST_F(MalformedRequestTest, DeeplyNestedOptionsAreRefusedAndTheCoreKeepsServing) {
    constexpr int depth = 200'000;
    qcore::ChangeQuorvelSettingsRequest options;
    // The brackets balance, so the text is valid JSON and only its depth can be the reason for
    // refusal. At about 400,000 bytes it stays below gRPC's default 4 MB limit for a received
    // message.
    options.set_quorvelsettingsjson(R"({"route-rule":{"rules":)" + std::string(depth, '[') + std::string(depth, ']') +
                                    "}}");
    qcore::CoreInfoResponse answer;
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), options, &answer).ok());
    EXPECT_EQ(answer.messagetype(), qcore::ERROR_PARSING_CONFIG);
    EXPECT_EQ(answer.message(), "invalid options JSON nested deeper than 100 levels");

    qcore::ParseRequest full;
    full.set_configpath(write("config.json", kTwoProxies));
    qcore::ParseResponse parsed;
    ASSERT_TRUE(core->Parse(context().get(), full, &parsed).ok());
    EXPECT_EQ(parsed.responsecode(), qcommon::OK);
    // The refused options are still expected here unchanged, and the Parse before them succeeds
    // all the same.
    EXPECT_EQ(received().last_options_json(), options.quorvelsettingsjson());
    expectStillServing();
}

TEST_F(MalformedRequestTest, DeeplyNestedProfileIsRefusedAndTheCoreKeepsServing) {
    constexpr int depth = 200'000;
    const auto profile =
        write("profile", R"({"outbounds":[{"type":"vless","tag":"a","server":"127.0.0.1","server_port":1,"x":)" +
                             std::string(depth, '[') + std::string(depth, ']') + "}]}");
    qcore::ParseRequest request;
    request.set_configpath(path("out.json"));
    request.set_temppath(profile);
    qcore::ParseResponse response;
    ASSERT_TRUE(core->Parse(context().get(), request, &response).ok());
    EXPECT_EQ(response.responsecode(), qcommon::FAILED);
    EXPECT_EQ(response.message(), "invalid JSON nested deeper than 100 levels");

    // The same nesting now goes in through start, which reports it by message type instead of a
    // response code.
    const auto config = write("config.json", R"({"outbounds":[{"type":"vless","tag":"a","server":"127.0.0.1",)"
                                             R"("server_port":1,"x":)" +
                                                 std::string(depth, '[') + std::string(depth, ']') + "}]}");
    const auto started = start(config);
    EXPECT_EQ(started.messagetype(), qcore::ERROR_PARSING_CONFIG);
    expectStillServing();
}

// nlohmann reports such a number as out of range, not as a syntax error, quoting it.
TEST_F(MalformedRequestTest, NumberOutOfRangeIsRefusedWithoutQuotingTheTextAndTheCoreKeepsServing) {
    qcore::ChangeQuorvelSettingsRequest options;
    // A double ends near 1.8e308, so 1e999 is well-formed JSON that no double can hold.
    options.set_quorvelsettingsjson(R"({"lan-sharing-password":"s3cret","mtu":1e999})");
    qcore::CoreInfoResponse answer;
    ASSERT_TRUE(core->ChangeQuorvelSettings(context().get(), options, &answer).ok());
    EXPECT_EQ(answer.messagetype(), qcore::ERROR_PARSING_CONFIG);
    // Comparing the whole message also proves that the password beside the number is not repeated
    // in it.
    EXPECT_EQ(answer.message(), "invalid options JSON with a number out of range");

    const std::string outOfRange =
        R"({"outbounds":[{"type":"vless","tag":"a","server":"127.0.0.1","server_port":1e999}]})";
    qcore::ParseRequest request;
    request.set_configpath(path("out.json"));
    request.set_temppath(write("profile", outOfRange));
    qcore::ParseResponse response;
    ASSERT_TRUE(core->Parse(context().get(), request, &response).ok());
    EXPECT_EQ(response.responsecode(), qcommon::FAILED);
    EXPECT_EQ(response.message(), "invalid JSON with a number out of range");

    const auto started = start(write("config.json", outOfRange));
    EXPECT_EQ(started.messagetype(), qcore::ERROR_PARSING_CONFIG);
    EXPECT_EQ(started.corestate(), qcore::STOPPED);
    EXPECT_EQ(started.message(), "invalid JSON with a number out of range");
    expectStillServing();
}

TEST_F(MalformedRequestTest, FolderGivenAsConfigurationIsRefused) {
    const auto started = start(folder.path().toStdString());
    EXPECT_EQ(started.corestate(), qcore::STOPPED);
    // Which error a folder gives is left open; it only has to be one.
    EXPECT_NE(started.messagetype(), qcore::EMPTY);
    expectStillServing();
}

} // namespace
} // namespace zelno::test
