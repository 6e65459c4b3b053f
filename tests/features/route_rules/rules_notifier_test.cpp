/*
 * Covers the stored list of route rules: changing it, keeping it in a file, and moving it through
 * the clipboard, JSON files and deep links. A change renumbers the rules by position and is
 * written to the file in wire form, which a newly built notifier reads back. Exports wrap the list
 * as tag JSON, for the clipboard inside a link. An import replaces the whole list, or on failure
 * leaves list and file as they were. Operations are coroutines run to their end by runTask, and
 * their outcome is checked through return values, toasts and log lines.
 */
#include "features/route_rules/model/route_rule_values.h"
#include "route_rules_fixture.h"
#include "singbox/model/route_rule_codec.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

// The tests of refused imports compare the notifier's whole log with this one line, so any further
// line from it, such as one quoting the payload, makes them fail.
const QString importFailure = QStringLiteral("W RulesNotifier: error importing route rules from clipboard");

class RulesNotifierTest : public test::RouteRulesFixture {};

TEST_F(RulesNotifierTest, TheFileHoldsEveryFieldThatWasSetInWireFormAndIsReadBack) {
    start();
    EXPECT_TRUE(list().empty());
    // The names of predefined rules come from the translations, which have to be loaded first.
    runTask(rules().addRule(predefinedRules(*runTask(container->future(translationsProvider))).front()));
    config::Rule rule = named("Rule");
    rule.set_outbound(config::proxy);
    rule.set_network(config::all);
    rule.add_protocol(config::quic);
    rule.add_protocol(config::tls);
    rule.add_domain("a.b");
    rule.add_domain("c");
    runTask(rules().addRule(rule));
    runTask(rules().updateEnabled(false, 1));
    // Compared byte for byte, because reading back alone would not notice a changed format as long
    // as writer and reader changed together.
    const QByteArray expected = QByteArray::fromHex("0a2b"
                                                    "0800"
                                                    "1001"
                                                    "1a09") +
                                "Block ads" +
                                QByteArray::fromHex("2003"
                                                    "2a18") +
                                "geosite-category-ads-all" +
                                QByteArray::fromHex("0a1a"
                                                    "0801"
                                                    "1000"
                                                    "1a04") +
                                "Rule" +
                                QByteArray::fromHex("2000"
                                                    "4800"
                                                    "62020200"
                                                    "7a03") +
                                "a.b" + QByteArray::fromHex("7a01") + "c";
    // Compared as hex text, so a mismatch prints readable digits.
    EXPECT_EQ(fileBytes().toHex().toStdString(), expected.toHex().toStdString());
    // Masks out the read bits of group and others; an empty set means that neither may read the
    // file.
    EXPECT_EQ(QFileInfo(rules().file()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const auto written = list();
    // The old subscription is dropped and the provider invalidated before listening again. The
    // list compared below thus comes from a notifier built anew, which has the file to read and
    // not the old state.
    keep = {};
    container->invalidate(rulesNotifierProvider);
    keep = container->listen(rulesNotifierProvider, [](const auto*, const auto&) {});
    EXPECT_EQ(list(), written);
}

TEST_F(RulesNotifierTest, ChangesNumberRulesByPosition) {
    start();
    add({"a", "b", "c"});
    EXPECT_EQ(names(), (QStringList{"a@0", "b@1", "c@2"}));
    runTask(rules().deleteRule(1));
    // Deleting position 1 moves "c" up, and its order changes from 2 to 1 along with it.
    EXPECT_EQ(names(), (QStringList{"a@0", "c@1"}));
    runTask(rules().updateEnabled(false, 0));
    EXPECT_EQ(names(), (QStringList{"a@0", "c@1"}));
    EXPECT_FALSE(list()[0].enabled());
    EXPECT_TRUE(list()[1].enabled());
    const QByteArray before = fileBytes();
    config::Rule stranger = named("x");
    // No rule has order 7, so the update finds nothing to replace. It neither appends the rule nor
    // touches the file.
    stranger.set_list_order(7);
    runTask(rules().updateRule(stranger));
    EXPECT_EQ(names(), (QStringList{"a@0", "c@1"}));
    EXPECT_EQ(fileBytes(), before);
}

// One move within the rules a, b, c. The target is a gap between rules, from 0 for the top to 3
// for the end, not the final index.
struct ReorderCase {
    const char* name;
    int from;
    int to;
    QStringList expected;
};

class RulesReorderTest : public RulesNotifierTest, public testing::WithParamInterface<ReorderCase> {};

// The target is counted while the moved rule is still in its old place. Moving 0 to 3 takes "a"
// out, which shifts the gap down by one, and "a" ends up at index 2. Moving 1 to 3 gives a, c, b
// for the same reason.
TEST_P(RulesReorderTest, NewIndexCountsPositionsBeforeTheRemoval) {
    start();
    add({"a", "b", "c"});
    runTask(rules().reorder(GetParam().from, GetParam().to));
    EXPECT_EQ(names(), GetParam().expected);
    // Decodes the file on its own, so a move that changed the list in memory but not on disk would
    // show.
    const auto stored = RouteRuleCodec::fromWire(fileBytes());
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::vector<config::Rule>(stored->rules().begin(), stored->rules().end()), list());
}

INSTANTIATE_TEST_SUITE_P(Moves, RulesReorderTest,
                         testing::Values(ReorderCase{"firstToEnd", 0, 3, {"b@0", "c@1", "a@2"}},
                                         ReorderCase{"lastToTop", 2, 0, {"c@0", "a@1", "b@2"}},
                                         ReorderCase{"middleDown", 1, 3, {"a@0", "c@1", "b@2"}},
                                         ReorderCase{"ontoItself", 1, 1, {"a@0", "b@1", "c@2"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesNotifierTest, ResetDeletesTheFileAndDoesNothingWithoutOne) {
    start();
    // Nothing has been saved yet, so there is no file to delete, and the reset still has to finish
    // without an error.
    runTask(rules().resetRules());
    EXPECT_TRUE(list().empty());
    add({"a"});
    runTask(rules().resetRules());
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(QFileInfo::exists(rules().file()));
}

TEST_F(RulesNotifierTest, TheClipboardLinkRoundTrips) {
    start();
    runTask(rules().exportJsonToClipboard());
    // An empty list gives a complete link too. The padding signs of its payload are written as
    // %3D, because a bare "=" separates name and value in a query.
    EXPECT_EQ(clipboard->content, QStringLiteral("zelno:///settings/routing-options?routeRule=Int9Ig%3D%3D"));
    // Names whose payload's Base64 holds "+", "/" and "=".
    add({"Über ~~~ ???", "ÿÿÿ >>> <<<", "x"});
    // One rule is switched off, so the round trip also has to carry a false value.
    runTask(rules().updateEnabled(false, 1));
    const auto exported = list();
    const QByteArray file = fileBytes();
    ASSERT_TRUE(runTask(rules().exportJsonToClipboard()));
    const QString link = *clipboard->content;
    EXPECT_TRUE(link.startsWith(QStringLiteral("zelno:///settings/routing-options?routeRule=")));
    const QString payload = RouteRuleCodec::toPayload(routeRuleOf(exported));
    // Guards the premise of the checks below: with names whose payload lacked these characters,
    // the test of the escaping would pass without testing anything.
    ASSERT_TRUE(payload.contains(u'+') && payload.contains(u'/') && payload.endsWith(u'=')) << payload.toStdString();
    // Section 1 onwards is everything after the first "=", which is the payload as it stands in
    // the link.
    EXPECT_EQ(link.section(u'=', 1), QString::fromLatin1(QUrl::toPercentEncoding(payload)));
    EXPECT_FALSE(link.section(u'=', 1).contains(u'+') || link.section(u'=', 1).contains(u'/'));
    // Empties the list first, so the equality below can come from the import alone.
    runTask(rules().resetRules());
    ASSERT_TRUE(runTask(rules().importRulesFromClipboard()));
    EXPECT_EQ(list(), exported);
    EXPECT_EQ(fileBytes(), file);
    EXPECT_EQ(toastTexts(), (QStringList{"Added to clipboard successfully", "Imported successfully"}));
}

// A name for the test output and the clipboard text that has to be refused.
struct MalformedCase {
    const char* name;
    QString clipboard;
};

class MalformedClipboardTest : public RulesNotifierTest, public testing::WithParamInterface<MalformedCase> {};

// Wraps the bytes in correct Base64 and correct percent-encoding, so that a case fails for its
// content and not for its packing. It takes bytes because invalid UTF-8 has to get through
// unchanged.
QString linkWith(const QByteArray& payloadBytes) {
    return QStringLiteral("zelno:///settings/routing-options?routeRule=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(payloadBytes.toBase64())));
}

// A stored rule is there from the start, so an import that cleared the list before finding the
// fault would be noticed.
TEST_P(MalformedClipboardTest, IsRefusedWithTheFailureToastAndChangesNothing) {
    start();
    add({"kept"});
    const QByteArray before = fileBytes();
    const auto rulesBefore = list();
    clipboard->content = GetParam().clipboard;
    EXPECT_FALSE(runTask(rules().importRulesFromClipboard()));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Failed to import")});
    EXPECT_EQ(logs->lines().filter(QStringLiteral("RulesNotifier")), QStringList{importFailure});
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(list(), rulesBefore);
}

// The cases go through the layers of a payload in turn: Base64, UTF-8, JSON, the outer value that
// has to be a string, and the text in that string, which has to be an object keyed by tag numbers,
// not by names. The last case is about length. Percent-encoding makes up to three characters of
// one, so three times the payload bound plus 4096 exceeds what a payload within the bound can
// need.
INSTANTIATE_TEST_SUITE_P(
    Payloads, MalformedClipboardTest,
    testing::Values(MalformedCase{"badBase64", QStringLiteral("zelno:///settings/routing-options?routeRule=e30*")},
                    MalformedCase{"unpaddedBase64",
                                  QStringLiteral("zelno:///settings/routing-options?routeRule=Int9Ig")},
                    MalformedCase{"badUtf8", linkWith(QByteArray("\"\xff\xfe\""))},
                    MalformedCase{"notJson", linkWith("{1:")},
                    MalformedCase{"objectInsteadOfString", linkWith(R"({"1":[]})")},
                    MalformedCase{"stringHoldingNoTagJson", linkWith(R"("{\"name\":\"x\"}")")},
                    MalformedCase{"stringHoldingAList", linkWith(R"("[1]")")},
                    MalformedCase{"longerThanAnyLinkWithinTheBounds",
                                  QStringLiteral("zelno:///settings/routing-options?routeRule=") +
                                      QString(RouteRuleCodec::maxPayloadChars * 3 + 4096, u'A')}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing on the clipboard, or a link without the parameter, is no failed import: it returns false
// but gives neither toast nor log line, unlike a malformed payload.
TEST_F(RulesNotifierTest, AClipboardWithoutTheParameterIsIgnoredSilently) {
    start();
    EXPECT_FALSE(runTask(rules().importRulesFromClipboard()));
    clipboard->content = QStringLiteral("https://example.com/?other=1");
    EXPECT_FALSE(runTask(rules().importRulesFromClipboard()));
    EXPECT_TRUE(toastTexts().isEmpty());
    EXPECT_TRUE(logs->lines().filter(QStringLiteral("RulesNotifier")).isEmpty());
}

TEST_F(RulesNotifierTest, ImportedOrdersAreRenumberedInTheirOrder) {
    start();
    const QString path = QDir(home.path()).filePath(QStringLiteral("in.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Orders arrive with gaps, as the string "2" and with 5 twice.
    file.write(R"({"1":[{"1":5,"3":"five"},{"1":"2","3":"two"},{"1":9,"3":"nine"},{"1":5,"3":"again"}]})");
    // Closing writes out the buffered bytes before the import opens the same path.
    file.close();
    fileDialogs->openPath = path;
    ASSERT_TRUE(runTask(rules().importRulesFromJsonFile()));
    // Sorted by the imported order and then numbered from 0. The two rules with order 5 keep their
    // sequence in the file, so "five" comes before "again".
    EXPECT_EQ(names(), (QStringList{"two@0", "five@1", "again@2", "nine@3"}));
    add({"new"});
    // The added rule takes the next position, 4 after four imported rules.
    EXPECT_EQ(names().last(), QStringLiteral("new@4"));
    runTask(rules().deleteRule(1));
    EXPECT_EQ(names(), (QStringList{"two@0", "again@1", "nine@2", "new@3"}));
}

TEST_F(RulesNotifierTest, TheExportFileIsTheTagJsonAndOnlyAJsonNameIsWritten) {
    start();
    runTask(rules().addRule(predefinedRules(*runTask(container->future(translationsProvider))).back()));
    // An extension other than json ends the export without a file and without a toast.
    fileDialogs->savePath = QDir(home.path()).filePath(QStringLiteral("out/rules.txt"));
    EXPECT_FALSE(runTask(rules().saveRulesAsJsonFile()));
    EXPECT_FALSE(QFileInfo::exists(*fileDialogs->savePath));
    EXPECT_TRUE(toastTexts().isEmpty());
    // The test does not create the folder "out", so the save has to.
    fileDialogs->savePath = QDir(home.path()).filePath(QStringLiteral("out/rules.json"));
    ASSERT_TRUE(runTask(rules().saveRulesAsJsonFile()));
    QFile file(*fileDialogs->savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Members are named by tag number and the text is compact. A set value is written even if it
    // is 0, as the order here, while fields that were not set are left out.
    EXPECT_EQ(file.readAll(),
              QByteArray(R"({"1":[{"1":0,"2":true,"3":"Bypass LAN","4":1,"5":["geosite-private","geoip-private"]}]})"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(file.permissions() & others, QFileDevice::Permissions()) << "only the user reads the exported rules";
    // The dialog gets a suggested file name and the allowed extension.
    EXPECT_EQ(fileDialogs->shown.last(), QStringLiteral("save route_rules.json json"));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("JSON file created successfully")});
}

TEST_F(RulesNotifierTest, ClipboardRefusalAndFailureHaveTheirOwnToasts) {
    start();
    // A refusal by the clipboard itself is told apart from other exceptions by its type and leads
    // to the advice to export a file.
    clipboard->writeError = std::make_exception_ptr(ClipboardPlatformError("too large"));
    EXPECT_FALSE(runTask(rules().exportJsonToClipboard()));
    clipboard->writeError = std::make_exception_ptr(std::runtime_error("gone"));
    EXPECT_FALSE(runTask(rules().exportJsonToClipboard()));
    EXPECT_EQ(toastTexts(), (QStringList{"Content too large. Use export file instead", "Failed to copy to clipboard"}));
    // Two exports failed but one line is expected: the refusal as too large is not logged, the
    // general failure is.
    EXPECT_EQ(logs->lines().filter(QStringLiteral("RulesNotifier")),
              QStringList{QStringLiteral("W RulesNotifier: error exporting route rules to clipboard")});
}

TEST_F(RulesNotifierTest, ADeepLinkIsConfirmedFirst) {
    start();
    add({"kept"});
    const QString payload = RouteRuleCodec::toPayload(routeRuleOf({named("linked")}));
    // No answer is queued, so the dialog ends without consent and the import returns false with
    // the list as it was.
    EXPECT_FALSE(runTask(rules().importRulesFromDeepLink(payload)));
    EXPECT_EQ(names(), QStringList{"kept@0"});
    // Ends the test here if no dialog was shown, before the first one is looked at.
    ASSERT_EQ(dialogHost->dialogs.size(), 1u);
    EXPECT_EQ(test::describeRequest(dialogHost->dialogs[0]),
              QStringLiteral("confirmation: Import route-rule? | Importing route rules from untrusted sources can be a "
                             "security risk\nOnly proceed if you trust this link"));
    // An answer has to be queued ahead of the import that asks for it.
    dialogHost->answers.push_back(DialogAnswer::accepted());
    // Consent does not replace the checks: a confirmed but malformed payload still fails with
    // toast and log line.
    EXPECT_FALSE(runTask(rules().importRulesFromDeepLink(QStringLiteral("e30*"))));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Failed to import")});
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("W RulesNotifier: error importing route rules from deep link")));
    dialogHost->answers.push_back(DialogAnswer::accepted());
    EXPECT_TRUE(runTask(rules().importRulesFromDeepLink(payload)));
    // "kept" is gone, because an import replaces the list instead of adding to it.
    EXPECT_EQ(names(), QStringList{"linked@0"});
}

TEST_F(RulesNotifierTest, AnImportThatCannotBeWrittenChangesNothing) {
    start();
    add({"kept"});
    // A folder in the place of the temporary file's target makes the rename fail.
    const QString file = rules().file();
    // The file has to go first, since a folder cannot be made under a name that is taken.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    clipboard->content = routeRuleLinkOf({named("new")});
    EXPECT_FALSE(runTask(rules().importRulesFromClipboard()));
    // The list in memory must not run ahead of the disk, so a failed write leaves the old rules in
    // both views of it.
    EXPECT_EQ(names(), QStringList{"kept@0"});
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Failed to import")});
    // Adding a rule hands the write error to its caller, whereas the import turns it into a toast
    // and false.
    EXPECT_THROW(runTask(rules().addRule(named("x"))), std::runtime_error);
    EXPECT_TRUE(QFileInfo(file).isDir());
}

TEST_F(RulesNotifierTest, AnUnreadableFileIsSetAsideNotOverwritten) {
    start();
    const QString file = rules().file();
    // The running notifier is let go before the file changes under it; the listen further down
    // builds a new one that meets the broken file.
    keep = {};
    // No rule has been saved in this test, so the folder may not exist yet.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\x0a\x7f garbage");
    broken.close();
    container->invalidate(rulesNotifierProvider);
    keep = container->listen(rulesNotifierProvider, [](const auto*, const auto&) {});
    EXPECT_TRUE(list().empty());
    // The broken file is found under its own name with a bad- suffix, and the original name is
    // free for the next save.
    const QStringList aside = QDir(QFileInfo(file).path()).entryList({QStringLiteral("route_rule.proto.bad-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
} // namespace zelno
