#include "ui/theme/app_theme.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// The installed families that draw `text` in `family`, one per run of glyphs, in lower case (the main family comes
// back as requested, the fallbacks as installed).
std::vector<std::string> familiesDrawing(const QString& text, const QString& family, QFont::Weight weight) {
    QFont font(family);
    font.setPixelSize(14);
    font.setWeight(weight);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<std::string> families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families.push_back(run.rawFont().familyName().toLower().toStdString());
    return families;
}

TEST(AppFontsTest, EachScriptIsDrawnByItsFamilyAndOnlyChineseTextReachesTheChineseFont) {
    AppTheme::registerFontFamilies();
    const struct {
        QString text;
        QFont::Weight weight;
        std::string family;
    } cases[] = {
        {QStringLiteral("Traffic"), QFont::Normal, "Noto Sans"},
        {QStringLiteral("Нет активной подписки"), QFont::DemiBold, "Noto Sans"},
        // The sidebar's figures and the business banner: no Chinese font for an arrow or an emoji.
        {QStringLiteral("↑"), QFont::Bold, "DejaVu Sans"},
        {QStringLiteral("↓"), QFont::Bold, "DejaVu Sans"},
        {QStringLiteral("💼"), QFont::DemiBold, "Noto Color Emoji"},
        {QStringLiteral("العربية"), QFont::Normal, "Noto Sans Arabic"},
        {QStringLiteral("中文"), QFont::Normal, "Noto Sans CJK SC"},
    };
    for (const auto& sample : cases)
        EXPECT_EQ(familiesDrawing(sample.text, QStringLiteral("Emoji"), sample.weight),
                  std::vector<std::string>{QString::fromStdString(sample.family).toLower().toStdString()})
            << sample.text.toStdString();
}

} // namespace
} // namespace zelno
