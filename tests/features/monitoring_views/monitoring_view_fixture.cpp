/*
 * Prepares the application for the monitoring page tests and supplies sample proxies. A test opens
 * its container first, calls prepareView(), builds its widget and hands it to present(), because
 * the texts come from that container and should be loaded before a view exists. The theme is
 * applied to the whole application, not to one widget.
 */
#include "monitoring_view_fixture.h"

#include "core/localization/locale_preferences.h"
#include "test_support.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>

namespace zelno::test {

void MonitoringViewFixture::SetUp() {
    ShellFixture::SetUp();
    AppTheme::registerFontFamilies();
}

void MonitoringViewFixture::TearDown() {
    ShellFixture::TearDown();
}

void MonitoringViewFixture::applyTheme(AppThemeMode mode) {
    const AppTheme theme(mode, QStringLiteral("Emoji"));
    AppTheme::apply(*qApp, theme.active(false));
}

void MonitoringViewFixture::prepareView() {
    runTask(container->future(translationsProvider));
    applyTheme(AppThemeMode::dark);
}

void MonitoringViewFixture::present(QWidget& widget) {
    widget.resize(1000, 700);
    widget.show();
    settle();
}

void MonitoringViewFixture::settle(int milliseconds) {
    // The condition is never true, so the wait runs to its timeout and each call costs the full
    // time.
    waitUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
}

bool MonitoringViewFixture::wantsShots() {
    return !qEnvironmentVariable("ZELNO_SHOTS_DIR").isEmpty();
}

void MonitoringViewFixture::shoot(QWidget& widget, const QString& name) {
    if (!wantsShots())
        return;
    settle(300);
    widget.grab().save(QDir(qEnvironmentVariable("ZELNO_SHOTS_DIR")).filePath(name + QStringLiteral(".png")));
}

qcore::OutboundGroup MonitoringViewFixture::largeGroup(int count) {
    static const char* const countries[] = {"de", "nl", "fi", "us", "", "jp", "gb", "se"};
    static const char* const types[] = {"vless", "vmess", "trojan", "hysteria2", "shadowsocks"};
    qcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected("node-3");
    // Item 0 is the group. Delays by example: item 1 gets 137 + 40 = 177, item 6 gets 0, item 10
    // gets 1370 + 70000 = 71370. The selected node-3 is among the items only from a count of 4 up.
    for (int i = 0; i < count; ++i) {
        auto* item = group.add_items();
        const std::string tag = i == 0 ? "auto" : "node-" + std::to_string(i);
        item->set_tag(tag);
        item->set_tagdisplay(i == 0 ? "⚡ Auto select" : "🌐 Server " + std::to_string(i) + " · premium");
        item->set_type(i == 0 ? "urltest" : types[i % 5]);
        item->set_isgroup(i == 0);
        item->set_groupselectedtagdisplay(i == 0 ? " Server 7 " : "");
        item->mutable_ipinfo()->set_country_code(countries[i % 8]);
        item->set_urltestdelay(i % 7 == 6 ? 0 : (i * 137) % 1900 + (i % 11 == 10 ? 70000 : 40));
        item->set_download(i % 4 == 0 ? 1024 * i : 0);
    }
    return group;
}

} // namespace zelno::test
