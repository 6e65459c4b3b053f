/*
 * Tests outbound groups through the server's calls: how they are built from a started
 * configuration, how selecting an outbound changes them, and how URL tests fill in delays. The
 * fixture helpers wrap each call, and most tests start a core from a written configuration, act on
 * it, then read the groups back from a stream. Delays come either from real connects to loopback
 * ports or from a plan set through the control service. Tests that watch changes keep one stream
 * open and must read its first list before acting.
 */
#include "core_server_fixture.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zelno::test {
namespace {

// A socket listening on a free loopback port, so a connect to it succeeds.
class ListeningSocket {
public:
    // The address keeps port 0, so bind lets the system pick a free port, and getsockname then
    // reads back which one it was. No accept is needed: the kernel completes a connect by itself
    // while the backlog has room.
    ListeningSocket()
        : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // The object owns its descriptor; a copy would close it a second time.
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    ~ListeningSocket() { close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

class OutboundTest : public CoreServerFixture {
protected:
    // Opens a fresh stream and takes only its first message, so the result is a snapshot. A stream
    // that ends without a message reads as an empty list.
    qcore::OutboundGroupList groups(bool mainView) {
        OpenStream<qcore::OutboundGroupList> stream([&](grpc::ClientContext* context) {
            return mainView ? core->MainOutboundsInfo(context, qcommon::Empty())
                            : core->OutboundsInfo(context, qcommon::Empty());
        });
        return stream.next().value_or(qcore::OutboundGroupList());
    }

    // Expects the call itself to succeed even for a bad selection; callers find the refusal in the
    // returned code and message.
    qcommon::Response select(const std::string& group, const std::string& outbound) {
        qcore::SelectOutboundRequest request;
        request.set_grouptag(group);
        request.set_outboundtag(outbound);
        qcommon::Response response;
        EXPECT_TRUE(core->SelectOutbound(context().get(), request, &response).ok());
        return response;
    }

    qcommon::Response urlTest(const std::string& tag) {
        qcore::UrlTestRequest request;
        request.set_tag(tag);
        qcommon::Response response;
        EXPECT_TRUE(core->UrlTest(context().get(), request, &response).ok());
        return response;
    }

    static std::vector<std::string> tags(const qcore::OutboundGroup& group) {
        std::vector<std::string> tags;
        for (const auto& item : group.items()) {
            tags.push_back(item.tag());
        }
        return tags;
    }
};

// Two proxies give two groups: a selector, which starts on the first proxy, and "auto", which
// cannot be selected by hand.
TEST_F(OutboundTest, GroupsAreEmptyWhileStoppedAndBuiltFromTheStartedConfiguration) {
    EXPECT_EQ(groups(false).items_size(), 0);
    start(write("config.json", kTwoProxies));

    const auto list = groups(false);
    ASSERT_EQ(list.items_size(), 2);
    const auto& select = list.items(0);
    EXPECT_EQ(select.tag(), "select");
    EXPECT_EQ(select.type(), "selector");
    EXPECT_TRUE(select.selectable());
    EXPECT_EQ(select.selected(), "alpha");
    EXPECT_EQ(tags(select), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(select.items(0).isselected());
    EXPECT_EQ(select.items(1).host(), "127.0.0.1");
    EXPECT_EQ(select.items(1).port(), 2u);
    // Zero means no result yet; the planned-delay test below counts finished items by this.
    EXPECT_EQ(select.items(1).urltestdelay(), 0);
    EXPECT_EQ(list.items(1).tag(), "auto");
    EXPECT_FALSE(list.items(1).selectable());
}

TEST_F(OutboundTest, SelectionMovesTheOutboundFirstInTheMainView) {
    start(write("config.json", kTwoProxies));
    OpenStream<qcore::OutboundGroupList> main(
        [&](grpc::ClientContext* context) { return core->MainOutboundsInfo(context, qcommon::Empty()); });
    // Takes the initial list off the stream, so the next read returns the one sent after the
    // selection.
    EXPECT_EQ(tags(main.next()->items(0)), (std::vector<std::string>{"alpha", "beta"}));

    EXPECT_EQ(select("select", "beta").code(), qcommon::OK);
    const auto after = main.next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->items(0).selected(), "beta");
    EXPECT_EQ(tags(after->items(0)), (std::vector<std::string>{"beta", "alpha"}));
    // Only the main view reorders; the plain view keeps the configuration's order.
    EXPECT_EQ(tags(groups(false).items(0)), (std::vector<std::string>{"alpha", "beta"}));
}

struct BadSelection {
    std::string name;
    std::string group;
    std::string outbound;
    std::string message;
    friend void PrintTo(const BadSelection& value, std::ostream* out) { *out << value.name; }
};

// OutboundTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadSelectionTest : public OutboundTest, public ::testing::WithParamInterface<BadSelection> {};

TEST_P(BadSelectionTest, FailsAndKeepsTheSelection) {
    start(write("config.json", kTwoProxies));
    const auto response = select(GetParam().group, GetParam().outbound);
    EXPECT_EQ(response.code(), qcommon::FAILED);
    EXPECT_EQ(response.message(), GetParam().message);
    // The selector starts on "alpha", so finding it here shows the refused request changed
    // nothing.
    EXPECT_EQ(groups(false).items(0).selected(), "alpha");
}

INSTANTIATE_TEST_SUITE_P(
    Selections, BadSelectionTest,
    ::testing::Values(BadSelection{"UnknownOutbound", "select", "gamma", "no outbound \"gamma\" in group \"select\""},
                      BadSelection{"UnknownGroup", "other", "beta", "no outbound group \"other\""},
                      BadSelection{"UrlTestGroup", "auto", "beta", "outbound group \"auto\" is not selectable"}),
    [](const auto& info) { return info.param.name; });

TEST_F(OutboundTest, SelectionWhileStoppedFails) {
    // The names would be valid once started, so the message can only come from the stopped state.
    EXPECT_EQ(select("select", "alpha").message(), "core is not started");
}

TEST_F(OutboundTest, UrlTestMeasuresRealConnectsAndMarksClosedPortsAsFailed) {
    // Must outlive the URL test, since its destructor closes the port that "up" connects to.
    const ListeningSocket open;
    const auto closedPort = corelib::CoreServer::freeLoopbackPort();
    start(write("config.json", R"({"outbounds":[
        {"type":"vless","tag":"down","server":"127.0.0.1","server_port":)" +
                                   std::to_string(closedPort) + R"(},
        {"type":"vless","tag":"up","server":"127.0.0.1","server_port":)" +
                                   std::to_string(open.port()) + "}]}"));

    EXPECT_EQ(urlTest("select").code(), qcommon::OK);
    const auto list = groups(false);
    const auto& items = list.items(0).items();
    // Items follow the configuration: index 0 is "down", index 1 is "up".
    EXPECT_EQ(items[0].urltestdelay(), corelib::ProxyCore::kFailedDelay);
    EXPECT_GE(items[1].urltestdelay(), 1);
    EXPECT_LT(items[1].urltestdelay(), 65000);
    EXPECT_GT(items[1].urltesttime().seconds(), 0);
    // The automatic group passes over "down", though it is listed first, because its connect
    // failed.
    EXPECT_EQ(list.items(1).selected(), "up");
}

TEST_F(OutboundTest, AProfileWithManyOutboundsGivesAGroupOfAllOfThem) {
    std::string config = R"({"outbounds":[)";
    for (int i = 0; i < 3000; ++i) {
        // The tag literal is split around the number, giving "node 0" to "node 2999"; the first
        // entry gets no leading comma.
        config += (i ? "," : "") + std::string(R"({"type":"vless","tag":"node )") + std::to_string(i) +
                  R"(","server":"127.0.0.1","server_port":1})";
    }
    start(write("config.json", config + "]}"));

    const auto list = groups(false);
    ASSERT_EQ(list.items_size(), 2);
    ASSERT_EQ(list.items(0).items_size(), 3000);
    EXPECT_EQ(list.items(0).items(2999).tag(), "node 2999");
}

TEST_F(OutboundTest, PlannedDelaysReachTheGroupsOverTimeBeforeTheTestAnswers) {
    start(write("config.json", R"({"outbounds":[
        {"type":"vless","tag":"a","server":"127.0.0.1","server_port":1},
        {"type":"vless","tag":"b","server":"127.0.0.1","server_port":1},
        {"type":"vless","tag":"c","server":"127.0.0.1","server_port":1},
        {"type":"vless","tag":"d","server":"127.0.0.1","server_port":1}]})"));
    qstandin::DelayPlan plan;
    (*plan.mutable_delays())["a"] = 80;
    (*plan.mutable_delays())["b"] = 120;
    (*plan.mutable_delays())["c"] = 900;
    (*plan.mutable_delays())["d"] = 65001;
    plan.set_spread_ms(800);
    qcommon::Empty empty;
    ASSERT_TRUE(control->SetDelayPlan(context().get(), plan, &empty).ok());

    OpenStream<qcore::OutboundGroupList> stream(
        [&](grpc::ClientContext* context) { return core->OutboundsInfo(context, qcommon::Empty()); });
    // Reads the untested starting list before the test begins, so the loop below sees later lists.
    ASSERT_TRUE(stream.next());
    // Atomic because the test thread writes it while this thread reads it.
    std::atomic<bool> answered{false};
    // urlTest blocks until the answer arrives, so it runs on its own thread while this one reads
    // the stream.
    std::thread test([&] {
        EXPECT_EQ(urlTest("select").code(), qcommon::OK);
        answered = true;
    });

    // Each list carries at least as many results as the one before; some come before the answer.
    std::vector<int> testedCounts;
    bool partialBeforeAnswer = false;
    // Runs until a list shows four results; counts such as 1, 3, 4 would end it after the third
    // list.
    while (testedCounts.empty() || testedCounts.back() < 4) {
        const auto next = stream.next();
        ASSERT_TRUE(next);
        const auto& items = next->items(0).items();
        const int tested = static_cast<int>(
            std::count_if(items.begin(), items.end(), [](const auto& item) { return item.urltestdelay() != 0; }));
        // Stays true once a list with fewer than four results has been read while the answer was
        // still outstanding.
        partialBeforeAnswer = partialBeforeAnswer || (tested < 4 && !answered);
        testedCounts.push_back(tested);
    }
    test.join();
    EXPECT_TRUE(partialBeforeAnswer);
    EXPECT_TRUE(std::is_sorted(testedCounts.begin(), testedCounts.end()));
    EXPECT_GE(testedCounts.size(), 2u);
    std::vector<std::int32_t> delays;
    const auto after = groups(false);
    for (const auto& item : after.items(0).items()) {
        delays.push_back(item.urltestdelay());
    }
    // The planned values arrive unchanged and in configuration order, including 65001 for "d".
    EXPECT_EQ(delays, (std::vector<std::int32_t>{80, 120, 900, 65001}));
}

TEST_F(OutboundTest, TheEmptyTagTestsTheSelectorGroup) {
    qstandin::DelayPlan plan;
    (*plan.mutable_delays())["alpha"] = 42;
    (*plan.mutable_delays())["beta"] = 43;
    qcommon::Empty empty;
    // The plan is set before the core starts here, and after it in the test above; it takes effect
    // either way.
    ASSERT_TRUE(control->SetDelayPlan(context().get(), plan, &empty).ok());
    start(write("config.json", kTwoProxies));

    EXPECT_EQ(urlTest("").code(), qcommon::OK);
    const auto list = groups(false);
    // The two planned delays differ, so results attached to the wrong outbound would show.
    EXPECT_EQ(list.items(0).items(0).urltestdelay(), 42);
    EXPECT_EQ(list.items(0).items(1).urltestdelay(), 43);
    EXPECT_EQ(received().last_url_test().tag(), "");
}

TEST_F(OutboundTest, UrlTestOfAnUnknownTagOrAStoppedCoreFails) {
    // Uses a tag that exists once the core runs, which separates the stopped error from the
    // unknown-tag error below.
    EXPECT_EQ(urlTest("select").message(), "core is not started");
    start(write("config.json", kTwoProxies));
    const auto response = urlTest("nothing");
    EXPECT_EQ(response.code(), qcommon::FAILED);
    EXPECT_EQ(response.message(), "no outbound group or outbound \"nothing\"");
}

} // namespace
} // namespace zelno::test
