#pragma once

#include "core/localization/catalogue_store.h"
#include "core/localization/translations.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

// Helpers for the tests of one language's catalogue.
namespace zelno::test {

// The keys that read the same in every language, English included.
const QSet<QString>& keysSharedByEveryLanguage();
// The keys whose text is empty in every language, in key order.
const QStringList& keysEmptyInEveryLanguage();

// The built-in catalogue root of a language, built once for the whole test binary.
const Translations& builtRoot(AppLocale locale);
// The language's own entries, as parsed from its built-in file.
std::shared_ptr<const Catalogue> builtCatalogue(AppLocale locale);
// The language's file parses without issues into an entry for every key, under the language's plural tag.
void expectCompleteCatalogue(AppLocale locale);

// A builder that marks the span it makes ("tos:" + text) and, when given a list, records the order of the calls.
SpanBuilder marking(const QString& mark, QStringList* calls = nullptr);
QStringList childTexts(const TextSpan& span);
// The text between straight double quotation marks.
QString quoted(const QString& text);

// Every key rendered as the lookup renders it without arguments, and each plural key at counts of every category.
QStringList renderedTexts(const Translations& root);
// The keys whose text reads the same as the English one.
QSet<QString> keysEqualToEnglish(const Translations& root);
// What a language's file writes itself for a key: the fixed pieces of its text, of each plural form and of each rich
// piece, without the arguments and linked texts that complete them; nothing where the file lacks the key.
QStringList ownPieces(AppLocale locale, const TextKeyInfo& info);
// Exactly these keys and the 25 that read the same in every language equal English, and only the three texts that are
// empty in every language are empty.
void expectEnglishTextsExactly(const Translations& root, const QSet<QString>& ownKeys);

struct ParamsCase {
    QString key;
    QHash<QString, QString> params;
    QString text;
};
// The operations that the lookup hands out for parameterised keys give these texts.
void expectParameterisedByKey(const Translations& root, const std::vector<ParamsCase>& cases);

// One text of a file as written: a plain, parameterised or linked text ("{name}" and "@{key}" stand where the
// arguments and linked texts go), one plural form, one rich piece or one map entry. The path is the key's, with the
// plural category or the rich piece's index appended ("common.interval.day.one", "intro.termsAndPolicyCaution.1").
struct WrittenText {
    QString path;
    QString text;
};
// Every text of the entries the catalogue holds, in key order: what orthography checks read.
std::vector<WrittenText> writtenTexts(const Catalogue& catalogue);
// The entry of a key as written, one text for the whole entry; null where the catalogue lacks the key.
QString writtenEntry(const Catalogue& catalogue, TextId id);
// The keys that an entry reads through links, in the order written.
QStringList linkedKeys(const Catalogue& catalogue, TextId id);

struct LookupCase {
    const char16_t* key;
    // Nothing where the lookup must yield nothing.
    std::optional<QString> text;

    friend void PrintTo(const LookupCase& c, std::ostream* os) {
        *os << '"' << QString::fromUtf16(c.key).toStdString() << '"';
    }
};
void expectLookup(const Translations& root, const LookupCase& c);
// Node and map paths, a misspelt map entry and paths that name nothing yield nothing.
void expectNothingForPathsOfNoKey(const Translations& root);

struct IntervalCase {
    qint64 n;
    QString day;
    QString hour;
};
// The interval texts at each count, through the typed members and the lookup's operations alike.
void expectIntervals(const Translations& root, const std::vector<IntervalCase>& cases);

struct RouteRuleMaps {
    QList<TextMap::Entry> tileTitle;
    QList<TextMap::Entry> outbound;
    QList<TextMap::Entry> network;
    QList<TextMap::Entry> protocol;
};
// The protocol and network maps, whose Latin entries read the same in every language.
QList<TextMap::Entry> protocolEntries(const QString& all);
QList<TextMap::Entry> networkEntries(const QString& all);
// The four maps of a route rule hold exactly these entries in this order, and every read builds a new map.
void expectRouteRuleMaps(const Translations& root, const RouteRuleMaps& maps);

void expectTexts(const Translations& root, const std::vector<std::pair<const char16_t*, QString>>& texts);
// Each wording with the keys that all read it.
void expectSharedWordings(const Translations& root,
                          const std::vector<std::pair<QString, std::vector<const char16_t*>>>& wordings);
// The seven routing regions and the 31 Psiphon countries match the pattern, whose one capture is the key's code
// ("in" for kIn).
void expectCountryEntries(const Translations& root, const QRegularExpression& pattern);

} // namespace zelno::test
