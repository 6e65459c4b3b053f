/*
 * Checks LinkedText, a label built from a composed sentence whose links can each take the keyboard
 * focus. termsSentence supplies the sentence and linkMarkup the exact HTML expected for a link, so
 * tests can compare the whole text. The fixture shows the label in an active window with nothing
 * focused. From there tests focus a link through its anchor and watch the markup or the
 * linkActivated signal.
 */
#include "ui/link_anchor.h"
#include "ui/linked_text.h"
#include "ui/theme/contrast.h"
#include "ui/theme/theme_spec.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// "Read the <terms> and the <policy>." with both words linked.
TextSpan termsSentence(const LinkedText::LinkBuilder& link) {
    // link(key) returns a function that takes the label, hence the two calls. The keys must be
    // those given to the LinkedText constructor. The bare ampersand shows up escaped in the markup
    // and plain in the accessible name.
    return TextSpan{{},
                    {},
                    {TextSpan{QStringLiteral("Read the "), {}, {}},
                     link(QStringLiteral("terms"))(QStringLiteral("terms")),
                     TextSpan{QStringLiteral(" & the "), {}, {}},
                     link(QStringLiteral("policy"))(QStringLiteral("policy")), TextSpan{QStringLiteral("."), {}, {}}}};
}

// The link colours, darkened where the window's ground is light until they read.
QString linkMarkup(const QString& key, const QColor& bright, const QString& label) {
    // Worked out from the current palette, so the expected colour follows the theme the tests run
    // under.
    const QColor colour = readableOn(bright, QApplication::palette().color(QPalette::Window), textContrast);
    // QColor::name() gives lower-case digits while the markup has upper-case ones, and the strings
    // are compared exactly.
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none; font-weight: normal;\">%3</a>")
        .arg(key, colour.name(QColor::HexRgb).toUpper(), label);
}

class LinkedTextTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        text = new LinkedText({QStringLiteral("terms"), QStringLiteral("policy")}, {}, &window);
        text->setComposition(termsSentence);
        layout->addWidget(text);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The window gives its first focus stop the focus when it opens.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    }

    QWidget window;
    LinkedText* text = nullptr;
};

TEST_F(LinkedTextTest, TheFocusedLinkTakesTheFocusedColourAndTheOtherKeepsTheLinkColour) {
    // Nothing has the focus yet, so both links carry the ordinary link colour.
    const QString plain = QStringLiteral("Read the ") + linkMarkup("terms", FixedColours::link, "terms") +
                          QStringLiteral(" &amp; the ") + linkMarkup("policy", FixedColours::link, "policy") + u'.';
    EXPECT_EQ(text->text(), plain);
    EXPECT_EQ(text->accessibleName(), QStringLiteral("Read the terms & the policy."));
    // Focusing the anchor rewrites the label's text: the policy link changes colour and the rest
    // stays the same.
    text->anchor(QStringLiteral("policy"))->setFocus();
    EXPECT_EQ(text->text(), QStringLiteral("Read the ") + linkMarkup("terms", FixedColours::link, "terms") +
                                QStringLiteral(" &amp; the ") +
                                linkMarkup("policy", FixedColours::focusedLink, "policy") + u'.');
    text->anchor(QStringLiteral("policy"))->clearFocus();
    // Losing the focus has to restore the very same string, with no trace of the focused colour.
    EXPECT_EQ(text->text(), plain);
}

TEST_F(LinkedTextTest, TabReachesEachLinkInTurnAndEnterThereOpensIt) {
    QSignalSpy opened(text, &QLabel::linkActivated);
    LinkAnchor* terms = text->anchor(QStringLiteral("terms"));
    terms->setFocus(Qt::TabFocusReason);
    QTest::keyClick(terms, Qt::Key_Tab);
    LinkAnchor* policy = text->anchor(QStringLiteral("policy"));
    // Stops here if Tab went elsewhere, as the Return below is sent straight to the policy anchor.
    ASSERT_EQ(QApplication::focusWidget(), policy);
    QTest::keyClick(policy, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    // The signal carries the link's key, which is also the href in the markup.
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("policy"));
}

TEST(LinkedTextLookTest, AnUnderlinedBoldLookMarksEveryLink) {
    // The look is part of the markup, so neither a window nor the focus is needed here.
    LinkedText text({QStringLiteral("terms"), QStringLiteral("policy")}, {.underlined = true, .bold = true});
    text.setComposition(termsSentence);
    // One match for each of the two links. The default look gives "none" and "normal" in these
    // places, as linkMarkup spells out.
    EXPECT_EQ(text.text().count(QStringLiteral("text-decoration: underline; font-weight: bold;")), 2);
}

} // namespace
} // namespace zelno
