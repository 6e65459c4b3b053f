#include "core_service_fixture.h"
#include "quorvelcore/core_client.h"

#include <QFile>
#include <grpcpp/create_channel.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/support/byte_buffer.h>
#include <string>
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
    // Each group keeps its active outbound, the one the home page shows.
    ASSERT_EQ(groups[0].items_size(), 1);
    EXPECT_EQ(groups[0].selected(), groups[0].items(0).tag());
    EXPECT_EQ(groups[0].items(0).tagdisplay(), "🇩🇪 Germany, Frankfurt #10000" + std::string(kProtocolAndOffer));
}

// A listing as the core serializes it.
grpc::ByteBuffer serialized(const qcore::OutboundGroupList& list) {
    grpc::ByteBuffer buffer;
    bool own = false;
    EXPECT_TRUE(grpc::SerializationTraits<qcore::OutboundGroupList>::Serialize(list, &buffer, &own).ok());
    return buffer;
}

grpc::ByteBuffer bytes(const std::string& text) {
    grpc::Slice slice(text);
    return grpc::ByteBuffer(&slice, 1);
}

// Two groups of three outbounds each, the selected first, with every field of a group set, and a group without any.
qcore::OutboundGroupList listing() {
    qcore::OutboundGroupList list;
    for (const char* tag : {"select", "auto"}) {
        auto& group = *list.add_items();
        group.set_tag(tag);
        group.set_type("selector");
        group.set_selected("beta");
        group.set_selectable(true);
        group.set_is_expand(true);
        for (const char* outbound : {"beta", "alpha", "gamma"}) {
            auto& item = *group.add_items();
            item.set_tag(outbound);
            item.set_host(std::string(outbound) + ".example.net");
            item.set_urltestdelay(120);
        }
    }
    list.add_items()->set_tag("empty");
    return list;
}

TEST(GroupListingTest, TheMainGroupsKeepEachGroupWithItsFirstOutboundOnly) {
    const auto list = listing();
    auto buffer = serialized(list);
    MainGroups main;
    ASSERT_TRUE(readMainGroups(&buffer, &main).ok());
    EXPECT_FALSE(buffer.Valid());
    ASSERT_EQ(main.groups.size(), 3);
    for (int index = 0; index < 2; ++index) {
        qcore::OutboundGroup expected = list.items(index);
        expected.mutable_items()->DeleteSubrange(1, 2);
        EXPECT_EQ(main.groups[index].SerializeAsString(), expected.SerializeAsString()) << index;
    }
    EXPECT_EQ(main.groups[2].tag(), "empty");
    EXPECT_EQ(main.groups[2].items_size(), 0);
}

TEST(GroupListingTest, TheShownGroupIsTheFirstWhole) {
    const auto list = listing();
    auto buffer = serialized(list);
    FirstGroup first;
    ASSERT_TRUE(readFirstGroup(&buffer, &first).ok());
    EXPECT_FALSE(buffer.Valid());
    ASSERT_TRUE(first.group);
    EXPECT_EQ(first.group->SerializeAsString(), list.items(0).SerializeAsString());
}

TEST(GroupListingTest, AStoppedCoresEmptyListingHasNoGroups) {
    auto forMain = serialized(qcore::OutboundGroupList());
    MainGroups main;
    ASSERT_TRUE(readMainGroups(&forMain, &main).ok());
    EXPECT_TRUE(main.groups.isEmpty());
    auto forPage = serialized(qcore::OutboundGroupList());
    FirstGroup first;
    ASSERT_TRUE(readFirstGroup(&forPage, &first).ok());
    EXPECT_FALSE(first.group);
}

TEST(GroupListingTest, AListingCutShortOrWrongCannotBeRead) {
    const std::string whole = listing().SerializeAsString();
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"CutInTheFirstGroup", whole.substr(0, 20)},
        {"CutInTheLastGroup", whole.substr(0, whole.size() - 3)},
        // A group whose length says more than there is.
        {"GroupLongerThanTheListing", std::string("\x0a\x7f\x0a\x01s", 5)},
        {"NotAListing", std::string("\xff\xff\xff", 3)},
    };
    for (const auto& badly : cases) {
        auto forMain = bytes(badly.text);
        MainGroups main;
        const auto mainRead = readMainGroups(&forMain, &main);
        EXPECT_EQ(mainRead.error_code(), grpc::StatusCode::INTERNAL) << badly.name;
        EXPECT_EQ(mainRead.error_message(), "the core's group listing cannot be read") << badly.name;
        auto forPage = bytes(badly.text);
        FirstGroup first;
        EXPECT_EQ(readFirstGroup(&forPage, &first).error_code(), grpc::StatusCode::INTERNAL) << badly.name;
    }
}

// A large group's strings are on the heap and reached only from its arena's blocks, which are mappings of their own:
// the leak checker has to see into them, or every group still shown when it looks is reported as leaked.
TEST(GroupListingTest, AHeldGroupIsNoLeak) {
    qcore::OutboundGroupList list;
    auto& group = *list.add_items();
    for (int index = 0; index < 100; ++index)
        group.add_items()->set_tagdisplay("🇯🇵 Japan, Tokyo #" + std::to_string(index) + " | VLESS Reality");
    auto buffer = serialized(list);
    FirstGroup first;
    ASSERT_TRUE(readFirstGroup(&buffer, &first).ok());
    const std::shared_ptr<const qcore::OutboundGroup> held = std::move(first.group);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
    EXPECT_EQ(held->items(99).tagdisplay(), "🇯🇵 Japan, Tokyo #99 | VLESS Reality");
}

} // namespace
} // namespace zelno::test
