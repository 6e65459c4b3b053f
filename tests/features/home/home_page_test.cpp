#include "connection_fixture.h"
#include "core/app_info/service_site.h"
#include "fakes/fake_url_launcher.h"
#include "features/home/view/home_page.h"
#include "features/home/view/home_view.h"
#include "features/proxy/notifier/active_proxy_notifier.h"
#include "features/proxy/view/active_proxy_delay_indicator.h"
#include "test_http_server.h"

#include <QAbstractButton>
#include <QTest>

namespace zelno::test {
namespace {

const QString kLink = QStringLiteral("vless://a@127.0.0.1:1#First");

// The home page over the real connection and a stand-in core, with a local site that answers the update check.
class HomePageTest : public ConnectionFixture {
protected:
    void SetUp() override {
        site.answer({{200, {{"Content-Type", "application/json"}}, R"({"latest_version": "0.0.1"})"}});
        extraOverrides = {serviceSiteProvider.overrideWithValue(QUrl(site.url(QStringLiteral("/")))),
                          urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher))};
        ConnectionFixture::SetUp();
    }
    void TearDown() override {
        page.reset();
        ConnectionFixture::TearDown();
    }

    void openPage() {
        page = std::make_unique<HomePage>(*container);
        page->resize(400, 800);
        page->show();
    }

    // The active proxy's tag, once the core has named it.
    std::string activeTag() {
        std::string tag;
        EXPECT_TRUE(waitUntil([&] {
            const auto proxy = container->read(activeProxyNotifierProvider);
            if (proxy.isData())
                tag = proxy.valueOrNull()->tag();
            return !tag.empty();
        }));
        return tag;
    }

    TestHttpServer site;
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::unique_ptr<HomePage> page;
};

TEST_F(HomePageTest, AFailedDelayTestAskedFromTheIndicatorIsLoggedInItsWords) {
    addProfile(kLink);
    openPage();
    connectAndWait();
    activeTag();
    script("UrlTest", [](qstandin::Outcome& outcome) {
        outcome.set_status_code(grpc::StatusCode::UNAVAILABLE);
        outcome.set_status_message("core busy");
    });

    QTest::mouseClick(page->view()->delayIndicator(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([this] { return !linesOf(QStringLiteral("HomePage")).isEmpty(); }));
    const QStringList lines = linesOf(QStringLiteral("HomePage"));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("E HomePage: Error during URL test: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("core busy"))) << lines[0].toStdString();
}

} // namespace
} // namespace zelno::test
