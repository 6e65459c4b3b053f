#include "core_service_fixture.h"
#include "quorvelcore/grpc_call.h"

#include <QFile>
#include <grpcpp/create_channel.h>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zelno::test {
namespace {

constexpr int kOutbounds = 5'000;
constexpr std::size_t kDefaultReceiveLimit = 4 * 1024 * 1024;
constexpr std::string_view kProtocolAndOffer = " | VLESS Reality | 10 Gbit/s | Premium | Streaming, Gaming, Torrents | "
                                               "Netflix, Disney+, YouTube Premium, BBC iPlayer | IPv6 | Low latency | "
                                               "Traffic x1.5 | Renewed monthly";

// A subscription of the usual shape, as large as a profile may be: a flag, a country, a city, a number, the protocol
// and what the server offers in every name, long enough that the listing passes gRPC's default limit.
std::string largeProfile() {
    static const char* const places[] = {"🇩🇪 Germany, Frankfurt", "🇳🇱 Netherlands, Amsterdam", "🇫🇮 Finland, Helsinki",
                                         "🇺🇸 United States, New York", "🇯🇵 Japan, Tokyo"};
    std::string config = R"({"outbounds":[)";
    for (int i = 0; i < kOutbounds; ++i) {
        const std::string number = std::to_string(10000 + i);
        config += (i ? "," : "") + std::string(R"({"type":"vless","tag":")") + places[i % 5] + " #" + number +
                  std::string(kProtocolAndOffer) + R"(","server":"node-)" + number +
                  R"(.example-provider.net","server_port":443})";
    }
    return config + "]}";
}

class LargeGroupTest : public CoreServiceFixture {
protected:
    void SetUp() override {
        CoreServiceFixture::SetUp();
        startCoreServer();
        makeService();
        setUpService();
        const QString path = folder.filePath(QStringLiteral("large.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(largeProfile()));
        file.close();
        // Only catches a hang: a start with 5,000 outbounds takes many seconds under the sanitizers on a busy machine.
        ASSERT_TRUE(runTask(service->start(path, QStringLiteral("large"), false), Millis(60000)));
    }
};

TEST_F(LargeGroupTest, AListingBeyondGrpcsDefaultLimitFailsOnADefaultChannel) {
    const auto stub = qcore::Core::NewStub(grpc::CreateChannel(server->address(), grpc::InsecureChannelCredentials()));
    grpc::ClientContext context;
    // Only catches a hang: the core serialises all 5,000 outbounds before the limit refuses them.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
    const auto reader = stub->OutboundsInfo(&context, qcommon::Empty());
    qcore::OutboundGroupList list;
    EXPECT_FALSE(reader->Read(&list));
    EXPECT_EQ(reader->Finish().error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
}

TEST_F(LargeGroupTest, TheServiceReceivesAGroupOfFiveThousandOutbounds) {
    std::shared_ptr<const qcore::OutboundGroup> group;
    auto subscription = service->watchGroup().listen([&](const std::shared_ptr<const qcore::OutboundGroup>& value) {
        if (value && !value->items().empty())
            group = value;
    });
    ASSERT_TRUE(waitUntil([&] { return group != nullptr; }, Millis(60000)));

    ASSERT_EQ(group->items_size(), kOutbounds);
    EXPECT_EQ(group->tag(), "select");
    EXPECT_EQ(group->items(kOutbounds - 1).tagdisplay(), "🇯🇵 Japan, Tokyo #14999" + std::string(kProtocolAndOffer));
    // The listing carries two groups of every outbound, so one group alone is more than half the old limit.
    EXPECT_GT(group->ByteSizeLong() * 2, kDefaultReceiveLimit);
}

TEST_F(LargeGroupTest, TheActiveGroupsArriveToo) {
    QList<qcore::OutboundGroup> groups;
    auto subscription = service->watchActiveGroups().listen([&](const QList<qcore::OutboundGroup>& value) {
        if (!value.isEmpty())
            groups = value;
    });
    ASSERT_TRUE(waitUntil([&] { return !groups.isEmpty(); }, Millis(60000)));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].items_size(), kOutbounds);
}

// A large answer's strings are on the heap and reached only from its arena's blocks, which are mappings of their own:
// the leak checker has to see into them, or every listing still held when it looks is reported as leaked.
TEST(AnswerArena, AHeldAnswerIsNoLeak) {
    detail::AnswerSlot<qcore::OutboundGroup, std::shared_ptr<const qcore::OutboundGroup>> slot;
    qcore::OutboundGroup* answer = slot.next();
    for (int index = 0; index < 100; ++index)
        answer->add_items()->set_tagdisplay("🇯🇵 Japan, Tokyo #" + std::to_string(index) + " | VLESS Reality");
    const std::shared_ptr<const qcore::OutboundGroup> held = slot.take();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    EXPECT_EQ(held->items(99).tagdisplay(), "🇯🇵 Japan, Tokyo #99 | VLESS Reality");
}

} // namespace
} // namespace zelno::test
