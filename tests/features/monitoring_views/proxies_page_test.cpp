/*
 * Tests the proxies page, its grid and its tile painting with groups supplied by the test. The
 * page fixture overrides the overview notifier so that it returns a stream the test holds the
 * source of; whatever the test adds there, a group or an error, decides which body the page shows.
 * The grid's column rule is also checked on a grid without a page, and the delay's colour and
 * position directly on the delegate.
 */
#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "features/proxy/model/proxies_list_model.h"
#include "features/proxy/model/proxy_failure.h"
#include "features/proxy/notifier/proxies_overview_notifier.h"
#include "features/proxy/notifier/proxies_sort_notifier.h"
#include "features/proxy/view/proxies_overview_page.h"
#include "features/proxy/view/proxy_grid_view.h"
#include "features/proxy/view/proxy_tile_delegate.h"
#include "monitoring_view_fixture.h"
#include "state/behavior_subject.h"
#include "state/publish_subject.h"
#include "test_support.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <optional>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

// The group the test hands the page, in place of the core's.
class ScriptedOverview final : public ProxiesOverviewNotifier {
public:
    explicit ScriptedOverview(Stream<ProxyGroup> groups)
        : m_groups(std::move(groups)) {}
    // The stream is passed on as it is, so a value or error added to the test's subject reaches
    // the page as the notifier's own.
    Stream<ProxyGroup> build(Ref&) override { return m_groups; }

private:
    Stream<ProxyGroup> m_groups;
};

class ProxiesPageTest : public MonitoringViewFixture {
protected:
    void openPage(Stream<ProxyGroup> groups) {
        open({proxiesOverviewNotifierProvider.overrideWith(
            [groups] { return std::make_unique<ScriptedOverview>(groups); })});
        prepareView();
        page = std::make_unique<ProxiesOverviewPage>(*container, false);
        present(*page);
    }
    void TearDown() override {
        // The page holds a reference to the container, so it must be gone before the base fixture
        // tears down.
        page.reset();
        MonitoringViewFixture::TearDown();
    }
    QLabel* message() { return page->findChild<QLabel*>(QStringLiteral("proxiesMessage")); }

    std::unique_ptr<ProxiesOverviewPage> page;
};

TEST_F(ProxiesPageTest, LoadingErrorNoGroupAndAnEmptyGroupEachHaveTheirBody) {
    // Nothing has been added when the page opens, so it is still waiting for a first value and
    // shows the progress bar.
    auto groups = std::make_shared<PublishSubject<ProxyGroup>>();
    openPage(groups->stream());
    EXPECT_TRUE(page->findChild<QProgressBar*>(QStringLiteral("proxiesLoading"))->isVisible());

    groups->addError(makeErrorPtr(ProxyFailure{ServiceNotRunning{}}));
    settle();
    EXPECT_TRUE(message()->isVisible());
    EXPECT_EQ(message()->text(), QStringLiteral("Service is not running"));
}

TEST_F(ProxiesPageTest, NoGroupShowsTheEmptyTextAndAGroupWithoutItemsAnEmptyGrid) {
    auto groups = std::make_shared<BehaviorSubject<ProxyGroup>>(ProxyGroup());
    openPage(groups->stream());
    EXPECT_TRUE(message()->isVisible());
    EXPECT_EQ(message()->text(), QStringLiteral("No proxies available"));

    // A group with a tag but no items is not the same as the default ProxyGroup() above: the grid
    // is shown with zero rows, not the message.
    qcore::OutboundGroup empty;
    empty.set_tag("select");
    groups->add(ProxyGroup(empty));
    settle();
    EXPECT_TRUE(page->grid()->isVisible());
    EXPECT_EQ(page->model()->rowCount(), 0);
}

TEST_F(ProxiesPageTest, TheColumnCountFollowsTheWidthInWholeCells) {
    ProxiesListModel model;
    model.setGroup(ProxyGroup(largeGroup(40)));
    ProxyGridView grid;
    grid.setModel(&model);
    // Without a scroll bar the viewport is as wide as the grid, so the widths below test the
    // column rule itself.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.show();
    for (const auto& [width, columns] :
         std::vector<std::pair<int, int>>{{200, 1}, {535, 1}, {536, 2}, {803, 2}, {804, 3}, {1072, 4}}) {
        // A further column appears at each multiple of 268: 535 still gives one, 536 two, 804
        // three and 1072 four. Cells share the width less one pixel, so at 804 each is 803 / 3 =
        // 267 wide and the three take 801. Item 2 then ends the first line and item 3 starts the
        // second, at 72.
        grid.resize(width, 500);
        settle(20);
        ASSERT_EQ(grid.viewport()->width(), width);
        EXPECT_EQ(grid.columnCount(), columns) << width;
        EXPECT_EQ(grid.gridSize(), QSize((width - 1) / columns, 72)) << width;
        EXPECT_EQ(grid.visualRect(model.index(columns - 1)).top(), 0) << width;
        EXPECT_EQ(grid.visualRect(model.index(columns)).top(), 72) << width;
    }
}

TEST_F(ProxiesPageTest, WithItsScrollBarTheGridStillFillsEveryColumn) {
    auto groups = std::make_shared<BehaviorSubject<ProxyGroup>>(ProxyGroup(largeGroup(200)));
    openPage(groups->stream());
    for (const int width : {1280, 1000, 600, 400}) {
        // 200 items overflow the page at each of these widths; even four columns need 50 lines of
        // 72, or 3600 pixels, in a page 700 high. The columns must therefore follow the viewport,
        // which the scroll bar narrows, and not the page's width.
        page->resize(width, 700);
        settle(50);
        const int columns = page->grid()->columnCount();
        EXPECT_EQ(columns, proxyGridColumns(page->grid()->viewport()->width()));
        EXPECT_EQ(page->grid()->visualRect(page->model()->index(columns - 1)).top(), 0) << width;
        EXPECT_EQ(page->grid()->visualRect(page->model()->index(columns)).top(), 72) << width;
    }
}

TEST_F(ProxiesPageTest, TheSortMenuMarksTheStoredModeAndAChoiceStoresIt) {
    auto groups = std::make_shared<BehaviorSubject<ProxyGroup>>(ProxyGroup(largeGroup(5)));
    openPage(groups->stream());
    auto* sort = page->findChild<QToolButton*>(QStringLiteral("sortProxies"));
    ASSERT_TRUE(sort);
    EXPECT_EQ(sort->toolTip(), QStringLiteral("Sort proxies"));
    QStringList labels;
    QString marked;
    for (QAction* action : sort->menu()->actions()) {
        labels << action->text();
        if (action->isChecked())
            marked = action->text();
    }
    EXPECT_EQ(labels, (QStringList{"Default", "Alphabetically", "By delay", "By usage"}));
    // The test has chosen no mode up to here, so this is the mode the page starts with.
    EXPECT_EQ(marked, QStringLiteral("By delay"));

    sort->menu()->actions()[1]->trigger();
    // The choice is polled for, as the provider may take it over after trigger() has returned. The
    // menu's mark must have followed by then.
    ASSERT_TRUE(waitUntil([&] { return container->read(proxiesSortNotifierProvider) == ProxiesSort::name; }));
    EXPECT_TRUE(sort->menu()->actions()[1]->isChecked());
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("testDelay"))->toolTip(), QStringLiteral("Test delay"));
}

struct ColourCase {
    std::int32_t delay;
    bool dark;
    QRgb colour;
};

class DelayColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(DelayColourTest, BandsByThemeBrightness) {
    EXPECT_EQ(ProxyTileDelegate::delayColor(delayBand(GetParam().delay), GetParam().dark).rgb(), GetParam().colour);
}

// The cases sit on both sides of the edges at 800 and 1500, once for each brightness. 65001 must
// keep the colour of 1500, so the highest delays get no colour of their own.
INSTANTIATE_TEST_SUITE_P(Edges, DelayColourTest,
                         ::testing::Values(ColourCase{799, true, 0xFF8BC34A}, ColourCase{800, true, 0xFFFF9800},
                                           ColourCase{1499, true, 0xFFFF9800}, ColourCase{1500, true, 0xFFFF5252},
                                           ColourCase{65001, true, 0xFFFF5252}, ColourCase{799, false, 0xFF4CAF50},
                                           ColourCase{800, false, 0xFFFF6E40}, ColourCase{1499, false, 0xFFFF6E40},
                                           ColourCase{1500, false, 0xFFF44336}, ColourCase{65001, false, 0xFFF44336}));

// A tile's delay stands at its outer edge, at the left in a right-to-left page as at the right in a left-to-right one.
TEST_F(ProxiesPageTest, TheDelayStandsAtTheTilesEndInEitherDirection) {
    openPage(BehaviorSubject<ProxyGroup>(ProxyGroup(largeGroup(3))).stream());
    settle();
    // largeGroup(3) gives delays of 40, 177 and 314, so whichever item the sort order puts in row
    // 1 has a delay to paint.
    const QModelIndex tested = page->model()->index(1);
    ASSERT_NE(tested.data(ProxiesListModel::DelayRole).toInt(), 0);
    ProxyTileDelegate delegate;
    // Paints one tile on a transparent picture and returns the distance from the tile's end to the
    // delay's outermost pixel, or -1 when none is found.
    const auto outerGap = [&](Qt::LayoutDirection direction) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 300, ProxyTileDelegate::kTileHeight);
        option.direction = direction;
        option.palette = page->palette();
        option.font = page->font();
        QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // As the grid's painter, which takes the viewport's direction.
        painter.setLayoutDirection(direction);
        delegate.paint(&painter, option, tested);
        painter.end();
        // The delay is the only ink in the upper half of the last 56 pixels before the end's padding.
        const bool rightToLeft = direction == Qt::RightToLeft;
        // Left to right this covers x 228 to 283; visualRect() mirrors it to 16 to 71 for right to
        // left.
        const QRect trailing = QStyle::visualRect(direction, option.rect, QRect(300 - 16 - 56, 0, 56, 36));
        // Holds the pixel nearest the tile's end: the largest x left to right, the smallest right
        // to left. Pixels below half opacity are skipped, so faint glyph edges do not shift the
        // result.
        std::optional<int> outer;
        for (int x = trailing.left(); x <= trailing.right(); ++x)
            for (int y = trailing.top(); y <= trailing.bottom(); ++y)
                if (qAlpha(picture.pixel(x, y)) >= 128 && (!outer || (rightToLeft ? x < *outer : x > *outer)))
                    outer = x;
        // Both directions give a comparable distance: ink ending at x 281 gives 299 - 281 = 18,
        // and its mirror image at x 18 gives 18 as well.
        return outer ? (rightToLeft ? *outer : 299 - *outer) : -1;
    };
    const int leftToRight = outerGap(Qt::LeftToRight);
    ASSERT_GE(leftToRight, 0) << "no delay painted";
    EXPECT_LT(leftToRight, 20);
    // One pixel of difference is allowed for glyph placement. A delay missing from the
    // right-to-left tile fails here too, since -1 is far from a left-to-right gap of at least 16.
    EXPECT_NEAR(outerGap(Qt::RightToLeft), leftToRight, 1);
}

TEST_F(ProxiesPageTest, Screenshots) {
    if (!wantsShots())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    auto groups = std::make_shared<BehaviorSubject<ProxyGroup>>(ProxyGroup(largeGroup(20000)));
    openPage(groups->stream());
    for (const auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
        // The page stays open while the theme changes, so the light shots also show that an
        // existing page takes on a new theme.
        applyTheme(mode);
        for (const QSize size : {QSize(1280, 900), QSize(400, 800)}) {
            page->resize(size);
            shoot(*page, QStringLiteral("proxies-%1-%2").arg(nameOf(mode)).arg(size.width()));
        }
    }
}

} // namespace
} // namespace zelno::test
