/*
 * Runs a table of small stylesheets through compactStyleSheet() and compares each result with the
 * exact text expected.
 */
#include "ui/theme/style_sheet_text.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

TEST(StyleSheetTextTest, DropsCommentsAndTheBlanksItsSyntaxDoesNotNeed) {
    // Blanks go around braces, after commas and semicolons and after a declaration's colon, as
    // does the last semicolon of a block. One blank stays wherever it carries meaning: between the
    // words of a value, or between selectors, where "QWidget :hover" matches descendants and
    // "QWidget:hover" would match the widget itself. Quoted text is copied unchanged, even when it
    // contains braces or comment marks, and a comment that is never closed runs to the end of the
    // sheet.
    const struct {
        const char* name;
        QString sheet;
        QString compact;
    } cases[] = {
        {"Rule", QStringLiteral("\n QLabel {\n    color: red;\n}\n"), QStringLiteral("QLabel{color:red}")},
        {"Comment", QStringLiteral("/* Why. */\nQLabel { color: red; } /* more */ QFrame { }"),
         QStringLiteral("QLabel{color:red}QFrame{}")},
        {"DescendantSelector", QStringLiteral("QWidget#page   QLabel[role=\"x\"] { }"),
         QStringLiteral("QWidget#page QLabel[role=\"x\"]{}")},
        {"BlankBeforeAPseudoStateMatchesDescendants", QStringLiteral("QWidget :hover { }"),
         QStringLiteral("QWidget :hover{}")},
        {"ChildSelector", QStringLiteral("QScrollArea > QWidget { }"), QStringLiteral("QScrollArea > QWidget{}")},
        {"ValueOfSeveralWords", QStringLiteral("QFrame { border: 2px  solid red; padding: 8px 24px; }"),
         QStringLiteral("QFrame{border:2px solid red;padding:8px 24px}")},
        {"Lists", QStringLiteral("QLabel, QFrame { background: f(cx: 0.5, stop: 0 red); }"),
         QStringLiteral("QLabel,QFrame{background:f(cx:0.5,stop:0 red)}")},
        {"QuotedTextKeptAsItIs", QStringLiteral("* { font-family: \"Noto  Sans, {x}; /* y */\"; }"),
         QStringLiteral("*{font-family:\"Noto  Sans, {x}; /* y */\"}")},
        {"ImageUrl", QStringLiteral("QCheckBox::indicator { image: url(:/theme/check.svg); }"),
         QStringLiteral("QCheckBox::indicator{image:url(:/theme/check.svg)}")},
        {"UnclosedComment", QStringLiteral("QLabel { } /* cut"), QStringLiteral("QLabel{}")},
    };
    // The name tells which case failed, and the loop goes on to the rest.
    for (const auto& [name, sheet, compact] : cases)
        EXPECT_EQ(compactStyleSheet(sheet), compact) << name;
}

} // namespace
} // namespace zelno
