#include "qstring_printer.h"
#include "ui/reading_direction.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

namespace zelno::test {
namespace {

constexpr int kWidth = 400;

// Where a label's or field's text stands across it, by its ink: at the "left", "right" or in the "middle".
QString inkSide(QWidget& label) {
    QImage picture(label.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    label.render(&picture);
    std::optional<int> first;
    int last = 0;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (qGray(picture.pixel(x, y)) < 128) {
                first = first.value_or(x);
                last = x;
                break;
            }
        }
    }
    if (!first)
        return QStringLiteral("no text");
    if (*first < kWidth / 8)
        return QStringLiteral("left");
    if (last > kWidth * 7 / 8)
        return QStringLiteral("right");
    return QStringLiteral("middle");
}

class ReadingDirectionTest : public testing::Test {
protected:
    void SetUp() override { qApp->installEventFilter(&direction); }
    void TearDown() override { qApp->setLayoutDirection(Qt::LeftToRight); }

    QLabel* label(const QString& text, Qt::LayoutDirection layoutDirection,
                  std::optional<Qt::Alignment> alignment = std::nullopt) {
        auto* shown = new QLabel(text, &window);
        shown->setLayoutDirection(layoutDirection);
        shown->setWordWrap(true);
        if (alignment)
            shown->setAlignment(*alignment);
        shown->setGeometry(0, 0, kWidth, 40);
        shown->setPalette(QPalette(Qt::black, Qt::white));
        return shown;
    }

    ReadingDirection direction;
    QWidget window;
};

// A value stands at the start of its row in the row's direction, whatever script it is written in, unless the page
// placed it on purpose.
TEST_F(ReadingDirectionTest, ALabelStartsAtTheStartOfItsLayoutWhateverItsScript) {
    const QString arabic = QStringLiteral("\u0645\u0646\u0641\u0630");
    const struct {
        const char* name;
        QString text;
        Qt::LayoutDirection direction;
        std::optional<Qt::Alignment> alignment;
        const char* side;
    } cases[] = {
        {"LatinInRightToLeft", QStringLiteral("WARN"), Qt::RightToLeft, std::nullopt, "right"},
        {"LinkInRightToLeft", QStringLiteral("http://cp.cloudflare.com"), Qt::RightToLeft, std::nullopt, "right"},
        {"DigitsInRightToLeft", QStringLiteral("12334"), Qt::RightToLeft, std::nullopt, "right"},
        {"ArabicInRightToLeft", arabic, Qt::RightToLeft, std::nullopt, "right"},
        {"LatinInLeftToRight", QStringLiteral("WARN"), Qt::LeftToRight, std::nullopt, "left"},
        {"ArabicInLeftToRight", arabic, Qt::LeftToRight, std::nullopt, "left"},
        {"EndInRightToLeft", QStringLiteral("1.2 KB/s"), Qt::RightToLeft, Qt::AlignRight | Qt::AlignVCenter, "left"},
        {"CentredInRightToLeft", QStringLiteral("WARN"), Qt::RightToLeft, Qt::AlignCenter, "middle"},
        {"AbsoluteInRightToLeft", QStringLiteral("WARN"), Qt::RightToLeft, Qt::AlignLeft | Qt::AlignAbsolute, "left"},
    };
    window.show();
    for (const auto& [name, text, layoutDirection, alignment, side] : cases) {
        SCOPED_TRACE(name);
        QLabel* shown = label(text, layoutDirection, alignment);
        shown->show();
        EXPECT_EQ(inkSide(*shown), QString::fromLatin1(side));
    }
}

// A field's text, a profile's name or a link, stands where its row starts too, unless the page set the field's own
// direction.
TEST_F(ReadingDirectionTest, AFieldsTextStartsAtTheStartOfItsLayoutWhateverItsScript) {
    const struct {
        const char* name;
        QString text;
        Qt::LayoutDirection direction;
        const char* side;
    } cases[] = {
        {"LatinInRightToLeft", QStringLiteral("Local"), Qt::RightToLeft, "right"},
        {"ArabicInLeftToRight", QStringLiteral("\u0645\u0646\u0641\u0630"), Qt::LeftToRight, "left"},
        {"LatinInLeftToRight", QStringLiteral("http://cp.cloudflare.com"), Qt::LeftToRight, "left"},
    };
    qApp->setLayoutDirection(Qt::RightToLeft);
    window.show();
    for (const auto& [name, text, layoutDirection, side] : cases) {
        SCOPED_TRACE(name);
        auto* field = new QLineEdit(text, &window);
        field->setFrame(false);
        field->setLayoutDirection(layoutDirection);
        field->setGeometry(0, 0, kWidth, 40);
        field->setPalette(QPalette(Qt::black, Qt::white));
        field->show();
        EXPECT_EQ(inkSide(*field), QString::fromLatin1(side));
    }
}

// The language, and with it the application's direction, can change while a page is shown: its labels follow, and
// one given another alignment since keeps that one.
TEST_F(ReadingDirectionTest, LabelsFollowAChangeOfDirection) {
    auto* layout = new QVBoxLayout(&window);
    auto* value = new QLabel(QStringLiteral("WARN"));
    auto* centred = new QLabel(QStringLiteral("DNS"));
    for (QLabel* shown : {value, centred}) {
        shown->setFixedSize(kWidth, 40);
        shown->setPalette(QPalette(Qt::black, Qt::white));
        layout->addWidget(shown);
    }
    window.show();
    EXPECT_EQ(inkSide(*value), QStringLiteral("left"));
    centred->setAlignment(Qt::AlignCenter);

    qApp->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(inkSide(*value), QStringLiteral("right"));
    EXPECT_EQ(inkSide(*centred), QStringLiteral("middle"));
    qApp->setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(inkSide(*value), QStringLiteral("left"));
}

// The filled part of a slider's groove runs from where its values start: the right in a right-to-left page.
TEST_F(ReadingDirectionTest, ASliderFillsFromWhereItsValuesStart) {
    const ThemeSpec spec = AppTheme(AppThemeMode::light, QStringLiteral("Emoji")).lightTheme();
    window.setPalette(AppTheme::palette(spec));
    window.setStyleSheet(AppTheme::styleSheet(spec));
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setRange(0, 100);
    slider->setValue(25);
    slider->setGeometry(0, 0, kWidth, 40);
    window.show();
    // The handle stands at a quarter of the way from where the values start.
    const auto filledAt = [&](double across) {
        const QImage picture = slider->grab().toImage();
        return QColor(picture.pixel(int(across * picture.width()), picture.height() / 2)) == spec.primary;
    };
    for (const Qt::LayoutDirection layoutDirection : {Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(layoutDirection);
        slider->setLayoutDirection(layoutDirection);
        const bool rightToLeft = layoutDirection == Qt::RightToLeft;
        EXPECT_EQ(slider->property("fillsFromRight").toBool(), rightToLeft);
        EXPECT_EQ(filledAt(0.1), !rightToLeft);
        EXPECT_EQ(filledAt(0.5), false);
        EXPECT_EQ(filledAt(0.9), rightToLeft);
    }
}

// A push button wider than its icon and text keeps them together, the icon first in the reading direction.
TEST_F(ReadingDirectionTest, APushButtonsTextStaysBesideItsIcon) {
    const ThemeSpec spec = AppTheme(AppThemeMode::light, QStringLiteral("Emoji")).lightTheme();
    window.setPalette(AppTheme::palette(spec));
    window.setStyleSheet(AppTheme::styleSheet(spec));
    QPixmap red(12, 12);
    red.fill(Qt::red);
    auto* button = new QPushButton(QIcon(red), QStringLiteral("WARN"), &window);
    button->setIconSize(red.size());
    button->setGeometry(0, 0, kWidth, 40);
    window.show();
    // The first and last columns of the icon's red and of the text's ink.
    const auto columns = [this, button](bool icon) {
        const QImage picture = window.grab(button->geometry()).toImage();
        std::optional<std::pair<int, int>> found;
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                const QColor colour = picture.pixelColor(x, y);
                const bool isIcon = colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
                if (icon ? isIcon : !isIcon && colour.lightness() < 128) {
                    found = std::pair(found ? found->first : x, x);
                    break;
                }
            }
        }
        return found;
    };
    for (const Qt::LayoutDirection layoutDirection : {Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(layoutDirection);
        qApp->setLayoutDirection(layoutDirection);
        const auto icon = columns(true);
        const auto text = columns(false);
        ASSERT_TRUE(icon && text);
        const int gap = layoutDirection == Qt::RightToLeft ? icon->first - text->second : text->first - icon->second;
        EXPECT_GT(gap, 0) << "the icon first";
        EXPECT_LT(gap, 12) << "the text beside it";
    }
}

} // namespace
} // namespace zelno::test
