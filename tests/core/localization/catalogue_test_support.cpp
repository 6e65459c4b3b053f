/*
 * Supplies the checks and reference data with which a language's catalogue is compared with
 * English. Some helpers read the parsed Catalogue entry by entry and write it back in a notation
 * close to the JSON, while others read finished texts from a Translations root, where gaps already
 * show English. Several walk textKeyTable(), whose order therefore fixes the order of the lists
 * they return or compare. The expect functions report GoogleTest failures where they occur and
 * mostly carry on, so one call can add several. Roots from builtRoot are built once per locale and
 * reused.
 */
#include "catalogue_test_support.h"

#include "core/localization/plural_rules.h"

#include <array>
#include <gtest/gtest.h>

namespace zelno::test {

using namespace Qt::StringLiterals;

namespace {

// Turns a template back into catalogue notation: a parameter becomes {delay}, a link becomes
// @{common.auto}. Links are named, not followed, so the result shows what the entry says rather
// than what a user would read. Literal pieces are copied as stored, without doubling any braces.
QString written(const TextTemplate& text) {
    QString result;
    for (const TextPiece& piece : text.pieces) {
        switch (piece.kind) {
        case TextPiece::Kind::literal:
            result += piece.text;
            break;
        case TextPiece::Kind::parameter:
            result += u'{' + piece.text + u'}';
            break;
        case TextPiece::Kind::link:
            result += QStringLiteral("@{") + textKeyInfo(piece.link).key.toString() + u'}';
            break;
        }
    }
    return result;
}

// An index into textKeyTable() is also the number inside a TextId, which is why writtenTexts can
// use one counter for both.
QString keyOf(std::size_t index) {
    return textKeyTable()[index].key.toString();
}

} // namespace

// expectEnglishTextsExactly compares this set in both directions, so a key belongs here just when
// its text equals English in each language checked. A key that equals English in some languages
// goes into their ownKeys argument instead.
const QSet<QString>& keysSharedByEveryLanguage() {
    static const QSet<QString> keys{
        u"common.appTitle"_s,
        u"common.warp"_s,
        u"pages.settings.routing.routeRule.rule.validUrlEx"_s,
        u"pages.settings.routing.routeRule.rule.validProcessPathEx"_s,
        u"pages.settings.routing.routeRule.rule.network.tcp"_s,
        u"pages.settings.routing.routeRule.rule.network.udp"_s,
        u"pages.settings.routing.routeRule.rule.protocol.tls"_s,
        u"pages.settings.routing.routeRule.rule.protocol.http"_s,
        u"pages.settings.routing.routeRule.rule.protocol.quic"_s,
        u"pages.settings.routing.routeRule.rule.protocol.stun"_s,
        u"pages.settings.routing.routeRule.rule.protocol.dns"_s,
        u"pages.settings.routing.routeRule.rule.protocol.bittorrent"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
        u"pages.settings.dns.title"_s,
        u"pages.settings.inbound.serviceModes.tun"_s,
        u"pages.settings.inbound.shortServiceModes.tun"_s,
        u"pages.settings.inbound.tunImplementations.gvisor"_s,
        u"pages.settings.tlsTricks.packetsTlsHello"_s,
        u"pages.settings.tlsTricks.packets1_1"_s,
        u"pages.settings.tlsTricks.packets1_2"_s,
        u"pages.settings.tlsTricks.packets1_3"_s,
        u"pages.settings.tlsTricks.packets1_4"_s,
        u"pages.settings.tlsTricks.packets1_5"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
    };
    return keys;
}

// The order matters: the list is compared with keys gathered in textKeyTable() order. These keys
// are also in keysSharedByEveryLanguage, since texts that are empty everywhere equal the English
// ones.
const QStringList& keysEmptyInEveryLanguage() {
    static const QStringList keys{
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
    };
    return keys;
}

// Builds a locale's root on first use and keeps it in a static slot, so the returned reference
// stays valid for later calls. The enum value is the array index, which requires the locales to be
// numbered from 0 without gaps. If the build fails, value() throws and the slot stays empty.
const Translations& builtRoot(AppLocale locale) {
    static std::array<std::shared_ptr<const Translations>, allAppLocales.size()> roots;
    auto& slot = roots[static_cast<std::size_t>(locale)];
    if (!slot)
        slot = CatalogueStore::shared().build(locale).value();
    return *slot;
}

// Returns null after a failed load, with the failure already recorded. The streamed message is
// evaluated just when the check fails, so error() is not called on a result that holds a
// catalogue.
std::shared_ptr<const Catalogue> builtCatalogue(AppLocale locale) {
    const auto catalogue = CatalogueStore::shared().load(locale);
    EXPECT_TRUE(catalogue.has_value()) << catalogue.error().toStdString();
    return catalogue.value_or(nullptr);
}

// Complete means one entry for each row of the key table and no issues, so nothing falls back to
// English. The plural tag must also match the one the locale prescribes.
void expectCompleteCatalogue(AppLocale locale) {
    const auto catalogue = CatalogueStore::shared().load(locale);
    ASSERT_TRUE(catalogue.has_value()) << catalogue.error().toStdString();
    EXPECT_EQ((*catalogue)->entryCount(), static_cast<qsizetype>(textKeyTable().size()));
    EXPECT_TRUE((*catalogue)->issues().isEmpty()) << (*catalogue)->issues().join(u'\n').toStdString();
    EXPECT_EQ((*catalogue)->pluralTag(), pluralTag(locale));
}

// Makes a builder whose output shows which builder handled which text: mark "tip" with text
// "terms" gives "tip:terms". Each call is also logged when calls is not null. The list is captured
// as a pointer, so it must outlive the builder.
SpanBuilder marking(const QString& mark, QStringList* calls) {
    return [mark, calls](const QString& text) {
        if (calls)
            *calls << mark;
        return TextSpan{mark + u':' + text, [] {}, {}};
    };
}

// Goes one level deep: the span's own text and the texts of grandchildren are left out.
QStringList childTexts(const TextSpan& span) {
    QStringList texts;
    for (const TextSpan& child : span.children)
        texts << child.text;
    return texts;
}

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// A plural key adds ten texts, one per count, so a change in a single form shows up. The counts
// reach different categories; in Russian, for instance, 1 and 21 take one, 2, 3 and 22 take few,
// and 5, 11, 25 and 100 take many.
QStringList renderedTexts(const Translations& root) {
    QStringList texts;
    for (const TextKeyInfo& info : textKeyTable()) {
        const QString key = info.key.toString();
        if (info.kind != TextKind::plural) {
            texts << root.text(key);
            continue;
        }
        for (qint64 n : {1, 2, 3, 5, 11, 21, 22, 25, 100, 1000000})
            texts << root.text(key, {{u"n"_s, QString::number(n)}});
    }
    return texts;
}

// Compares finished texts, so a key the language lacks counts as equal, because it falls back to
// English.
QSet<QString> keysEqualToEnglish(const Translations& root) {
    const Translations& english = builtRoot(AppLocale::en);
    QSet<QString> equal;
    for (const TextKeyInfo& info : textKeyTable()) {
        const QString key = info.key.toString();
        if (root.text(key) == english.text(key))
            equal.insert(key);
    }
    return equal;
}

// Collects the literal parts of the locale's own entry, leaving out parameter names and links:
// "Latence : {delay} ms" gives "Latence : " and " ms". A key without an entry gives an empty list
// instead of the English pieces. The info must describe a key in the table, as the result of
// findTextKey is dereferenced unchecked.
QStringList ownPieces(AppLocale locale, const TextKeyInfo& info) {
    QStringList pieces;
    auto addLiterals = [&pieces](const TextTemplate& text) {
        for (const TextPiece& piece : text.pieces) {
            if (piece.kind == TextPiece::Kind::literal)
                pieces << piece.text;
        }
    };
    const auto catalogue = CatalogueStore::shared().load(locale).value();
    const CatalogueEntry* entry = catalogue->entry(*findTextKey(info.key));
    if (!entry)
        return pieces;
    if (const auto* text = std::get_if<TextTemplate>(entry)) {
        addLiterals(*text);
    } else if (const auto* plural = std::get_if<PluralEntry>(entry)) {
        for (const auto& form : plural->forms) {
            if (form)
                addLiterals(*form);
        }
    } else if (const auto* rich = std::get_if<RichEntry>(entry)) {
        for (const RichPiece& piece : rich->pieces)
            addLiterals(piece.text);
    }
    return pieces;
}

// The two set differences catch opposite mistakes: the first finds texts left in English, the
// second finds listed keys that have since been translated. Checking one direction alone would let
// the lists go stale.
void expectEnglishTextsExactly(const Translations& root, const QSet<QString>& ownKeys) {
    const QSet<QString> listed = keysSharedByEveryLanguage() + ownKeys;
    const QSet<QString> equal = keysEqualToEnglish(root);
    EXPECT_EQ(equal - listed, QSet<QString>()) << "equal to English without being listed";
    EXPECT_EQ(listed - equal, QSet<QString>()) << "listed but not equal to English";

    QStringList empty;
    for (const TextKeyInfo& info : textKeyTable()) {
        if (info.kind == TextKind::text && root.text(info.key.toString()).isEmpty())
            empty << info.key.toString();
    }
    EXPECT_EQ(empty, keysEmptyInEveryLanguage());
}

void expectParameterisedByKey(const Translations& root, const std::vector<ParamsCase>& cases) {
    for (const ParamsCase& c : cases) {
        const FlatValue value = root[c.key];
        // Testing the kind before std::get turns a wrong kind into a recorded failure, so the
        // remaining cases still run instead of being cut off by an exception.
        if (!std::holds_alternative<ParameterisedText>(value)) {
            ADD_FAILURE() << c.key.toStdString() << " is no parameterised text";
            continue;
        }
        EXPECT_EQ(std::get<ParameterisedText>(value)(c.params), c.text) << c.key.toStdString();
    }
}

// Gives one item per separately written text. A plural form is named by its category, as in
// common.interval.day.one, and a rich piece by its position from 0, as in
// intro.termsAndPolicyCaution.0. Keys without an entry and absent plural forms are skipped.
std::vector<WrittenText> writtenTexts(const Catalogue& catalogue) {
    std::vector<WrittenText> texts;
    for (std::size_t i = 0; i < textKeyTable().size(); ++i) {
        const CatalogueEntry* entry = catalogue.entry(TextId{static_cast<quint16>(i)});
        if (!entry)
            continue;
        const QString key = keyOf(i);
        if (const auto* text = std::get_if<TextTemplate>(entry)) {
            texts.push_back({key, written(*text)});
        } else if (const auto* plural = std::get_if<PluralEntry>(entry)) {
            for (std::size_t category = 0; category < plural->forms.size(); ++category) {
                if (plural->forms[category]) {
                    const QString name = pluralCategoryName(static_cast<PluralCategory>(category));
                    texts.push_back({key + u'.' + name, written(*plural->forms[category])});
                }
            }
        } else if (const auto* rich = std::get_if<RichEntry>(entry)) {
            for (std::size_t piece = 0; piece < rich->pieces.size(); ++piece)
                texts.push_back({key + u'.' + QString::number(piece), written(rich->pieces[piece].text)});
        }
    }
    return texts;
}

// Puts a whole entry on one line. A text stands bare, while plural forms and rich pieces are
// bracketed with their category or builder name, as in [one:{n} jour]. A missing entry and an
// empty text both give an empty string.
QString writtenEntry(const Catalogue& catalogue, TextId id) {
    const CatalogueEntry* entry = catalogue.entry(id);
    if (!entry)
        return {};
    if (const auto* text = std::get_if<TextTemplate>(entry))
        return written(*text);
    QString result;
    if (const auto* plural = std::get_if<PluralEntry>(entry)) {
        for (std::size_t category = 0; category < plural->forms.size(); ++category) {
            if (plural->forms[category]) {
                result += u'[' + pluralCategoryName(static_cast<PluralCategory>(category)) + u':' +
                          written(*plural->forms[category]) + u']';
            }
        }
    } else if (const auto* rich = std::get_if<RichEntry>(entry)) {
        for (const RichPiece& piece : rich->pieces)
            result += u'[' + piece.builder + u':' + written(piece.text) + u']';
    }
    return result;
}

// Lists link targets in order of appearance and keeps repeats. Plural entries are not searched,
// because their forms may hold nothing but {n}.
QStringList linkedKeys(const Catalogue& catalogue, TextId id) {
    QStringList keys;
    auto collect = [&keys](const TextTemplate& text) {
        for (const TextPiece& piece : text.pieces)
            if (piece.kind == TextPiece::Kind::link)
                keys << textKeyInfo(piece.link).key.toString();
    };
    const CatalogueEntry* entry = catalogue.entry(id);
    if (!entry)
        return keys;
    if (const auto* text = std::get_if<TextTemplate>(entry))
        collect(*text);
    else if (const auto* rich = std::get_if<RichEntry>(entry))
        for (const RichPiece& piece : rich->pieces)
            collect(piece.text);
    return keys;
}

// A case without a text means that the path must yield nothing. With a text, the lookup must yield
// a plain QString; a plural or parameterised text fails the check.
void expectLookup(const Translations& root, const LookupCase& c) {
    const FlatValue value = root[QStringView(c.key)];
    if (!c.text) {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<QString>(value));
    EXPECT_EQ(std::get<QString>(value), *c.text);
}

// The paths cover a map itself, inner nodes, a map key that does not exist, an unknown name and
// the empty path.
void expectNothingForPathsOfNoKey(const Translations& root) {
    for (const char16_t* path :
         {u"pages.settings.routing.routeRule.rule.tileTitle", u"pages.settings",
          u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", u"common.interval", u"common.nothing", u""})
        expectLookup(root, {path, std::nullopt});
}

void expectIntervals(const Translations& root, const std::vector<IntervalCase>& cases) {
    // The lookup results are fetched once and then called for each count, next to the typed
    // members, so both routes have to pick the same form.
    const auto day = std::get<PluralText>(root[u"common.interval.day"]);
    const auto hour = std::get<PluralText>(root[u"common.interval.hour"]);
    for (const IntervalCase& c : cases) {
        EXPECT_EQ(root.common.interval.day(c.n), c.day) << c.n;
        EXPECT_EQ(root.common.interval.hour(c.n), c.hour) << c.n;
        EXPECT_EQ(day(c.n), c.day) << c.n;
        EXPECT_EQ(hour(c.n), c.hour) << c.n;
    }
}

// Just the label of the entry with the empty key varies by language; the other six names are
// listed in keysSharedByEveryLanguage. The entries follow the English order, which the list
// comparison depends on.
QList<TextMap::Entry> protocolEntries(const QString& all) {
    return {{u""_s, all},
            {u"tls"_s, u"TLS"_s},
            {u"http"_s, u"HTTP"_s},
            {u"quic"_s, u"QUIC"_s},
            {u"stun"_s, u"STUN"_s},
            {u"dns"_s, u"DNS"_s},
            {u"bittorrent"_s, u"BitTorrent"_s}};
}

QList<TextMap::Entry> networkEntries(const QString& all) {
    return {{u"all"_s, all}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}};
}

void expectRouteRuleMaps(const Translations& root, const RouteRuleMaps& maps) {
    const auto& rule = root.pages.settings.routing.routeRule.rule;
    EXPECT_EQ(rule.tileTitle().entries(), maps.tileTitle);
    EXPECT_EQ(rule.network().entries(), maps.network);
    EXPECT_EQ(rule.protocol().entries(), maps.protocol);

    // Each call must hand out a map of its own. One copy is changed, then a copy taken before the
    // change and one taken after it must both still hold the original entries. maps.outbound must
    // not be empty, as its first key is used for the change.
    TextMap first = rule.outbound();
    const TextMap second = rule.outbound();
    EXPECT_EQ(first.entries(), maps.outbound);
    first.insert(maps.outbound.front().first, u"changed"_s);
    EXPECT_EQ(second.entries(), maps.outbound);
    EXPECT_EQ(rule.outbound().entries(), maps.outbound);
}

void expectTexts(const Translations& root, const std::vector<std::pair<const char16_t*, QString>>& texts) {
    for (const auto& [key, text] : texts)
        EXPECT_EQ(root.text(QString::fromUtf16(key)), text) << QString::fromUtf16(key).toStdString();
}

// Each pair puts the text first and then the keys that must share it, the reverse of the order in
// expectTexts.
void expectSharedWordings(const Translations& root,
                          const std::vector<std::pair<QString, std::vector<const char16_t*>>>& wordings) {
    for (const auto& [text, keys] : wordings) {
        for (const char16_t* key : keys)
            EXPECT_EQ(root.text(QString::fromUtf16(key)), text) << QString::fromUtf16(key).toStdString();
    }
}

// Checks that each country text carries the code its key ends in. The pattern's first group must
// capture that code, so a key ending in .tr needs tr in its text. The segment kIn is the exception
// and must show in. Entries named other and auto stand for no single country and are skipped.
void expectCountryEntries(const Translations& root, const QRegularExpression& pattern) {
    int countries = 0;
    for (const TextKeyInfo& info : textKeyTable()) {
        const QString key = info.key.toString();
        const bool routing = key.startsWith(u"pages.settings.routing.generalOptions.regions."_s);
        const bool psiphon = key.startsWith(u"pages.settings.chain.psiphon.regions."_s);
        const QString code = key.section(u'.', -1);
        if ((!routing && !psiphon) || code == u"other"_s || code == u"auto"_s)
            continue;
        ++countries;
        const auto match = pattern.match(root.text(key));
        EXPECT_TRUE(match.hasMatch()) << key.toStdString() << ": " << root.text(key).toStdString();
        EXPECT_EQ(match.captured(1), code == u"kIn"_s ? u"in"_s : code) << key.toStdString();
    }
    // The fixed count keeps the loop from passing without checking anything, as it would if a key
    // prefix changed and no key matched.
    EXPECT_EQ(countries, 7 + 31);
}

} // namespace zelno::test
