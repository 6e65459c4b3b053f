/*
 * Checks what a row of the rule list shows and how the list reports changes to its view. A rule is
 * turned into chips, pairs of a key and a value, whose texts are translated and, on request,
 * shortened. ChipStripScroll works out from content width, view width and offset which scroll
 * buttons show and where a press leads. RuleListModel compares the rules it is given with those it
 * holds and emits row moves, inserts and removals, so setRules has to follow each change to the
 * stored rules.
 */
#include "features/route_rules/model/chip_strip_scroll.h"
#include "features/route_rules/model/rule_chips.h"
#include "features/route_rules/model/rule_list_model.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "route_rules_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

class RuleRowsTest : public test::RouteRulesFixture {
protected:
    // Joins key and value of every chip with a space, both looked up in the same translated labels
    // and left unshortened, so a test can compare plain strings such as "Domain 2".
    QStringList chipsOf(const config::Rule& rule) {
        const TextMap labels = mergeTranslation(*container->read(translationsProvider).requireValue());
        QStringList shown;
        for (const DetailChip& chip : detailChipsValue(rule))
            shown << chipText(chip.key, &labels, false) + u' ' + chipText(chip.value, &labels, false);
        return shown;
    }
};

TEST_F(RuleRowsTest, ChipsNameTheFieldsARuleSets) {
    start();
    const auto& t = *container->read(translationsProvider).requireValue();
    EXPECT_EQ(chipsOf(predefinedRules(t).front()), QStringList{QStringLiteral("Rule set URL 1")});
    // Keeps the draft of the new rule listened to until the test ends; the read below takes its
    // state.
    const auto held = container->listen(ruleNotifierProvider(std::nullopt), [](const auto*, const auto&) {});
    // A new rule has its network set explicitly, so the chip appears although the value is the
    // default.
    EXPECT_EQ(chipsOf(container->read(ruleNotifierProvider(std::nullopt))),
              QStringList{QStringLiteral("Networks All")});
    config::Rule rule = named("x");
    rule.set_outbound(config::block);
    rule.set_network(config::udp);
    for (const char* suffix : {".a", ".b", ".c"})
        rule.add_domain_suffix(suffix);
    rule.add_domain("a.b");
    rule.add_domain("c.d");
    // Chips follow an order of their own, not that of the calls: the suffixes were added before
    // the domains but come after them. A list shows its number of entries, a single value its
    // name, and neither name nor outbound gets a chip.
    EXPECT_EQ(chipsOf(rule), (QStringList{"Networks UDP", "Domain 2", "Domain suffix 3"}));
}

TEST_F(RuleRowsTest, LongChipTextsAreShortenedOnlyWhenAsked) {
    const QString url = QStringLiteral("https://example.com/rules/very-long-lists.srs");
    ASSERT_EQ(url.size(), 45);
    // The first 10 and the last 10 characters stay around three dots, so 45 characters become 23.
    EXPECT_EQ(chipText(url, nullptr, true), QStringLiteral("https://ex...-lists.srs"));
    EXPECT_EQ(chipText(url, nullptr, false), url);
    // With 20 characters the two kept halves are already the whole text, so nothing is cut.
    EXPECT_EQ(chipText(QStringLiteral("12345678901234567890"), nullptr, true), QStringLiteral("12345678901234567890"));
}

TEST(ChipStripScrollTest, TheButtonsShowOnlyWhereTheStripCanScrollAndAPressStopsAtItsEnds) {
    // One offset of a strip with the expected buttons and the offsets after a press on either. The
    // largest offset is content minus view, or 0 if everything fits: 700 - 400 = 300. A press
    // moves by 150 and stops at the ends, so from 200 it leads to 50 or, instead of 350, to 300.
    struct Case {
        int content;
        int offset;
        bool start;
        bool end;
        int afterStart;
        int afterEnd;
    };
    // A strip 400 wide.
    const Case cases[] = {
        {300, 0, false, false, 0, 0},   {400, 0, false, false, 0, 0},      {700, 0, false, true, 0, 150},
        {700, 150, true, true, 0, 300}, {700, 300, true, false, 150, 300}, {700, 200, true, true, 50, 300},
    };
    for (const Case& sample : cases) {
        const ChipStripScroll scroll{.contentWidth = sample.content, .viewWidth = 400};
        SCOPED_TRACE(testing::Message() << sample.content << " at " << sample.offset);
        EXPECT_EQ(scroll.showsStartButton(sample.offset), sample.start);
        EXPECT_EQ(scroll.showsEndButton(sample.offset), sample.end);
        EXPECT_EQ(scroll.towardsStart(sample.offset), sample.afterStart);
        EXPECT_EQ(scroll.towardsEnd(sample.offset), sample.afterEnd);
    }
    EXPECT_EQ((ChipStripScroll{.contentWidth = 700, .viewWidth = 400}).clamped(999), 300);
}

TEST_F(RuleRowsTest, ARowKnowsWhetherItHasChipsWithoutMakingThem) {
    // Starts from a rule whose place, switch, name and outbound are set, none of which may count
    // as a chip, and lets the case add the one thing it is about.
    const auto rule = [](const std::function<void(config::Rule&)>& fill) {
        config::Rule made = named("x");
        made.set_list_order(4);
        made.set_enabled(false);
        made.set_outbound(config::direct);
        fill(made);
        return made;
    };
    const struct {
        const char* shape;
        config::Rule rule;
        bool chips;
    } cases[] = {
        {"only its place, switch, name and outbound", rule([](config::Rule&) {}), false},
        {"a network left at its default", rule([](config::Rule& r) { r.set_network(config::all); }), true},
        {"a domain", rule([](config::Rule& r) { r.add_domain("a.b"); }), true},
        {"a protocol", rule([](config::Rule& r) { r.add_protocol(config::tls); }), true},
        {"a cleared list", rule([](config::Rule& r) {
             // Filled and then cleared, so a list that was touched but is empty has to count like
             // one that was never set.
             r.add_ip_cidr("10.0.0.0/8");
             r.clear_ip_cidr();
         }),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(hasDetailChips(c.rule), c.chips);
        // The quick answer and the chips themselves must agree; otherwise a row could reserve room
        // for chips it does not have.
        EXPECT_EQ(detailChipsValue(c.rule).empty(), !c.chips);
    }
}

TEST_F(RuleRowsTest, TheListModelShowsTheChipsOfARuleThatChanged) {
    start();
    RuleListModel model;
    model.setTranslations(container->read(translationsProvider).requireValue());
    std::vector<config::Rule> shown{named("a"), named("b")};
    model.setRules(shown);
    EXPECT_FALSE(model.data(model.index(1), RuleListModel::HasChipsRole).toBool());
    EXPECT_EQ(model.data(model.index(1), RuleListModel::ChipsRole), QStringList());
    shown[1].add_domain("a.b");
    model.setRules(shown);
    EXPECT_TRUE(model.data(model.index(1), RuleListModel::HasChipsRole).toBool());
    // The role hands out a flat list in which keys and values alternate, so one chip takes two
    // entries.
    EXPECT_EQ(model.data(model.index(1), RuleListModel::ChipsRole), (QStringList{"Domain", "1"}));
    // Swapping the two rules must take the chips along to row 0 and leave none behind on row 1,
    // where they were before.
    model.setRules({shown[1], shown[0]});
    EXPECT_EQ(model.data(model.index(0), RuleListModel::ChipsRole), (QStringList{"Domain", "1"}));
    EXPECT_EQ(model.data(model.index(1), RuleListModel::ChipsRole), QStringList());
}

TEST_F(RuleRowsTest, TheListModelTakesChangesAsRowRanges) {
    start();
    add({"a", "b", "c"});
    RuleListModel model;
    model.setTranslations(container->read(translationsProvider).requireValue());
    model.setRules(list());
    QStringList events;
    // Connected after the first setRules, so filling the model leaves no event. In Qt the target
    // row of a move counts the rows before the move, hence "move 0 3" for the first of three rows
    // going to the end.
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [&](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                         events << QStringLiteral("move %1 %2").arg(from).arg(to);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int) { events << QStringLiteral("insert %1").arg(first); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int) { events << QStringLiteral("remove %1").arg(first); });
    // A reset would also give the right rows in the end, but would add an event here and fail the
    // comparison.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { events << QStringLiteral("reset"); });
    runTask(rules().reorder(0, 3));
    model.setRules(list());
    // Brings "a" back from the last place to the first, so the rows are in their original order
    // before "d" is added as row 3.
    runTask(rules().reorder(2, 0));
    model.setRules(list());
    add({"d"});
    model.setRules(list());
    runTask(rules().deleteRule(3));
    model.setRules(list());
    EXPECT_EQ(events, (QStringList{"move 0 3", "move 2 0", "insert 3", "remove 3"}));
    EXPECT_EQ(model.data(model.index(0), RuleListModel::NameRole), QStringLiteral("a"));
    EXPECT_EQ(model.data(model.index(0), RuleListModel::OutboundRole), QStringLiteral("Proxy"));
    EXPECT_EQ(model.data(model.index(0), RuleListModel::ChipsRole), QStringList());
}

} // namespace
} // namespace zelno
