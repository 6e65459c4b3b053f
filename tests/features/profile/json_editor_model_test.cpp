/*
 * Tests the model behind a JSON editor: its rows and their folding, edits and menus, search, the
 * text view and the reports of changes to its owner. A path begins with "config", which names the
 * root value, so the first item of the root's "outbounds" is config, outbounds, 0. open() builds a
 * model whose reports, row changes and state changes are collected in the fixture; a test acts on
 * the model and compares its rows, its data and those records. Reports, searches and text reads
 * wait for virtual time that the test moves itself. A text is then read on a real pool thread, so
 * its outcome must be awaited with pauseAndRead() or finishReads().
 */
#include "features/profile/model/json_editor_model.h"
#include "held_pool_threads.h"
#include "test_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace zelno {
namespace {

using nlohmann::ordered_json;
using Kind = JsonEditorModel::MenuEntry::Kind;
using std::chrono_literals::operator""ms;

const JsonPath kOutbounds = {"config", "outbounds"};

// Lets a path be written in braces inside EXPECT_EQ. There a bare braced list would be split at
// its commas by the macro and would have no type to deduce; the call's parentheses and the
// parameter solve both.
JsonPath pathTo(JsonPath path) {
    return path;
}

// Fully unfolded this is 15 rows: the root, "outbounds", three items with three members each, and
// "endpoints". The ordered type keeps members as written, which the row numbers in the tests rely
// on. The members cover a number, a truth value and texts.
ordered_json threeOutbounds() {
    return ordered_json::parse(R"({"outbounds": [{"type": "vless", "tag": "a", "port": 443},
                                                 {"type": "trojan", "tag": "b", "enabled": true},
                                                 {"type": "warp", "tag": "c", "note": "see me"}],
                                  "endpoints": []})");
}

class JsonEditorModelTest : public testing::Test {
protected:
    // The paths in `expanded` start below the root, without "config". By default both lists are
    // open and the items inside them are folded.
    std::unique_ptr<JsonEditorModel> open(ordered_json data, std::vector<std::vector<std::string>> expanded = {
                                                                 {"outbounds"}, {"endpoints"}}) {
        // The reported value is copied at once, because an EditedValue follows later edits of the
        // model; kept as it is, an older report would change along with the data.
        auto model = std::make_unique<JsonEditorModel>(
            std::move(data), [this](JsonEditorModel::EditedValue value) { reports.push_back(value.copy()); },
            JsonEditorModel::Options{.expandedObjects = std::move(expanded)});
        // Both handlers are set after construction, so the records hold only what happens once a
        // test has its model.
        model->setRowsChangedHandler([this](JsonEditorModel::RowsChange change) { changes.push_back(change); });
        model->setStateChangedHandler([this] { ++stateChanges; });
        return model;
    }

    // The pause after typing, then the text's read on a pool thread until the model shows its outcome.
    void pauseAndRead() {
        // Counted before time moves, so a change that arrives during the advance also ends the
        // wait.
        const int before = stateChanges;
        time.advance(500ms);
        ASSERT_TRUE(test::waitUntil([&] { return stateChanges > before; }));
    }

    // Lets every read handed to the pool end and its outcome reach the model.
    static void finishReads() {
        // Waiting for the pool is not enough: the outcome comes back to this thread as a posted
        // event and has to be delivered here.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // The visible rows from top to bottom. A list item's key is its index, so the tree reads as a
    // flat list such as config, outbounds, 0, 1, 2, endpoints.
    std::vector<QString> keysOfRows(const JsonEditorModel& model) {
        std::vector<QString> keys;
        for (int i = 0; i < model.rowCount(); ++i)
            keys.push_back(model.row(i).key);
        return keys;
    }

    VirtualScheduler time;
    std::vector<ordered_json> reports;
    std::vector<JsonEditorModel::RowsChange> changes;
    int stateChanges = 0;
};

// ---------------------------------------------------------------- paths and folding

TEST_F(JsonEditorModelTest, PathKeysAndDottedPaths) {
    // A std::size_t step is a position in a list. The path key shows it, while the dotted path
    // drops it, so all items of one list share a dotted path.
    const JsonPath path = {"config", "outbounds", std::size_t(0), "type"};
    EXPECT_EQ(jsonPathKey(path), "[config, outbounds, 0, type]");
    EXPECT_EQ(jsonDottedPath(path), "config.outbounds.type");
    EXPECT_EQ(jsonPathKey({"config"}), "[config]");
    EXPECT_EQ(jsonDottedPath({"config", "endpoints", std::size_t(2), "peers", std::size_t(0), "address"}),
              "config.endpoints.peers.address");
}

TEST_F(JsonEditorModelTest, StartUnfoldsTheGivenPathsAndTheirAncestors) {
    const auto unfolded = [](const JsonEditorModel& model) {
        std::vector<QString> keys;
        // Some of these paths do not occur in the data at all. Folding is kept by path,
        // independent of whether a value is there.
        for (const JsonPath& path : std::vector<JsonPath>{{"config"},
                                                          {"config", "outbounds"},
                                                          {"config", "endpoints"},
                                                          {"config", "outbounds", std::size_t(0)},
                                                          {"config", "a"},
                                                          {"config", "a", "b"},
                                                          {"config", "a", "b", "c"},
                                                          {"config", "b"},
                                                          {"config", "d"}}) {
            if (model.isExpanded(path))
                keys.push_back(jsonPathKey(path));
        }
        return keys;
    };
    EXPECT_EQ(unfolded(*open(threeOutbounds())),
              (std::vector<QString>{"[config]", "[config, outbounds]", "[config, endpoints]"}));
    // Naming a, b, c also opens a and a, b, since a row can only be seen when everything above it
    // is open. The separate path "b" directly under the root stays folded.
    EXPECT_EQ(unfolded(*open(threeOutbounds(), {{"a", "b", "c"}, {"d"}})),
              (std::vector<QString>{"[config]", "[config, a]", "[config, a, b]", "[config, a, b, c]", "[config, d]"}));
}

TEST_F(JsonEditorModelTest, RowsFollowTheFoldState) {
    auto model = open(threeOutbounds());
    // The root, two lists and three folded items give six rows; the empty "endpoints" adds none
    // below itself.
    EXPECT_EQ(keysOfRows(*model), (std::vector<QString>{"config", "outbounds", "0", "1", "2", "endpoints"}));
    const auto outbound = model->row(2);
    EXPECT_EQ(outbound.kind, JsonEditorModel::RowKind::object);
    EXPECT_TRUE(outbound.inList);
    EXPECT_FALSE(outbound.expanded);
    EXPECT_EQ(outbound.depth, 2);
    EXPECT_EQ(outbound.summary, "{vless [a]}");
    EXPECT_EQ(outbound.dottedPath, "config.outbounds");
    // A list shows its number of items even while it is open. An object's summary disappears once
    // it is unfolded, as checked further down.
    EXPECT_EQ(model->row(1).summary, "[3]");
    EXPECT_EQ(model->row(5).summary, "[0]");

    model->toggleExpanded({"config", "outbounds", std::size_t(0)});
    EXPECT_EQ(keysOfRows(*model),
              (std::vector<QString>{"config", "outbounds", "0", "type", "tag", "port", "1", "2", "endpoints"}));
    EXPECT_EQ(model->row(2).summary, "");
    const auto port = model->row(5);
    EXPECT_EQ(port.kind, JsonEditorModel::RowKind::scalar);
    EXPECT_FALSE(port.inList);
    EXPECT_EQ(port.valueText, "443");
    EXPECT_TRUE(port.number);
    EXPECT_EQ(port.path, pathTo({"config", "outbounds", std::size_t(0), "port"}));
    // From row 2 on, one row gives way to four: the item itself, now open, and its three members.
    // A view that applies these changes has to replace the toggled row too, because its summary
    // and fold mark change.
    EXPECT_EQ(changes.back(), (JsonEditorModel::RowsChange{2, 1, 4}));

    model->collapseAll();
    EXPECT_EQ(keysOfRows(*model), (std::vector<QString>{"config"}));
    model->expandAll();
    // Every object and list is open now, so all 15 rows show and "note", the last member of the
    // last item, stands at index 13, just above "endpoints".
    EXPECT_EQ(model->rowCount(), 15);
    EXPECT_EQ(model->rowOf({"config", "outbounds", std::size_t(2), "note"}), 13);
    // Row 11 is the text member "type" of the last item and has no truth value. Row 9 is "enabled"
    // of the middle one.
    EXPECT_EQ(model->row(11).truth, std::nullopt);
    EXPECT_EQ(model->row(9).truth, true);
}

struct ExpandAllCase {
    const char* name;
    // Done after the rows for Expand All, made while the editor opened, have arrived.
    std::function<void(JsonEditorModel&)> meanwhile;
    std::vector<QString> keys;
};

// GoogleTest finds this overload by the argument's type when it prints a parameter; without it, it
// would fall back to dumping the struct's bytes.
void PrintTo(const ExpandAllCase& value, std::ostream* out) {
    *out << value.name;
}

class ExpandAllTest : public JsonEditorModelTest, public testing::WithParamInterface<ExpandAllCase> {};

TEST_P(ExpandAllTest, ShowsTheValueAsItIsNow) {
    auto model = open(threeOutbounds());
    // The rows for Expand All are prepared on the pool. Letting them arrive first means that the
    // change made next leaves them out of date, and the model must notice that.
    finishReads();
    GetParam().meanwhile(*model);
    model->expandAll();
    EXPECT_EQ(keysOfRows(*model), GetParam().keys);
    // The whole tree is replaced, so every visible row counts as inserted.
    EXPECT_EQ(changes.back().inserted, static_cast<int>(GetParam().keys.size()));
    // The fold state has to follow as well, not just the rows. Item 1 is asked about because it
    // exists in each of the cases.
    EXPECT_TRUE(model->isExpanded({"config", "outbounds", std::size_t(1)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandAllTest,
    testing::Values(ExpandAllCase{"Unchanged",
                                  [](JsonEditorModel&) {},
                                  {"config", "outbounds", "0", "type", "tag", "port", "1", "type", "tag", "enabled",
                                   "2", "type", "tag", "note", "endpoints"}},
                    ExpandAllCase{"ItemDeleted",
                                  [](JsonEditorModel& model) {
                                      // Takes away the last item, so the other two keep their
                                      // indices.
                                      model.select({"config", "outbounds", std::size_t(2)}, "delete");
                                  },
                                  {"config", "outbounds", "0", "type", "tag", "port", "1", "type", "tag", "enabled",
                                   "endpoints"}},
                    ExpandAllCase{"KeyRenamed",
                                  [](JsonEditorModel& model) {
                                      // A rename moves the member to the end of its object, so
                                      // prepared rows would be wrong in their order and not only
                                      // in one key.
                                      model.commitKey({"config", "outbounds", std::size_t(0), "type"}, "kind");
                                  },
                                  {"config", "outbounds", "0", "tag", "port", "kind", "1", "type", "tag", "enabled",
                                   "2", "type", "tag", "note", "endpoints"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonEditorModelTest, DeletingAnUnfoldedItemLeavesItsFoldStateAtItsIndex) {
    auto model = open(threeOutbounds());
    model->toggleExpanded({"config", "outbounds", std::size_t(0)});
    // Fold state belongs to the index and not to the value: the trojan item slides from 1 to 0 and
    // appears unfolded, because the deleted item was.
    model->select({"config", "outbounds", std::size_t(0)}, "delete");
    EXPECT_EQ(model->row(2).summary, "");
    EXPECT_EQ(keysOfRows(*model),
              (std::vector<QString>{"config", "outbounds", "0", "type", "tag", "enabled", "1", "endpoints"}));
    // From "outbounds" on, seven rows (the list, item 0 with three members, items 1 and 2) become
    // six (the list, the new item 0 with three members, item 1). "endpoints" below is not touched.
    EXPECT_EQ(changes.back(), (JsonEditorModel::RowsChange{1, 7, 6}));
}

// ---------------------------------------------------------------- text forms

struct TextCase {
    const char* name;
    const char* json;
    // The text expected for `json`, both for the full format and for the folded summary.
    QString text;
};

void PrintTo(const TextCase& value, std::ostream* out) {
    *out << value.name;
}

class JsonEditorFormatTest : public testing::TestWithParam<TextCase> {};

TEST_P(JsonEditorFormatTest, TextFormat) {
    EXPECT_EQ(JsonEditorModel::format(ordered_json::parse(GetParam().json)), GetParam().text);
}

// The layout these cases fix: two blanks for each level, and an empty object or list still spread
// over two lines. After the colon comes one blank before a scalar but three before an object or a
// list. 1.0 keeps its fraction, so reading the text again gives a fraction and not a whole number.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEditorFormatTest,
    testing::Values(TextCase{"EmptyObject", "{}", "{\n}"}, TextCase{"EmptyList", "[]", "[\n]"},
                    TextCase{"Nested", R"({"a": {"b": 1}, "c": [1, "x", {}], "d": []})",
                             "{\n"
                             "  \"a\":   {\n"
                             "    \"b\": 1\n"
                             "  },\n"
                             "  \"c\":   [\n"
                             "    1,\n"
                             "    \"x\",\n"
                             "    {\n"
                             "    }\n"
                             "  ],\n"
                             "  \"d\":   [\n"
                             "  ]\n"
                             "}"},
                    TextCase{"ListInList", "[[1], null]", "[\n  [\n    1\n  ],\n  null\n]"},
                    TextCase{
                        "Scalars", R"({"r": 1.0, "s": 0.1, "t": "q\"\n", "u": false, "v": null, "w": -7})",
                        "{\n  \"r\": 1.0,\n  \"s\": 0.1,\n  \"t\": \"q\\\"\\n\",\n  \"u\": false,\n  \"v\": null,\n"
                        "  \"w\": -7\n}"},
                    TextCase{"ScalarRoot", R"("x")", "\"x\""}));

class JsonEditorSummaryTest : public testing::TestWithParam<TextCase> {};

TEST_P(JsonEditorSummaryTest, FoldedObjectSummary) {
    EXPECT_EQ(JsonEditorModel::objectSummary(ordered_json::parse(GetParam().json)), GetParam().text);
}

// The form is type, then the tag in brackets; a missing or null type leaves its place empty.
// Without a tag the object's text form stands in, cut after 20 characters, as in "{type: warp,
// key: , " followed by three dots. The dots are added even when nothing was cut, as {"a": 1}
// shows.
INSTANTIATE_TEST_SUITE_P(Cases, JsonEditorSummaryTest,
                         testing::Values(TextCase{"TypeAndTag",
                                                  R"({"type": "vless", "tag": "vless-out", "server": "x"})",
                                                  "{vless [vless-out]}"},
                                         TextCase{"TagOnly", R"({"tag": "t"})", "{ [t]}"},
                                         TextCase{"UntaggedWarp", R"({"type": "warp", "key": "", "port": 808})",
                                                  "{warp [{type: warp, key: , ...]}"},
                                         TextCase{"ShortUntagged", R"({"a": 1})", "{ [{a: 1}...]}"},
                                         TextCase{"NullTypeAndTag", R"({"type": null, "tag": "x"})", "{ [x]}"},
                                         TextCase{"NumericTag", R"({"type": "ssh", "tag": 5})", "{ssh [5]}"}));

// This form is for display only. Keys and texts lose their quotes, so "1" and 1 look alike and the
// result cannot be read back as JSON.
TEST(JsonEditorTextFormTest, TextsStandBareInsideNestedForms) {
    EXPECT_EQ(JsonEditorModel::textForm(ordered_json::parse(R"({"a": [1, "x", null, true, {"b": 1.5}], "c": {}})")),
              "{a: [1, x, null, true, {b: 1.5}], c: {}}");
}

// ---------------------------------------------------------------- commits

struct CommitCase {
    const char* name;
    QString text;
    ordered_json value;
};

void PrintTo(const CommitCase& value, std::ostream* out) {
    *out << value.name;
}

class JsonEditorCommitTest : public testing::TestWithParam<CommitCase> {};

TEST_P(JsonEditorCommitTest, ValueFieldCommit) {
    const ordered_json value = JsonEditorModel::valueFromText(GetParam().text);
    EXPECT_EQ(value, GetParam().value);
    // The JSON library compares numbers by value, so 1000 equals 1000.0. Comparing the types as
    // well makes sure that "1e3" became a fraction and "443" a signed whole number.
    EXPECT_EQ(value.type(), GetParam().value.type());
}

// Text becomes a number only if all of it, once trimmed, is one: "0x10" gives 16, while "1-10" and
// a bare "0x" stay text. So do the words null and true. Numbers that do not fit stay text instead
// of being rounded: 1e400 is beyond a double, and twenty nines are beyond 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEditorCommitTest,
    testing::Values(CommitCase{"Decimal", "443", 443}, CommitCase{"Trimmed", "  443 ", 443},
                    CommitCase{"Negative", "-5", -5}, CommitCase{"Plus", "+5", 5}, CommitCase{"Hex", "0x10", 16},
                    CommitCase{"NegativeHex", "-0x1f", -31}, CommitCase{"Fraction", "1.5", 1.5},
                    CommitCase{"Exponent", "1e3", 1000.0}, CommitCase{"LeadingDot", "-.25", -0.25},
                    CommitCase{"Range", "1-10", "1-10"}, CommitCase{"Null", "null", "null"},
                    CommitCase{"True", "true", "true"}, CommitCase{"HexWithoutDigits", "0x", "0x"},
                    CommitCase{"Infinite", "1e400", "1e400"},
                    CommitCase{"TooLargeForAWholeNumber", "99999999999999999999", "99999999999999999999"},
                    CommitCase{"TrimmedText", " a b ", "a b"}, CommitCase{"Empty", "", ""}));

TEST_F(JsonEditorModelTest, CommittedNullBecomesText) {
    auto model = open(ordered_json::parse(R"({"a": null})"));
    const auto row = model->row(1);
    EXPECT_EQ(row.valueText, "null");
    // Committing a field as it was shown is not neutral. The value is worked out from the text
    // alone, so null comes back as the text "null".
    model->commitValue(row.path, row.valueText);
    EXPECT_EQ(model->data().dump(), R"({"a":"null"})");
}

struct RenameCase {
    const char* name;
    std::string key;
    QString text;
    const char* result;
};

void PrintTo(const RenameCase& value, std::ostream* out) {
    *out << value.name;
}

class JsonEditorRenameTest : public JsonEditorModelTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(JsonEditorRenameTest, KeyCommitMovesTheMemberToTheEnd) {
    auto model = open(ordered_json::parse(R"({"a": 1, "b": {"x": true}, "c": 3})"));
    model->commitKey({"config", GetParam().key}, GetParam().text);
    EXPECT_EQ(model->data().dump(), GetParam().result);
    // One row for each member plus the root. The object in "b" stays folded, so its own member
    // adds no row.
    EXPECT_EQ(model->rowCount(), static_cast<int>(model->data().size()) + 1);
}

// The member is taken out and put at the end under the trimmed new key, even if the key did not
// change. A sibling that already has that key is dropped: "b" renamed to " a " replaces the old
// "a", and the result stands last, not in the old place. A key of digits stays a text key.
INSTANTIATE_TEST_SUITE_P(Cases, JsonEditorRenameTest,
                         testing::Values(RenameCase{"NewName", "a", "z", R"({"b":{"x":true},"c":3,"z":1})"},
                                         RenameCase{"Unchanged", "a", "a", R"({"b":{"x":true},"c":3,"a":1})"},
                                         RenameCase{"OntoASibling", "a", "c", R"({"b":{"x":true},"c":1})"},
                                         RenameCase{"ObjectOntoASibling", "b", " a ", R"({"c":3,"a":{"x":true}})"},
                                         RenameCase{"DigitsStayText", "c", "1", R"({"a":1,"b":{"x":true},"1":3})"}));

// ---------------------------------------------------------------- menus

std::vector<Kind> kindsOf(const std::vector<JsonEditorModel::MenuEntry>& entries) {
    std::vector<Kind> kinds;
    for (const auto& entry : entries)
        kinds.push_back(entry.kind);
    return kinds;
}

std::vector<QString> valuesOf(const std::vector<JsonEditorModel::MenuEntry>& entries, Kind kind) {
    std::vector<QString> values;
    for (const auto& entry : entries) {
        if (entry.kind == kind)
            values.push_back(entry.value);
    }
    return values;
}

TEST_F(JsonEditorModelTest, MenusByRow) {
    auto model = open(ordered_json::parse(
        R"({"outbounds": [{"type": "vless", "tls": {"enabled": true}, "alpn": ["h2"]}], "endpoints": []})"));
    const std::vector<QString> newEntries = {"string", "num", "bool", "map", "list"};
    const std::vector<QString> templates = {"xray",  "warp",      "mieru",    "naive",     "dnstt",       "vless",
                                            "vmess", "trojan",    "hysteria", "hysteria2", "shadowsocks", "socks",
                                            "http",  "wireguard", "tuic",     "ssh"};

    // The root can be neither deleted nor given new entries from its menu.
    EXPECT_EQ(kindsOf(model->menu({"config"})), (std::vector<Kind>{Kind::divider}));

    for (const JsonPath& list : {kOutbounds, JsonPath{"config", "endpoints"}}) {
        const auto menu = model->menu(list);
        EXPECT_EQ(menu.front().kind, Kind::appendHeading);
        EXPECT_EQ(valuesOf(menu, Kind::outboundTemplate), templates);
        // One heading, 16 templates and two dividers make 19. That leaves no room for plain new
        // entries or for a delete entry on these two lists.
        EXPECT_EQ(menu.size(), 19u);
        EXPECT_EQ(kindsOf({menu.end() - 2, menu.end()}), (std::vector<Kind>{Kind::divider, Kind::divider}));
    }

    const auto outbound = model->menu({"config", "outbounds", std::size_t(0)});
    EXPECT_EQ(kindsOf({outbound.begin(), outbound.begin() + 3}),
              (std::vector<Kind>{Kind::insertHeading, Kind::divider, Kind::divider}));
    // A snippet's value is the dotted path of its group, three underscores and the snippet's name.
    // Since the dotted path has no index, the same snippets serve every outbound.
    EXPECT_EQ(valuesOf(outbound, Kind::snippet).front(), "config.outbounds___multiplex");
    EXPECT_EQ(valuesOf(outbound, Kind::snippet).size(), 9u);
    EXPECT_EQ(valuesOf(outbound, Kind::newEntry), newEntries);
    EXPECT_EQ(outbound.back(), (JsonEditorModel::MenuEntry{Kind::remove, "delete", {}}));

    const auto tls = model->menu({"config", "outbounds", std::size_t(0), "tls"});
    EXPECT_EQ(kindsOf({tls.begin(), tls.begin() + 6}),
              (std::vector<Kind>{Kind::insertHeading, Kind::divider, Kind::snippet, Kind::snippet, Kind::divider,
                                 Kind::divider}));
    EXPECT_EQ(tls[2], (JsonEditorModel::MenuEntry{Kind::snippet, "config.outbounds.tls___fragment", "fragment"}));

    // A list outside the two special ones offers the five plain kinds and can be deleted. Its
    // heading speaks of appending, while an object's speaks of inserting.
    const auto alpn = model->menu({"config", "outbounds", std::size_t(0), "alpn"});
    EXPECT_EQ(kindsOf(alpn), (std::vector<Kind>{Kind::appendHeading, Kind::newEntry, Kind::newEntry, Kind::newEntry,
                                                Kind::newEntry, Kind::newEntry, Kind::divider, Kind::remove}));

    // A scalar has nothing to put inside it, so only the delete entry remains.
    EXPECT_EQ(kindsOf(model->menu({"config", "outbounds", std::size_t(0), "type"})),
              (std::vector<Kind>{Kind::divider, Kind::remove}));
}

TEST_F(JsonEditorModelTest, NewEntries) {
    auto model = open(ordered_json::parse(R"({"o": {"a": 1}, "l": [1]})"));
    for (const QString value : {"string", "num", "bool", "map", "list"}) {
        // An object gets each new entry under the same key, so every pick replaces the one before
        // it; a list simply grows at its end.
        model->select({"config", "o"}, value);
        model->select({"config", "l"}, value);
    }
    // Five picks leave the object with just the last one, an empty list under "new_key_added". The
    // list holds all five after its own 1, in the order picked.
    EXPECT_EQ(model->data().dump(), R"({"o":{"a":1,"new_key_added":[]},"l":[1,"",0,false,{},[]]})");
    // Folded before the inserts, folded after them.
    EXPECT_EQ(model->row(1).summary, "{ [{a: 1, new_key_added...]}");

    model->toggleExpanded({"config", "o"});
    // Only the row added last asks to be edited, so that its placeholder key can be typed over.
    // The older "a" above it does not.
    EXPECT_TRUE(model->row(3).startsEditing);
    EXPECT_EQ(model->row(3).key, "new_key_added");
    EXPECT_FALSE(model->row(2).startsEditing);
}

TEST_F(JsonEditorModelTest, AppendedTemplatesAreIndependentCopies) {
    auto model = open(threeOutbounds());
    model->select(kOutbounds, "wireguard");
    model->select(kOutbounds, "wireguard");
    EXPECT_EQ(model->data()["outbounds"][3], model->data()["outbounds"][4]);
    // Edits one of two equal items. If both shared one value, the 1408 of the other would change
    // too.
    model->commitValue({"config", "outbounds", std::size_t(3), "mtu"}, "1280");
    EXPECT_EQ(model->data()["outbounds"][3]["mtu"], 1280);
    EXPECT_EQ(model->data()["outbounds"][4]["mtu"], 1408);
    EXPECT_EQ(keysOfRows(*model), (std::vector<QString>{"config", "outbounds", "0", "1", "2", "3", "4", "endpoints"}));

    // A new model checks that the edit did not get into the template itself, which would show up
    // in every item appended later.
    auto second = open(ordered_json::parse(R"({"outbounds": []})"));
    second->select(kOutbounds, "wireguard");
    EXPECT_EQ(second->data()["outbounds"][0]["mtu"], 1408);
}

TEST_F(JsonEditorModelTest, SnippetReplacesAMemberOfTheSameKeyWhole) {
    auto model = open(ordered_json::parse(R"({"outbounds": [{"type": "vless", "tls": {"custom": 1}, "z": 0}]})"));
    const JsonPath outbound = {"config", "outbounds", std::size_t(0)};
    // The snippet is not merged into the existing "tls"; the member is exchanged as a whole, so
    // "custom" is lost.
    model->select(outbound, "config.outbounds___tls");
    EXPECT_FALSE(model->data()["outbounds"][0]["tls"].contains("custom"));
    EXPECT_EQ(model->data()["outbounds"][0]["tls"]["utls"]["fingerprint"], "chrome");
    // This snippet also writes the key "tls", so it removes what the previous one put there,
    // "alpn" among it.
    model->select(outbound, "config.outbounds___reality");
    EXPECT_TRUE(model->data()["outbounds"][0]["tls"].contains("reality"));
    EXPECT_FALSE(model->data()["outbounds"][0]["tls"].contains("alpn"));
    // A template or a snippet of another group changes nothing here.
    model->select(outbound, "wireguard");
    model->select(outbound, "config.outbounds.tls___utls");
    // Still type, tls and z. A pick that does not belong to this row's menu is ignored instead of
    // being added.
    EXPECT_EQ(model->data()["outbounds"][0].size(), 3u);
}

// ---------------------------------------------------------------- search

TEST_F(JsonEditorModelTest, SearchCountsHighlightsAndWrapsAround) {
    auto model = open(threeOutbounds());
    // Upper and lower case are treated alike: each of the three "tag" keys matches.
    model->search("TAG");
    EXPECT_EQ(model->resultCount(), 3);
    EXPECT_EQ(model->focusedMatch(), 0);
    // The first match's outbound unfolded to show it: config, outbounds, 0, type, tag.
    EXPECT_EQ(model->focusedRowNumber(), 5);
    // The row number counts from one, while row() counts from zero, so match number 5 is row(4)
    // below. The two offsets in this test fit 30 for each row after the third: (5 - 3) * 30 = 60
    // and (13 - 3) * 30 = 300.
    EXPECT_EQ(model->focusedScrollOffset(), 60);
    EXPECT_TRUE(model->row(4).highlighted);
    EXPECT_FALSE(model->row(3).highlighted);

    model->searchNext();
    model->searchNext();
    EXPECT_EQ(model->focusedMatch(), 2);
    // This holds only if items 0 and 1 are still open: two rows above them, four rows for each,
    // then item 2 with "type" and "tag" give 13.
    EXPECT_EQ(model->focusedRowNumber(), 13);
    EXPECT_EQ(model->focusedScrollOffset(), 300);
    model->searchNext();
    EXPECT_EQ(model->focusedMatch(), 0);
    model->searchPrevious();
    EXPECT_EQ(model->focusedMatch(), 2);
    // Matches are numbered in the order of the document, so the middle one lies in the middle
    // item.
    EXPECT_EQ(model->matchPath(1), pathTo({"config", "outbounds", std::size_t(1), "tag"}));
}

struct SearchCase {
    const char* name;
    QString text;
    // Empty means that no search is active, which differs from 0, a search that found nothing.
    std::optional<int> count;
};

void PrintTo(const SearchCase& value, std::ostream* out) {
    *out << value.name;
}

class JsonEditorSearchTest : public JsonEditorModelTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(JsonEditorSearchTest, ResultCount) {
    auto model = open(threeOutbounds());
    model->search(GetParam().text);
    EXPECT_EQ(model->resultCount(), GetParam().count);
}

// Keys and text values are searched; numbers and truth values are not, so "443" finds nothing
// although a port holds it. A member counts once even if both sides match: "t" gives 10 from
// outbounds, endpoints, three times type, three times tag, port and note, although trojan has a t
// as well.
INSTANTIATE_TEST_SUITE_P(Cases, JsonEditorSearchTest,
                         testing::Values(SearchCase{"Keys", "tag", 3}, SearchCase{"TextValue", "vless", 1},
                                         SearchCase{"KeyAndValueCountOnce", "t", 10},
                                         SearchCase{"ListKey", "outbounds", 1},
                                         SearchCase{"NumbersNeverMatch", "443", 0},
                                         SearchCase{"TruthValuesNeverMatch", "true", 0}, SearchCase{"Nothing", "zz", 0},
                                         SearchCase{"Empty", "", std::nullopt}));

TEST_F(JsonEditorModelTest, MatchOnATextValueHighlightsItsKey) {
    auto model = open(threeOutbounds());
    // Only the text "see me" contains this, so the match comes from a value while the path and the
    // highlight belong to its member "note".
    model->search("me");
    ASSERT_EQ(model->resultCount(), 1);
    EXPECT_EQ(model->matchPath(0), pathTo({"config", "outbounds", std::size_t(2), "note"}));
    const std::optional<int> row = model->rowOf(model->matchPath(0));
    ASSERT_TRUE(row);
    EXPECT_TRUE(model->row(*row).highlighted);
    EXPECT_EQ(model->focusedRowNumber(), *row + 1);

    model->search("");
    EXPECT_FALSE(model->row(*row).highlighted);
    model->searchNext();
    // Stepping on without a search must not focus anything, rather than go on from the old match.
    EXPECT_EQ(model->focusedMatch(), std::nullopt);
}

TEST_F(JsonEditorModelTest, SearchWaitsForTheTypingToPause) {
    auto model = open(threeOutbounds());
    model->setSearchText("t");
    time.advance(300ms);
    // New typing starts the pause again. Without that, the "t" would be searched 500 ms after it
    // was typed, which falls inside the next advance, and a count would already be there.
    model->setSearchText("tag");
    time.advance(499ms);
    EXPECT_EQ(model->resultCount(), std::nullopt);
    time.advance(1ms);
    EXPECT_EQ(model->resultCount(), 3);
}

// ---------------------------------------------------------------- change reports and the text view

TEST_F(JsonEditorModelTest, ThreeEditsWithinTheDelayGiveOneReport) {
    auto model = open(threeOutbounds());
    model->commitValue({"config", "outbounds", std::size_t(0), "port"}, "8443");
    time.advance(200ms);
    model->select(kOutbounds, "vless");
    time.advance(200ms);
    model->commitKey({"config", "endpoints"}, "peers");
    // The edits came at 0, 200 and 400 ms and each restarted the delay of 500 ms, so the report is
    // due at 900 ms. This advance stops at 899.
    time.advance(499ms);
    EXPECT_TRUE(reports.empty());
    time.advance(1ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], model->data());
    EXPECT_EQ(reports[0]["outbounds"][0]["port"], 8443);
    EXPECT_EQ(reports[0]["outbounds"].size(), 4u);
    EXPECT_TRUE(reports[0].contains("peers"));
    // The timer does not repeat: long after the report no second one follows.
    time.advance(5000ms);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(JsonEditorModelTest, TextViewReadsAfterThePauseAndSharesTheTimer) {
    auto model = open(ordered_json::parse(R"({"a": 1})"));
    model->setEditor(JsonEditorModel::Editor::text);
    EXPECT_EQ(model->text(), "{\n  \"a\": 1\n}");

    model->commitValue({"config", "a"}, "2");
    time.advance(100ms);
    // Typing takes over the timer started by the commit 100 ms earlier. The value 2 is therefore
    // never reported, and as this text cannot be read, there is no report at all.
    model->setText("{\"a\": 3");
    pauseAndRead();
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(model->hasParseError());
    // Text that cannot be read stays as typed, so that the user can go on correcting it.
    EXPECT_EQ(model->text(), "{\"a\": 3");

    model->setText("{\"a\": 3, \"b\": [] }");
    pauseAndRead();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].dump(), R"({"a":3,"b":[]})");
    EXPECT_FALSE(model->hasParseError());
    // The read value also replaces the tree: the root, "a" and "b".
    EXPECT_EQ(model->rowCount(), 3);

    model->setText("[");
    pauseAndRead();
    EXPECT_TRUE(model->hasParseError());
    // Writes the text anew from the last value that could be read, which throws the lone bracket
    // away. The value itself stays the same, so no report follows.
    model->formatText();
    EXPECT_EQ(model->text(), "{\n  \"a\": 3,\n  \"b\":   [\n  ]\n}");
    EXPECT_EQ(reports.size(), 1u);
}

struct ReadUnderWayCase {
    const char* name;
    // Done while the read of {"a": 1} waits for a pool thread.
    std::function<void(std::unique_ptr<JsonEditorModel>&)> meanwhile;
    // What the owner receives in the end.
    std::vector<std::string> reports;
};

class ReadUnderWayTest : public JsonEditorModelTest, public testing::WithParamInterface<ReadUnderWayCase> {};

TEST_P(ReadUnderWayTest, OnlyTheShownTextsReadIsTaken) {
    auto model = open(ordered_json::parse(R"({"a": 0})"));
    model->setEditor(JsonEditorModel::Editor::text);
    {
        // Occupies the pool's threads until the end of this block. The read that starts after 500
        // ms has to queue, and `meanwhile` is certain to run before it.
        const test::HeldPoolThreads held;
        model->setText(R"({"a": 1})");
        time.advance(500ms);
        GetParam().meanwhile(model);
    }
    finishReads();
    // Some cases leave a new text or a tree edit waiting for its own pause. This lets the pause
    // run out, and the second finishReads() collects the read it may start.
    time.advance(500ms);
    finishReads();

    std::vector<std::string> reported;
    for (const ordered_json& report : reports)
        reported.push_back(report.dump());
    EXPECT_EQ(reported, GetParam().reports);
    // One of the cases destroys the model. Otherwise its data must equal the last report, or still
    // be the opening value if nothing was reported.
    if (model) {
        EXPECT_EQ(model->data().dump(), reported.empty() ? R"({"a":0})" : reported.back());
    }
}

// An outcome counts only while its text is still the one shown. A newer text or a tree edit wins
// over the queued read, and formatting goes back to the model's own value, so {"a": 1} is given up
// without a report. After a flush the queued read must not report the same value a second time,
// and after destruction it must not reach the owner.
INSTANTIATE_TEST_SUITE_P(
    Meanwhile, ReadUnderWayTest,
    testing::Values(ReadUnderWayCase{"Nothing", [](auto&) {}, {R"({"a":1})"}},
                    ReadUnderWayCase{"TextChanged", [](auto& model) { model->setText(R"({"a": 2})"); }, {R"({"a":2})"}},
                    ReadUnderWayCase{"TextChangedAndFlushed",
                                     [](auto& model) {
                                         model->setText(R"({"a": 2})");
                                         model->flushPendingChange();
                                     },
                                     {R"({"a":2})"}},
                    ReadUnderWayCase{"Flushed", [](auto& model) { model->flushPendingChange(); }, {R"({"a":1})"}},
                    ReadUnderWayCase{"Formatted", [](auto& model) { model->formatText(); }, {}},
                    ReadUnderWayCase{"TreeEdited",
                                     [](auto& model) {
                                         model->commitValue({"config", "a"}, "5");
                                     },
                                     {R"({"a":5})"}},
                    ReadUnderWayCase{"Destroyed", [](auto& model) { model.reset(); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JsonEditorModelTest, ARowFoldedWhileTheTextIsReadShowsTheReadValueFoldedSo) {
    auto model = open(ordered_json::parse(R"({"a": {"b": 1}})"), {{"a"}});
    model->setEditor(JsonEditorModel::Editor::text);
    {
        const test::HeldPoolThreads held;
        model->setText(R"({"a": {"b": 2}, "c": 3})");
        time.advance(500ms);
        // Folding is not an edit of the value, so it must not cancel the read. The rows made from
        // the outcome have to use the fold state of the moment it arrives, not the one from when
        // the read began.
        model->toggleExpanded({"config", "a"});
    }
    finishReads();

    EXPECT_EQ(model->data().dump(), R"({"a":{"b":2},"c":3})");
    EXPECT_EQ(keysOfRows(*model), (std::vector<QString>{"config", "a", "c"}));
    EXPECT_FALSE(model->row(1).expanded);
    // Opened again, the row shows the value from the text and not the 1 from before it.
    model->toggleExpanded({"config", "a"});
    EXPECT_EQ(model->row(2).valueText, "2");
}

TEST_F(JsonEditorModelTest, AFlushReportsThePendingEditOnceAndAtOnce) {
    auto model = open(threeOutbounds());
    model->flushPendingChange();
    EXPECT_TRUE(reports.empty()) << "nothing pending, nothing reported";

    model->commitValue({"config", "outbounds", std::size_t(0), "port"}, "8443");
    // Besides reporting at once, this has to stop the timer the commit started; the advance below
    // would otherwise bring the same report again.
    model->flushPendingChange();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["outbounds"][0]["port"], 8443);
    time.advance(1000ms);
    EXPECT_EQ(reports.size(), 1u);

    model->setEditor(JsonEditorModel::Editor::text);
    model->setText(R"({"a": 1})");
    // The text has not been read yet. A flush does not wait for the pause, and the report is there
    // as soon as the call returns.
    model->flushPendingChange();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].dump(), R"({"a":1})");
}

TEST_F(JsonEditorModelTest, DestroyedEditorDropsItsPendingReport) {
    auto model = open(threeOutbounds());
    model->commitValue({"config", "outbounds", std::size_t(0), "port"}, "1");
    model.reset();
    // Moves past the delay with the model gone. A timer that outlived it would show up here as a
    // report.
    time.advance(1000ms);
    EXPECT_TRUE(reports.empty());
}

TEST_F(JsonEditorModelTest, AReportedValueIsCopiedOnAnotherThreadAlsoAfterTheEditorIsGone) {
    const JsonPath port = {"config", "outbounds", std::size_t(0), "port"};
    std::optional<JsonEditorModel::EditedValue> reported;
    // Built without open(), whose handler copies each value on arrival; this test needs to hold on
    // to the EditedValue itself.
    auto model = std::make_unique<JsonEditorModel>(
        threeOutbounds(), [&reported](JsonEditorModel::EditedValue value) { reported = std::move(value); },
        JsonEditorModel::Options{});
    model->commitValue(port, "8443");
    model->flushPendingChange();
    ASSERT_TRUE(reported);
    // Made after the report and not flushed, to see whether the value already handed out follows
    // it.
    model->commitValue(port, "9443");

    ordered_json copied;
    // Joined before the model is touched again, so the copy and a later edit never run at the same
    // time.
    std::thread([&reported, &copied] { copied = reported->copy(); }).join();
    EXPECT_EQ(copied, model->data()) << "the later edit too";
    model.reset();
    // The handed-out value must keep its data alive by itself, since an owner may save it after
    // the editor was closed.
    EXPECT_EQ(reported->copy(), copied);
}

TEST_F(JsonEditorModelTest, CopyIndentsByOneBlank) {
    // Copying uses a layout of its own, with one blank for each level and one after the colon even
    // before a list, unlike the text view's format.
    EXPECT_EQ(open(ordered_json::parse(R"({"a": [1]})"))->copyText(), "{\n \"a\": [\n  1\n ]\n}");
}

} // namespace
} // namespace zelno
