/*
 * Draws icons into pixmaps and checks their size, colour and direction. Two helpers reduce a drawn
 * glyph to one comparable colour: solidestPixel() finds its most opaque pixel and solidColour()
 * accepts that only when it is nearly opaque. The palette tests keep one icon or label while its
 * owner's palette changes, to show that the colour is looked up when drawing and not when the icon
 * is made. Tests that need real glyphs are skipped where the icon font is not installed.
 */
#include "ui/glyph_label.h"
#include "ui/theme/icons.h"
#include "ui/theme/palette_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// The most opaque pixel of a drawn icon, where the glyph is solid (a small glyph has no fully opaque pixel).
QColor solidestPixel(const QPixmap& pixmap) {
    // A format without premultiplied alpha, so the channels read below are the colour itself and
    // not the colour scaled by its opacity.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor solidest(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A strict comparison: the first of equally opaque pixels wins, and a fully
            // transparent or empty picture yields transparent.
            if (image.pixelColor(x, y).alpha() > solidest.alpha())
                solidest = image.pixelColor(x, y);
        }
    }
    return solidest;
}

// Its colour when it is nearly opaque.
QColor solidColour(const QPixmap& pixmap) {
    const QColor solidest = solidestPixel(pixmap);
    // 0xE0 is 224 of 255, about 88 % opacity. Taking only rgb() drops the remaining translucency,
    // so the result equals an opaque expected colour; a fainter glyph gives transparent and fails
    // such a comparison.
    return solidest.alpha() >= 0xE0 ? QColor(solidest.rgb()) : QColor(Qt::transparent);
}

TEST(IconsTest, AnIconIsDrawnAtTheSizeAskedInTheColourOfItsState) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    const QColor colour(0x00, 0xC8, 0x53);
    const QColor selected(0xFF, 0x98, 0x00);
    const QIcon icon = Icons::icon(Icon::check, colour, selected);
    for (const int side : {16, 22, 24, 40}) {
        const QPixmap normal = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
        EXPECT_EQ(normal.size(), QSize(side, side));
        EXPECT_EQ(solidColour(normal), colour) << side;
        EXPECT_EQ(solidColour(icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::On)), selected) << side;
    }
    // Glyphs are square: a 24 by 32 request is answered by its shorter side.
    EXPECT_EQ(icon.pixmap(QSize(24, 32)).size(), QSize(24, 24));
    // Disabled: the colour at 38 % opacity (its channels a step off after premultiplying).
    const QColor disabled = solidestPixel(icon.pixmap(QSize(24, 24), QIcon::Disabled, QIcon::Off));
    // 38 % of 255 is 96.9, hence 97.
    EXPECT_NEAR(disabled.alpha(), 97, 2);
    EXPECT_NEAR(disabled.red(), colour.red(), 2);
    EXPECT_NEAR(disabled.green(), colour.green(), 2);
    EXPECT_NEAR(disabled.blue(), colour.blue(), 2);
}

TEST(IconsTest, WithoutASelectedColourTheCheckedStateKeepsTheColour) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    const QIcon icon = Icons::icon(Icon::settings, Qt::red);
    EXPECT_EQ(solidColour(icon.pixmap(QSize(20, 20), QIcon::Normal, QIcon::On)), QColor(Qt::red));
}

TEST(IconsTest, AWidgetsIconTakesTheColourOfItsRoleWhenDrawnSoItFollowsANewTheme) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    struct Case {
        QPalette::ColorRole role;
        QColor before;
        QColor after;
    };
    for (const Case& c : {Case{QPalette::WindowText, QColor(0x1C, 0x1B, 0x1F), QColor(0xE6, 0xE1, 0xE5)},
                          Case{QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x39, 0x14)}}) {
        // A new owner for each role, so one role's colours cannot leak into the next case.
        QWidget owner;
        QPalette palette = owner.palette();
        palette.setColor(c.role, c.before);
        owner.setPalette(palette);
        const QIcon icon = Icons::icon(Icon::search, &owner, c.role);
        EXPECT_EQ(solidColour(icon.pixmap(QSize(24, 24))), c.before) << c.role;
        // This changes only the local copy; the owner sees the new colour with setPalette() below.
        // The icon is not made again in between, so the second expectation holds only if it asks
        // the owner each time it is drawn.
        palette.setColor(c.role, c.after);
        owner.setPalette(palette);
        EXPECT_EQ(solidColour(icon.pixmap(QSize(24, 24))), c.after) << c.role;
    }
}

// The owner is destroyed at the end of the inner block, so drawing must cope with a widget that is
// gone. Only the size is checked; the colour used after that is left open.
TEST(IconsTest, AWidgetsIconOutlivingItsWidgetIsStillDrawn) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    QIcon icon;
    {
        QWidget owner;
        icon = Icons::icon(Icon::close, &owner, QPalette::WindowText);
    }
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
}

TEST(PaletteIconTest, IsMadeAgainOnlyWhenTheOwnersPaletteChanges) {
    QWidget owner;
    QPalette palette = owner.palette();
    palette.setColor(QPalette::WindowText, QColor(0x1C, 0x1B, 0x1F));
    owner.setPalette(palette);
    // Records the colour of every call to the maker. The maker holds it by reference, so it is
    // declared before the icon and outlives it.
    QList<QColor> madeWith;
    const QIcon icon = paletteIcon(&owner, [&madeWith](const QPalette& from) {
        madeWith.append(from.color(QPalette::WindowText));
        QPixmap square(QSize(12, 12));
        square.fill(from.color(QPalette::WindowText));
        return QIcon(square);
    });
    EXPECT_EQ(solidColour(icon.pixmap(QSize(12, 12))), QColor(0x1C, 0x1B, 0x1F));
    EXPECT_EQ(solidColour(icon.pixmap(QSize(12, 12))), QColor(0x1C, 0x1B, 0x1F));
    // The second drawing has to come from the kept icon: one call for two pictures. The palette
    // change below then adds exactly one more.
    EXPECT_EQ(madeWith.size(), 1) << "drawn twice from one palette";

    palette.setColor(QPalette::WindowText, QColor(0xE6, 0xE1, 0xE5));
    owner.setPalette(palette);
    EXPECT_EQ(solidColour(icon.pixmap(QSize(12, 12))), QColor(0xE6, 0xE1, 0xE5));
    EXPECT_EQ(madeWith, (QList<QColor>{QColor(0x1C, 0x1B, 0x1F), QColor(0xE6, 0xE1, 0xE5)}));
}

TEST(IconsTest, ArrowsAndChevronsPointAlongTheReadingDirection) {
    // Each pair holds an icon and its mirror image; right-to-left reading swaps the two,
    // left-to-right returns each unchanged.
    const std::pair<Icon, Icon> mirrored[] = {{Icon::chevronRight, Icon::chevronLeft},
                                              {Icon::arrowForward, Icon::arrowBack}};
    for (const auto& [forward, back] : mirrored) {
        EXPECT_EQ(Icons::alongReading(forward, Qt::LeftToRight), forward);
        EXPECT_EQ(Icons::alongReading(back, Qt::LeftToRight), back);
        EXPECT_EQ(Icons::alongReading(forward, Qt::RightToLeft), back);
        EXPECT_EQ(Icons::alongReading(back, Qt::RightToLeft), forward);
    }
    // Icons with no left or right in their meaning stay the same in both directions.
    for (const Icon still : {Icon::arrowUpward, Icon::arrowDownward, Icon::arrowDropDown, Icon::settings})
        EXPECT_EQ(Icons::alongReading(still, Qt::RightToLeft), still);
}

TEST(GlyphLabelTest, PaintsTheGlyphAtTheLeadingEdgeInItsOwnersColourOfTheMoment) {
    if (!Icons::isAvailable())
        GTEST_SKIP() << "the icon font is not installed";
    QWidget owner;
    QPalette palette = owner.palette();
    palette.setColor(QPalette::WindowText, QColor(0x1C, 0x1B, 0x1F));
    owner.setPalette(palette);
    // Declared after its owner and so destroyed before it; otherwise the owner would delete a
    // child that lives on the stack.
    GlyphLabel label(Icon::chevronRight, 24, &owner, QPalette::WindowText);
    EXPECT_EQ(label.sizeHint(), QSize(24, 24));
    // Pointing along the reading direction.
    const QPixmap forward = Icons::pixmap(Icon::chevronRight, 24, QColor(0x1C, 0x1B, 0x1F));
    const QPixmap back = Icons::pixmap(Icon::chevronLeft, 24, QColor(0x1C, 0x1B, 0x1F));
    const auto shot = [&label] {
        QPixmap grabbed(label.size());
        grabbed.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so whatever the label does not
        // paint stays transparent and can be compared with a bare glyph pixmap.
        label.render(&grabbed, QPoint(), QRegion(), QWidget::DrawChildren);
        return grabbed.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const struct {
        Qt::LayoutDirection direction;
        // The glyph's left edge in a label 40 wide: 0 at the leading edge from left to right, and
        // 40 - 24 = 16 from right to left.
        int left;
        const QPixmap& glyph;
    } placements[] = {{Qt::LeftToRight, 0, forward}, {Qt::RightToLeft, 16, back}};
    for (const auto& [direction, left, glyph] : placements) {
        label.setLayoutDirection(direction);
        label.resize(40, 30);
        // The glyph is centred vertically: (30 - 24) / 2 = 3. Both pictures are brought to one
        // format, so the comparison is of pixels alone.
        EXPECT_EQ(shot().copy(left, 3, 24, 24), glyph.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << direction;
    }
    palette.setColor(QPalette::WindowText, QColor(0xE6, 0xE1, 0xE5));
    owner.setPalette(palette);
    EXPECT_EQ(solidColour(QPixmap::fromImage(shot())), QColor(0xE6, 0xE1, 0xE5));
}

} // namespace
} // namespace zelno
