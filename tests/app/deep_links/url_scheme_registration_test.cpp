#include "app/deep_links/url_schemes.h"
#include "app/deep_links/windows_protocol_handler.h"
#include "app/deep_links/xdg_url_scheme_registrar.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using Value = WindowsProtocolHandler::StringValue;

TEST(WindowsProtocolHandlerTest, ThreeStringValuesPerSchemeWithAQuotedExecutable) {
    const QString exe = QStringLiteral("C:\\Program Files\\Zelno VPN\\ZelnoVPN.exe");
    EXPECT_EQ(WindowsProtocolHandler::values(QStringLiteral("v2rayng"), exe),
              (std::vector<Value>{
                  {QStringLiteral("SOFTWARE\\Classes\\v2rayng"), QString(), QStringLiteral("URL:V2rayng")},
                  {QStringLiteral("SOFTWARE\\Classes\\v2rayng"), QStringLiteral("URL Protocol"), QString()},
                  {QStringLiteral("SOFTWARE\\Classes\\v2rayng\\shell\\open\\command"), QString(),
                   QStringLiteral("\"C:\\Program Files\\Zelno VPN\\ZelnoVPN.exe\" \"%1\"")},
              }));
}

TEST(WindowsProtocolHandlerTest, DisplayNamesAndByteLengths) {
    QStringList names;
    for (const QString& scheme : urlSchemes)
        names << WindowsProtocolHandler::displayName(scheme);
    EXPECT_EQ(names, (QStringList{"URL:Zelno", "URL:V2ray", "URL:V2rayn", "URL:V2rayng", "URL:Clash", "URL:Clashmeta",
                                  "URL:Sing-box"}));
    const auto clash = WindowsProtocolHandler::values(QStringLiteral("clash"), QStringLiteral("C:\\a.exe"));
    EXPECT_EQ(clash[0].byteLength(), 20);
    EXPECT_EQ(clash[1].byteLength(), 2);
    EXPECT_EQ(WindowsProtocolHandler::values(QStringLiteral("sing-box"), QStringLiteral("x"))[0].subKey,
              QStringLiteral("SOFTWARE\\Classes\\sing-box"));
}

TEST(XdgUrlSchemeRegistrarTest, WritesOneHiddenHandlerForEverySchemeAndMakesItTheDefault) {
    QTemporaryDir data;
    QStringList launched;
    XdgUrlSchemeRegistrar registrar(
        data.path(), QStringLiteral("/home/me/my apps/zelnovpn"), QStringLiteral("/usr/bin/xdg-mime"),
        [&](const QString& program, const QStringList& arguments) { launched << program << arguments; });
    registrar.registerSchemes(urlSchemes);
    QFile file(data.filePath(QStringLiteral("applications/zelnovpn-url-handler.desktop")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Zel VPN\n"
                             "Exec=\"/home/me/my apps/zelnovpn\" %u\n"
                             "Terminal=false\n"
                             "NoDisplay=true\n"
                             "MimeType=x-scheme-handler/zelno;x-scheme-handler/v2ray;x-scheme-handler/v2rayn;"
                             "x-scheme-handler/v2rayng;x-scheme-handler/clash;x-scheme-handler/clashmeta;"
                             "x-scheme-handler/sing-box;\n"));
    EXPECT_EQ(launched,
              (QStringList{"/usr/bin/xdg-mime", "default", "zelnovpn-url-handler.desktop", "x-scheme-handler/zelno",
                           "x-scheme-handler/v2ray", "x-scheme-handler/v2rayn", "x-scheme-handler/v2rayng",
                           "x-scheme-handler/clash", "x-scheme-handler/clashmeta", "x-scheme-handler/sing-box"}));
}

TEST(XdgUrlSchemeRegistrarTest, WithoutXdgMimeOnlyTheHandlerIsWritten) {
    QTemporaryDir data;
    bool launched = false;
    XdgUrlSchemeRegistrar registrar(data.path(), QStringLiteral("/opt/zelnovpn"), QString(),
                                    [&](const QString&, const QStringList&) { launched = true; });
    registrar.registerSchemes(urlSchemes);
    EXPECT_TRUE(QFile::exists(registrar.entryPath()));
    EXPECT_FALSE(launched);
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    std::optional<QString> link;
};

class LinkFromArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(LinkFromArgumentsTest, TakesTheFirstLinkOfTheAppsSchemes) {
    EXPECT_EQ(linkFromArguments(GetParam().arguments), GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, LinkFromArgumentsTest,
    testing::Values(
        ArgumentsCase{"none", {}, std::nullopt},
        ArgumentsCase{"import", {"zelno://import/https://h/s"}, QStringLiteral("zelno://import/https://h/s")},
        ArgumentsCase{"upperCaseScheme", {"--x", "Sing-Box://import/a"}, QStringLiteral("Sing-Box://import/a")},
        ArgumentsCase{"otherScheme", {"https://example.com/sub"}, std::nullopt},
        ArgumentsCase{"option", {"-platform", "xcb"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelno
