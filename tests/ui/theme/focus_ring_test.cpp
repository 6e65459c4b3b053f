/*
 * Checks that a control reached with Tab gains a visible amount of the focus ring's colour, in a
 * light and a dark theme. Each RingCase builds a control; the fixture themes the whole
 * application, places a push button ahead of the control and starts FocusHighlight once that
 * button has the focus. The test pictures the control, presses Tab once, pictures it again and
 * counts the pixels near the ring's colour in both. Only the increase is judged, as a control may
 * show that colour without the focus.
 */
#include "ui/link_anchor.h"
#include "ui/linked_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_highlight.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// What a case builds: the widget that takes the focus and the one whose paint shows it.
struct RingTarget {
    // One Tab from the button before it must land on this widget.
    QWidget* focused;
    // The widget that is pictured. It differs from the focused one for a link, pictured with the
    // text around it, and for the header's field, pictured with its header.
    QWidget* painted;
};

// The name is joined with the theme's to name the test, so it has to be unique and made of
// letters, digits or underscores.
struct RingCase {
    const char* name;
    std::function<RingTarget(QWidget* parent)> make;
    // On a surface dark in every theme: the ring is the light one.
    bool onDark;
};

RingTarget ringedSlider(QWidget* parent) {
    auto* made = new QSlider(Qt::Horizontal, parent);
    made->setRange(0, 10);
    return {made, made};
}

RingTarget ringedComboBox(QWidget* parent) {
    auto* made = new QComboBox(parent);
    made->addItems({QStringLiteral("All"), QStringLiteral("WARN")});
    return {made, made};
}

RingTarget ringedSwitch(QWidget* parent) {
    auto* made = new ToggleSwitch(parent);
    return {made, made};
}

RingTarget ringedLink(QWidget* parent) {
    // The key "terms" must be the same in the list of links, in the composition and in anchor(),
    // which finds the widget that takes the focus.
    auto* text = new LinkedText({QStringLiteral("terms")}, {}, parent);
    text->setComposition([](const LinkedText::LinkBuilder& build) {
        return TextSpan{{},
                        {},
                        {TextSpan{QStringLiteral("I accept the "), {}, {}},
                         build(QStringLiteral("terms"))(QStringLiteral("Terms"))}};
    });
    return {text->anchor(QStringLiteral("terms")), text};
}

// The home page's and the subscription card's controls, which have looks of their own on faces dark in every theme.
RingTarget onDarkFace(QWidget* parent, const char* face, const char* objectName, const char* look) {
    // Object names and the look are set before the window is shown, so they are in place when the
    // application's style sheet first picks its rules for these widgets. A null look leaves the
    // property unset.
    auto* container = new QFrame(parent);
    container->setObjectName(QString::fromLatin1(face));
    container->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(container);
    auto* button = new QPushButton(QStringLiteral("Renew"), container);
    button->setObjectName(QString::fromLatin1(objectName));
    if (look)
        button->setProperty("subscriptionLook", QString::fromLatin1(look));
    button->setMinimumHeight(32);
    layout->addWidget(button);
    return {button, button};
}

RingTarget ringedQuickSettings(QWidget* parent) {
    return onDarkFace(parent, "homePage", "quickSettingsTab", nullptr);
}

RingTarget ringedRenew(QWidget* parent) {
    return onDarkFace(parent, "subscriptionManagerCard", "subscriptionRenew", "ringedRenew");
}

RingTarget ringedBuyOnSite(QWidget* parent) {
    return onDarkFace(parent, "subscriptionManagerCard", "subscriptionBuyOnSite", nullptr);
}

RingTarget ringedBuyInMessenger(QWidget* parent) {
    return onDarkFace(parent, "subscriptionManagerCard", "subscriptionBuyInMessenger", nullptr);
}

// The profile editor's search field, on a header in the primary colour that its usual focus colour matches.
RingTarget ringedHeaderField(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setProperty("role", QStringLiteral("jsonEditorHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(header);
    auto* field = new QLineEdit(header);
    field->setProperty("dense", true);
    layout->addWidget(field);
    // Picturing the header takes in the pixels around the field as well as the field's own.
    return {field, header};
}

// A profile's JSON as text, drawn without a frame of its own.
RingTarget ringedContentField(QWidget* parent) {
    auto* text = new QPlainTextEdit(QStringLiteral("{}"), parent);
    text->setProperty("role", QStringLiteral("contentField"));
    return {text, text};
}

struct RingTheme {
    const char* name;
    AppThemeMode mode;
};

class FocusRingTest : public testing::TestWithParam<std::tuple<RingCase, RingTheme>> {
protected:
    void SetUp() override {
        const auto& [ring, theme] = GetParam();
        spec = AppTheme(theme.mode, QStringLiteral("Emoji")).active(theme.mode != AppThemeMode::light);
        // As the app applies its theme: to the whole application.
        AppTheme::apply(*qApp, spec);
        auto* layout = new QVBoxLayout(&window);
        // Made before the control because the tab order follows the order of creation, which puts
        // the control one Tab away.
        auto* before = new QPushButton(QStringLiteral("Before"), &window);
        layout->addWidget(before);
        made = ring.make(&window);
        // A control inside a container is laid out by that container: adding the Renew button
        // itself would move it into the window and off its dark face. A slider or the header,
        // whose parent is the window, is added directly.
        layout->addWidget(made.painted->parentWidget() == &window ? made.painted : made.painted->parentWidget());
        made.painted->setMinimumSize(160, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focused before the filter is installed, so the first focus change that FocusHighlight
        // sees is the one made by Tab.
        before->setFocus();
        qApp->installEventFilter(&highlight);
    }
    // The style sheet, palette and font belong to the application, which outlives the test, so the
    // theme would otherwise carry over into the tests that follow.
    void TearDown() override {
        qApp->removeEventFilter(&highlight);
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        QApplication::setFont(font);
    }

    // Pending events are handled first, so that repaints due after a focus change are in the
    // picture.
    QImage shot() {
        QApplication::processEvents();
        return made.painted->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Pixels within a small distance of the ring's colour.
    static int ringPixels(const QImage& image, const QColor& ring) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The differences of the three channels are added up: 7 off in each makes 21 and
                // counts, 8 in each makes 24 and does not. This keeps pixels that smoothing has
                // slightly blended.
                if (std::abs(pixel.red() - ring.red()) + std::abs(pixel.green() - ring.green()) +
                        std::abs(pixel.blue() - ring.blue()) <
                    24)
                    ++count;
            }
        }
        return count;
    }

    // Read while the fixture is constructed, before SetUp applies the theme, so it is the font to
    // go back to.
    const QFont font = QApplication::font();
    ThemeSpec spec;
    QWidget window;
    FocusHighlight highlight;
    RingTarget made{};
};

TEST_P(FocusRingTest, TheKeyboardsFocusDrawsARingOfTheFocusColour) {
    // Taken while the button before the control has the focus.
    const QImage plain = shot();
    // From the keyboard: Tab from the control before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), made.focused);
    const QImage focused = shot();
    const QColor ring = std::get<0>(GetParam()).onDark ? FixedColours::focusRingOnDark : spec.focusRing;
    const int added = ringPixels(focused, ring) - ringPixels(plain, ring);
    // For looking at, with ZELNO_SHOTS_DIR set: the control without and with the ring.
    if (const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR"); !folder.isEmpty()) {
        // The test's name ends in a slash and the case, such as SliderLight. Only that last part
        // goes into the file name, as the slash would be read as a folder.
        const QString name = QString::fromStdString(testing::UnitTest::GetInstance()->current_test_info()->name());
        plain.save(QDir(folder).filePath(QStringLiteral("ring-%1-plain.png").arg(name.section(u'/', -1))));
        focused.save(QDir(folder).filePath(QStringLiteral("ring-%1-focused.png").arg(name.section(u'/', -1))));
    }
    // At least a side of the control's outline.
    EXPECT_GE(added, std::min(focused.width(), focused.height()) / 2) << ring.name().toStdString();
}

// Ten controls in two themes make twenty tests, with names such as ComboBoxDark.
INSTANTIATE_TEST_SUITE_P(
    Controls, FocusRingTest,
    testing::Combine(testing::Values(RingCase{"Slider", ringedSlider, false},
                                     RingCase{"ComboBox", ringedComboBox, false},
                                     RingCase{"Switch", ringedSwitch, false}, RingCase{"Link", ringedLink, false},
                                     RingCase{"HeaderField", ringedHeaderField, false},
                                     RingCase{"ContentField", ringedContentField, false},
                                     RingCase{"QuickSettings", ringedQuickSettings, true},
                                     RingCase{"SubscriptionRenew", ringedRenew, true},
                                     RingCase{"SubscriptionBuyOnSite", ringedBuyOnSite, true},
                                     RingCase{"SubscriptionBuyInMessenger", ringedBuyInMessenger, true}),
                     testing::Values(RingTheme{"Light", AppThemeMode::light}, RingTheme{"Dark", AppThemeMode::dark})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

} // namespace
} // namespace zelno::test
