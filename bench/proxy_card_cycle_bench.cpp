// The home page's card of the active proxy through connect / disconnect cycles, as every connection shows it again
// and paints it: the heap the cycles leave in use, per cycle, after 50 cycles that fill what is made once.
//
// usage: proxy_card_cycle_bench [cycles]

#include "features/proxy/view/active_proxy_footer.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

constexpr int kWarmUpCycles = 50;

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 300;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zelno::AppTheme::registerFontFamilies();
    zelno::AppTheme::apply(app, zelno::AppTheme(zelno::AppThemeMode::dark, QStringLiteral("Emoji")).active(false));
    QWidget host;
    host.resize(560, 96);
    zelno::ActiveProxyFooter card(&host);
    card.resize(host.size());
    host.show();
    qcore::OutboundInfo proxy;
    proxy.set_tag("de-1");
    proxy.set_type("shadowsocks");
    proxy.mutable_ipinfo()->set_ip("203.0.113.9");
    proxy.mutable_ipinfo()->set_country_code("DE");
    proxy.mutable_ipinfo()->set_org("Hetzner Online GmbH");
    const auto cycle = [&] {
        card.setProxy(proxy);
        (void)host.grab();
        card.setProxy(std::nullopt);
        (void)host.grab();
        QApplication::processEvents();
    };
    for (int done = 0; done < kWarmUpCycles; ++done)
        cycle();
    const std::size_t before = heapInUse();
    for (int done = 0; done < cycles; ++done)
        cycle();
    const std::size_t after = heapInUse();
    const double perCycle = (static_cast<double>(after) - static_cast<double>(before)) / cycles / 1024.0;
    std::printf("%d cycles: heap in use %.1f -> %.1f KiB, %+.2f KiB per cycle\n", cycles, before / 1024.0,
                after / 1024.0, perCycle);
    return 0;
}
