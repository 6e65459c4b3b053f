/*
 * Holds the checks behind the tests of the two Chinese catalogues. The functions that return
 * problems assert nothing: they collect "key: problem" lines, so a test can expect an empty list
 * or show that a check fires on a bad text. orthographyProblems walks the key table, turns each
 * value into one text with sampleText and hands it to textProblems, which runs the character,
 * word, spacing, quotation mark and ASCII punctuation checks in turn. What differs between the two
 * scripts comes in through ChineseOrthography. The expect functions assert by themselves, and the
 * key set functions supply expected sets.
 */
#include "chinese_catalogue_checks.h"

#include "core/localization/plural_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace zelno::test {

namespace {

using namespace Qt::StringLiterals;

// The texts that end with ASCII full stops while something is in progress.
const QSet<QString> progressKeys{
    u"pages.proxies.delay.testing"_s, u"pages.profileDetails.form.loading"_s, u"connection.connecting"_s,
    u"connection.disconnecting"_s,    u"connection.reconnectMsg"_s,
};
// checkAsciiPunctuation lets this one text hold " / ", which is an ASCII mark everywhere else.
const QString trafficLabelKey = u"components.subscriptionInfo.remainingTrafficSemanticLabel"_s;
// Its number stands directly between the label and the unit.
const QString delayResultKey = u"pages.proxies.delay.result"_s;
// Characters that the two scripts write differently, in pairs: simplified, then traditional. Only characters that
// the other script does not use in its own words.
const QString scriptPairs =
    u"设設档檔连連线線网網关關开開启啟选選择擇从從无無与與为為个個这這时時务務应應项項导導复複删刪载載"
    u"贴貼动動认認确確错錯误誤证證请請访訪问問题題类類试試检檢发發现現码碼扫掃显顯过過滤濾级級层層链鏈"
    u"锁鎖绕繞规規则則协協议議实實统統点點击擊钮鈕键鍵钥鑰声聲间間隐隱单單输輸传傳总總远遠断斷优優仅僅"
    u"严嚴络絡区區国國罗羅兰蘭亚亞尔爾维維麦麥义義汇匯储儲预預执執权權凭憑记記忆憶对對数數库庫户戶构構"
    u"换換态態节節属屬环環测測报報溃潰帮幫进進专專页頁览覽视視频頻讯訊学學书書长長门門们們样樣将將经經"
    u"变變条條运運录錄简簡读讀写寫标標签簽组組织織邮郵编編须須杂雜让讓该該还還验驗质質围圍拦攔广廣败敗"_s;
// The final dot is part of each prefix, so only keys below these nodes match in isRegionKey.
const QStringList regionNodes{u"pages.settings.routing.generalOptions.regions."_s,
                              u"pages.settings.chain.psiphon.regions."_s};

// Looks at one UTF-16 unit, so a character stored as a surrogate pair does not count as Han. Marks
// such as "。" do not count either, since their script is Common.
bool isHan(QChar c) {
    return c.script() == QChar::Script_Han;
}

// The bound of 128 is needed because isLetterOrNumber is also true for Han characters, which count
// as letters.
bool isAsciiLetterOrDigit(QChar c) {
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// Wider than its name: it takes in all punctuation outside ASCII, so "…" and "“" count as well as
// "，". Symbols do not count.
bool isFullWidthPunctuation(QChar c) {
    return c.unicode() >= 128 && c.isPunct();
}

// The three ranges are "０" to "９", "Ａ" to "Ｚ" and "ａ" to "ｚ".
bool isFullWidthLatin(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

// A listed key may hold the marks whatever its kind. The general switch covers parameterised and
// linked entries only, so a plain, plural or rich text needs its key in the list.
bool mayHoldStraightQuotes(const QString& key, TextKind kind, const ChineseOrthography& rules) {
    if (rules.straightQuoteKeys.contains(key))
        return true;
    return rules.straightQuotesInEntries && (kind == TextKind::parameterised || kind == TextKind::linked);
}

bool isRegionKey(const QString& key) {
    return std::ranges::any_of(regionNodes, [&](const QString& node) { return key.startsWith(node); });
}

// One character can give several problems: "０" is reported both as a digit that is not ASCII and
// as full-width Latin.
void checkCharacters(const QString& key, const QString& text, const ChineseOrthography& rules, QStringList& problems) {
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() >= 128)
            problems << key + u": digit "_s + c + u" is not ASCII"_s;
        if (isFullWidthLatin(c))
            problems << key + u": full-width Latin "_s + c;
        if (rules.otherScript.contains(c))
            problems << key + u": "_s + c + u" belongs to the other script"_s;
        if (!isFullWidthPunctuation(c))
            continue;
        // A mark tied to one key is judged by that key alone and is not looked up in the general
        // punctuation, so adding it there would not allow it elsewhere.
        const auto only = rules.punctuationOnlyIn.constFind(c);
        if (only != rules.punctuationOnlyIn.cend()) {
            if (*only != key)
                problems << key + u": "_s + c + u" belongs only in "_s + *only;
        } else if (!rules.punctuation.contains(c)) {
            problems << key + u": punctuation "_s + c + u" is not the catalogue's"_s;
        }
    }
}

// Expects one space between Han and ASCII letters or digits, and none beside full-width
// punctuation or a line break. It reads the whole text, the example hint of a linked text
// included.
void checkSpaces(const QString& key, const QString& text, QStringList& problems) {
    if (text.startsWith(u' ') || text.endsWith(u' '))
        problems << key + u": space at an end"_s;
    if (text.contains(u"  "_s))
        problems << key + u": two spaces"_s;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar a = text[i];
        const QChar b = text[i + 1];
        const QString pair = QString(a) + b;
        // The exemption covers only this rule; the delay text must still pass the other spacing
        // checks. Elsewhere "用A" is reported as lacking a space, while "用 A" passes.
        if (key != delayResultKey && ((isHan(a) && isAsciiLetterOrDigit(b)) || (isAsciiLetterOrDigit(a) && isHan(b))))
            problems << key + u": no space in \""_s + pair + u'"';
        if ((a == u' ' && (isFullWidthPunctuation(b) || b == u'\n')) ||
            ((isFullWidthPunctuation(a) || a == u'\n') && b == u' '))
            problems << key + u": space beside \""_s + pair.trimmed() + u'"';
    }
}

// Pairs the marks by position, first with second, third with fourth, because a straight mark does
// not show whether it opens or closes.
void checkStraightQuotes(const QString& key, TextKind kind, const QString& text, const ChineseOrthography& rules,
                         QStringList& problems) {
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'"')
            marks << i;
    if (marks.isEmpty())
        return;
    if (!mayHoldStraightQuotes(key, kind, rules))
        problems << key + u": straight quotation marks"_s;
    if (marks.size() % 2 != 0) {
        problems << key + u": unpaired quotation mark"_s;
        // With an odd count the pairing would be a guess, so the checks on spaces are skipped.
        return;
    }
    for (qsizetype m = 0; m < marks.size(); m += 2) {
        const qsizetype open = marks[m];
        const qsizetype close = marks[m + 1];
        // Both indexes stay inside the text, since the closing mark lies after the opening one.
        // Empty quotation marks pass, because each neighbour is then the other mark.
        if (text[open + 1] == u' ' || text[close - 1] == u' ')
            problems << key + u": space inside quotation marks"_s;
        // A mark at either end of the text has no outer neighbour, which the bounds tests allow
        // for. Only a Han neighbour is a problem; full-width punctuation may touch the mark.
        if ((open > 0 && isHan(text[open - 1])) || (close + 1 < text.size() && isHan(text[close + 1])))
            problems << key + u": no space outside quotation marks"_s;
    }
}

// Works by removal: each permitted use of an ASCII mark is cut from a copy, and whatever mark is
// left is a problem.
void checkAsciiPunctuation(const QString& key, TextKind kind, const QString& text, const ChineseOrthography& rules,
                           QStringList& problems) {
    if (rules.latinKeys.contains(key))
        return;
    // A linked rule text ends with its example hint after a line break.
    QString own = kind == TextKind::linked ? text.section(u'\n', 0, 0) : text;
    // The name is taken out whole so that its hyphen does not count.
    own.remove(u"xray-core"_s);
    // Exactly three stops are cut, so a fourth would remain and be reported.
    if (progressKeys.contains(key) && own.endsWith(u"..."_s))
        own.chop(3);
    // Cuts a code such as " (ir)" at the end of the text only. Parentheses elsewhere, or around
    // anything but two lower-case letters, stay and are reported.
    if (isRegionKey(key))
        own.remove(QRegularExpression(u" \\([a-z]{2}\\)$"_s));
    if (key == trafficLabelKey)
        own.replace(u" / "_s, u" "_s);
    // Where the marks are not allowed they stay in the copy, so each is reported here in addition
    // to the problem from checkStraightQuotes.
    if (mayHoldStraightQuotes(key, kind, rules))
        own.remove(u'"');
    for (QChar c : own)
        if (c.unicode() < 128 && (c.isPunct() || c.isSymbol()))
            problems << key + u": ASCII punctuation "_s + c;
}

// Turns any kind of value into one string. The samples "85" and "A" are ASCII, so the spacing
// rules apply to the places where arguments go. A value of none of the four kinds gives an empty
// string, which makes emptyKeys list its key.
QString sampleText(const Translations& t, const TextKeyInfo& info) {
    const FlatValue value = t[info.key];
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* format = std::get_if<ParameterisedText>(&value)) {
        QHash<QString, QString> params;
        for (QStringView name : info.params)
            params.insert(name.toString(), name == u"delay" ? u"85"_s : u"A"_s);
        return (*format)(params);
    }
    if (const auto* plural = std::get_if<PluralText>(&value))
        return (*plural)(3);
    if (const auto* rich = std::get_if<RichText>(&value)) {
        QHash<QString, SpanBuilder> builders;
        // The builders return the words unchanged, so plainText gives the sentence without any
        // mark of the spans.
        for (QStringView name : info.params)
            builders.insert(name.toString(), [](const QString& text) { return TextSpan{text, {}, {}}; });
        return (*rich)(builders).plainText();
    }
    return {};
}

} // namespace

QStringList labelProblems(const Translations& t) {
    QStringList labels{u"dialogs.newVersion.currentVersion"_s, u"dialogs.newVersion.newVersion"_s,
                       u"dialogs.unknownDomainsWarning.youAreAboutToVisit"_s};
    for (const TextKeyInfo& info : textKeyTable())
        if (info.key.startsWith(u"dialogs.proxyInfo.") && info.key != u"dialogs.proxyInfo.isGroup")
            labels << info.key.toString();
    QStringList problems;
    // Three labels are listed by hand and the rest come from the key table, so 18 must be found
    // there. The count catches a key added or renamed under dialogs.proxyInfo, which the loop
    // below could not notice by itself.
    if (labels.size() != 21)
        problems << u"found "_s + QString::number(labels.size()) + u" labels"_s;
    for (const QString& key : labels)
        if (!t.text(key).endsWith(u"：") || t.text(key).contains(u':'))
            problems << key + u": "_s + t.text(key);
    if (t.text(u"dialogs.proxyInfo.isGroup"_s).contains(u"："))
        problems << u"dialogs.proxyInfo.isGroup has a colon"_s;
    return problems;
}

void expectEnglishExampleHints(const Translations& t, const QString& orWord) {
    const auto inEnglish = [](const QString& hint) { return builtRoot(AppLocale::en).text(rulePath + hint); };
    const auto joined = [&](const QString& hint) { return inEnglish(hint).replace(u" or "_s, orWord); };
    expectCases({
        {"url", t.text(rulePath + u"validUrlEx"_s), inEnglish(u"validUrlEx"_s)},
        {"process path", t.text(rulePath + u"validProcessPathEx"_s), inEnglish(u"validProcessPathEx"_s)},
        {"ip cidr", t.text(rulePath + u"validIpCidrEx"_s), joined(u"validIpCidrEx"_s)},
        {"domain", t.text(rulePath + u"validDomainEx"_s), joined(u"validDomainEx"_s)},
    });
}

void expectCases(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Reads the parsed entries instead of rendered texts, because a rendered text does not show which
// form it came from. A failed ASSERT leaves only this function, not the test that called it.
void expectZeroOneAndOtherForms(AppLocale locale) {
    const auto catalogue = CatalogueStore::shared().load(locale);
    ASSERT_TRUE(catalogue.has_value());
    // A form as text, "{n}" standing for the count.
    const auto written = [](const std::optional<TextTemplate>& form) {
        QString text;
        for (const TextPiece& piece : form->pieces)
            text += piece.kind == TextPiece::Kind::literal ? piece.text : u'{' + piece.text + u'}';
        return text;
    };
    for (const QString& key : {u"common.interval.day"_s, u"common.interval.hour"_s}) {
        const auto* plural = std::get_if<PluralEntry>((*catalogue)->entry(*findTextKey(key)));
        ASSERT_NE(plural, nullptr) << key.toStdString();
        QStringList given;
        // The index is the category's enum value, so the names are gathered in enum order and the
        // expected list must follow it.
        for (std::size_t category = 0; category < plural->forms.size(); ++category)
            if (plural->forms[category])
                given << pluralCategoryName(static_cast<PluralCategory>(category));
        EXPECT_EQ(given, (QStringList{u"zero"_s, u"one"_s, u"other"_s})) << key.toStdString();
        // EXPECT_EQ does not stop the function, so the comparisons of single forms are skipped
        // here and the next key is still checked.
        if (given.size() != 3)
            continue;
        const auto& forms = plural->forms;
        EXPECT_EQ(written(forms[static_cast<std::size_t>(PluralCategory::zero)]), u""_s);
        EXPECT_EQ(written(forms[static_cast<std::size_t>(PluralCategory::one)]),
                  written(forms[static_cast<std::size_t>(PluralCategory::other)]));
        EXPECT_TRUE(written(forms[static_cast<std::size_t>(PluralCategory::other)]).startsWith(u"{n} "_s));
    }
}

QSet<QString> keysEmptyEverywhere() {
    return {u"pages.settings.routing.predefinedRules.ads.description"_s,
            u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
            u"dialogs.noActiveProfile.helpBtn.url"_s};
}

// Gives 29 keys: 13 listed, 8 map entries, 5 packet ranges and the 3 empty texts, which equal
// English because both are empty.
QSet<QString> keysBothKeepInEnglish() {
    QSet<QString> keys{u"common.appTitle"_s,
                       u"common.url"_s,
                       u"common.warp"_s,
                       u"common.fragment"_s,
                       u"common.psiphon"_s,
                       u"intro.info"_s,
                       rulePath + u"validUrlEx"_s,
                       rulePath + u"validProcessPathEx"_s,
                       u"pages.settings.dns.title"_s,
                       u"pages.settings.inbound.serviceModes.tun"_s,
                       u"pages.settings.inbound.shortServiceModes.tun"_s,
                       u"pages.settings.inbound.tunImplementations.gvisor"_s,
                       u"pages.settings.tlsTricks.packetsTlsHello"_s};
    for (const QString& entry : {u"network.tcp"_s, u"network.udp"_s, u"protocol.tls"_s, u"protocol.http"_s,
                                 u"protocol.quic"_s, u"protocol.stun"_s, u"protocol.dns"_s, u"protocol.bittorrent"_s})
        keys.insert(rulePath + entry);
    for (int packets = 1; packets <= 5; ++packets)
        keys.insert(u"pages.settings.tlsTricks.packets1_"_s + QString::number(packets));
    return keys + keysEmptyEverywhere();
}

QSet<QString> exampleHintKeys() {
    QSet<QString> keys;
    for (const QString& hint :
         {u"validUrlEx"_s, u"validProcessNameEx"_s, u"validProcessPathEx"_s, u"validPortRangeEx"_s, u"validIpCidrEx"_s,
          u"validDomainEx"_s, u"validDomainSuffixEx"_s})
        keys.insert(rulePath + hint);
    return keys;
}

// Takes the characters at even indexes, so "设設" gives "设". This needs one UTF-16 unit per
// character and complete pairs: one missing character would swap the scripts for everything after
// it.
QString simplifiedOnlyCharacters() {
    QString characters;
    for (qsizetype i = 0; i < scriptPairs.size(); i += 2)
        characters += scriptPairs[i];
    return characters;
}

QString traditionalOnlyCharacters() {
    QString characters;
    for (qsizetype i = 1; i < scriptPairs.size(); i += 2)
        characters += scriptPairs[i];
    return characters;
}

QSet<QString> emptyKeys(const Translations& t) {
    QSet<QString> keys;
    for (const TextKeyInfo& info : textKeyTable())
        if (sampleText(t, info).isEmpty())
            keys.insert(info.key.toString());
    return keys;
}

// The checks are independent and all of them run, so one text can give problems from several.
// Their order fixes the order of the list.
QStringList textProblems(const QString& key, TextKind kind, const QString& text, const ChineseOrthography& rules) {
    QStringList problems;
    checkCharacters(key, text, rules, problems);
    for (const ForbiddenTerm& forbidden : rules.forbiddenTerms)
        if (text.contains(forbidden.term) && !forbidden.allowedIn.contains(key))
            problems << key + u": uses "_s + forbidden.term;
    checkSpaces(key, text, problems);
    checkStraightQuotes(key, kind, text, rules, problems);
    checkAsciiPunctuation(key, kind, text, rules, problems);
    return problems;
}

QStringList textProblems(const TextSample& sample, const ChineseOrthography& rules) {
    return textProblems(QString::fromUtf16(sample.key), sample.kind, QString::fromUtf16(sample.text), rules);
}

QStringList orthographyProblems(const Translations& t, const ChineseOrthography& rules) {
    QStringList problems;
    for (const TextKeyInfo& info : textKeyTable())
        problems << textProblems(info.key.toString(), info.kind, sampleText(t, info), rules);
    return problems;
}

// A child with a tap handler is taken as a span that a builder made. Such a span at the very start
// is a problem too, as no space can stand before it.
QStringList richSpacingProblems(const QString& key, const TextSpan& span) {
    QStringList problems;
    const auto& children = span.children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].onTap)
            continue;
        if (i == 0 || !children[i - 1].text.endsWith(u' '))
            problems << key + u": no space before span "_s + QString::number(i);
        // Only "。" may follow directly; a span before "，" is reported. The last child needs
        // nothing after it.
        if (i + 1 < children.size() && !children[i + 1].text.startsWith(u'。') &&
            !children[i + 1].text.startsWith(u' '))
            problems << key + u": no space after span "_s + QString::number(i);
    }
    return problems;
}

void expectRichSpacing(std::initializer_list<std::pair<const char*, TextSpan>> spans) {
    for (const auto& [key, span] : spans) {
        const QStringList problems = richSpacingProblems(QString::fromUtf8(key), span);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

} // namespace zelno::test
