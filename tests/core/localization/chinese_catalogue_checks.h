#pragma once

#include "catalogue_test_support.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

// What the tests of the two Chinese catalogues share beyond the support of every language's tests.
namespace zelno::test {

inline const QString rulePath = QStringLiteral("pages.settings.routing.routeRule.rule.");

// A computed text and the text it must be.
struct TextCase {
    const char* what;
    QString actual;
    QString expected;
};

void expectCases(const std::vector<TextCase>& cases);

// Both interval texts give exactly the zero, one and other forms, zero empty and one the same as other.
void expectZeroOneAndOtherForms(AppLocale locale);

// The keys that both Chinese catalogues keep in English: the Latin names, hints and numbering, and the empty texts.
QSet<QString> keysBothKeepInEnglish();
QSet<QString> keysEmptyEverywhere();
// The seven example hints of the rule texts.
QSet<QString> exampleHintKeys();
// The keys whose text is empty, with parameters filled in.
QSet<QString> emptyKeys(const Translations& t);
// Labels that do not end with a full-width colon, and a colon after "isGroup".
QStringList labelProblems(const Translations& t);
// The hints that stay the English examples, joined by the language's "or" where English has two.
void expectEnglishExampleHints(const Translations& t, const QString& orWord);

// A word the catalogue must not use, except in the listed keys.
struct ForbiddenTerm {
    QString term;
    QSet<QString> allowedIn;
};

// What a program can check of a Chinese catalogue's orthography.
struct ChineseOrthography {
    // The full-width punctuation that any text may hold.
    QString punctuation;
    // Punctuation that only the given key may hold (the curly quotation marks of one text).
    QHash<QChar, QString> punctuationOnlyIn;
    // Straight double quotation marks: in every parameterised and linked entry, or only in these keys.
    bool straightQuotesInEntries = false;
    QSet<QString> straightQuoteKeys;
    // Characters that belong to the other Chinese script.
    QString otherScript;
    std::vector<ForbiddenTerm> forbiddenTerms;
    // Keys in Latin script or example notation, left out of the punctuation checks (texts equal to English, hints).
    QSet<QString> latinKeys;
};

// Characters that only the simplified, or only the traditional, script writes so.
QString simplifiedOnlyCharacters();
QString traditionalOnlyCharacters();

// A text as one key might hold it, to show that the checks fire.
struct TextSample {
    const char16_t* key;
    TextKind kind;
    const char16_t* text;
};

// The problems of one text, each "key: problem".
QStringList textProblems(const QString& key, TextKind kind, const QString& text, const ChineseOrthography& rules);
QStringList textProblems(const TextSample& sample, const ChineseOrthography& rules);
// Every key's text as a screen shows it: parameters filled with samples ("85" for a delay, "A" otherwise), plurals
// at 3, rich texts joined.
QStringList orthographyProblems(const Translations& t, const ChineseOrthography& rules);

// One space before each span that a builder makes and one after it unless "。" follows or it ends the text.
QStringList richSpacingProblems(const QString& key, const TextSpan& span);
void expectRichSpacing(std::initializer_list<std::pair<const char*, TextSpan>> spans);

} // namespace zelno::test
