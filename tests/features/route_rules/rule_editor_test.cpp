/*
 * Edits one routing rule through a draft provider keyed by order id, where std::nullopt stands for
 * a rule not stored yet. Changes go into the draft with update, isRuleEditedProvider tells whether
 * the draft differs from the stored rule, and save puts it into the list and the file. List fields
 * have a notifier of their own, keyed by order id and field, which writes its whole list back into
 * the same draft. The helpers subscribe before handing out a notifier and hold the subscription in
 * the fixture, so drafts stay listened to between calls.
 */
#include "features/route_rules/notifier/generic_list_notifier.h"
#include "features/route_rules/notifier/rule_notifier.h"
#include "route_rules_fixture.h"

#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;

class RuleEditorTest : public test::RouteRulesFixture {
protected:
    // Subscribes once per order id, however often it is called; the map keeps that subscription
    // until the fixture goes.
    RuleNotifier& editor(std::optional<int> orderId) {
        if (!editing.contains(orderId))
            editing[orderId] = container->listen(isRuleEditedProvider(orderId), [](const auto*, const auto&) {});
        return container->notifier(ruleNotifierProvider(orderId));
    }
    bool edited(std::optional<int> orderId) { return container->read(isRuleEditedProvider(orderId)); }
    // Adds a subscription on every call, unlike editor, so hold on to the returned reference
    // instead of calling it again.
    GenericListNotifier& listOf(std::optional<int> orderId, RuleEnum field) {
        const GenericListKey key{orderId, field};
        lists.push_back(container->listen(genericListNotifierProvider(key), [](const auto*, const auto&) {}));
        return container->notifier(genericListNotifierProvider(key));
    }
    const Translations& t() { return *container->read(translationsProvider).requireValue(); }

    std::map<std::optional<int>, ProviderSubscription<bool>> editing;
    std::vector<ProviderSubscription<QStringList>> lists;
};

TEST_F(RuleEditorTest, ANewRuleSavedUnchangedStoresItsDefaults) {
    start();
    add({"a"});
    runTask(editor(std::nullopt).save());
    const auto stored = list();
    ASSERT_EQ(stored.size(), 2u);
    const config::Rule& saved = stored[1];
    EXPECT_EQ(saved.name(), "Rule");
    EXPECT_EQ(saved.outbound(), config::direct);
    EXPECT_TRUE(saved.has_network());
    EXPECT_EQ(saved.network(), config::all);
    EXPECT_TRUE(saved.enabled());
    EXPECT_EQ(saved.list_order(), 1u);
    // The new rule comes after "a" in the file, so its bytes have to be the tail. The comparison
    // is byte-exact, which also pins the order of the fields.
    EXPECT_TRUE(fileBytes().endsWith(QByteArray::fromHex("0a0e"
                                                         "0801"
                                                         "1001"
                                                         "1a04") +
                                     "Rule" +
                                     QByteArray::fromHex("2001"
                                                         "4800")));
    // A draft without an order id still counts as edited after its save, whereas the draft of a
    // stored rule falls back to unedited.
    EXPECT_TRUE(edited(std::nullopt));
}

TEST_F(RuleEditorTest, AStoredRuleIsEditedOnlyWhileItDiffers) {
    start();
    add({"a", "b"});
    RuleNotifier& rule = editor(1);
    EXPECT_EQ(rule.state().name(), "b");
    EXPECT_FALSE(edited(1));
    rule.update(RuleEnum::outbound, config::block);
    EXPECT_TRUE(edited(1));
    // The update reached the draft alone; the stored rule has no outbound until save.
    EXPECT_FALSE(list()[1].has_outbound());
    rule.update(RuleEnum::network, config::udp);
    rule.update(RuleEnum::protocol, std::vector<config::Protocol>{config::quic, config::tls});
    EXPECT_EQ(rule.state().protocol_size(), 2);
    EXPECT_EQ(rule.state().protocol(0), config::quic);
    runTask(rule.save());
    EXPECT_FALSE(edited(1));
    EXPECT_EQ(list()[1].outbound(), config::block);
    EXPECT_EQ(list()[1].network(), config::udp);
    rule.update(RuleEnum::name, QStringLiteral("renamed"));
    EXPECT_TRUE(edited(1));
    // Edited is a comparison of values, not a flag set by update: putting the old name back clears
    // it without a save.
    rule.update(RuleEnum::name, QStringLiteral("b"));
    EXPECT_FALSE(edited(1));
}

TEST_F(RuleEditorTest, TheListOfOneFieldRefusesDuplicatesAndWritesBackWholly) {
    start();
    add({"a"});
    RuleNotifier& rule = editor(0);
    GenericListNotifier& domains = listOf(0, RuleEnum::domain);
    EXPECT_TRUE(domains.state().isEmpty());
    domains.add(QStringLiteral("a.com"));
    domains.add(QStringLiteral("b.com"));
    domains.add(QStringLiteral("a.com"));
    // Writing b.com onto its own place leaves the list as it is. Together with the repeated a.com
    // and the absent value this makes three calls without effect, and one toast in all.
    domains.update(1, QStringLiteral("b.com"));
    domains.add(std::nullopt);
    EXPECT_EQ(domains.state(), (QStringList{"a.com", "b.com"}));
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Value is exist")});
    ASSERT_EQ(rule.state().domain_size(), 2);
    domains.update(0, QStringLiteral("c.com"));
    EXPECT_EQ(rule.state().domain(0), "c.com");
    // Index 0 is removed twice because the list moves up: c.com, b.com becomes b.com and then
    // nothing.
    domains.remove(0);
    domains.remove(0);
    EXPECT_EQ(rule.state().domain_size(), 0);
    // An emptied list equals the stored rule, which had no domains, so the draft counts as
    // unedited again.
    EXPECT_FALSE(edited(0));
    domains.add(QStringLiteral("d.com"));
    domains.reset();
    EXPECT_TRUE(domains.state().isEmpty());
    EXPECT_FALSE(edited(0));
}

TEST_F(RuleEditorTest, FieldsHaveTheirTitlesAndChecks) {
    start();
    EXPECT_EQ(presentOf(RuleEnum::domainSuffix, t()), QStringLiteral("Domain suffix"));
    EXPECT_EQ(presentOf(RuleEnum::portRange, t()), QStringLiteral("Destination ports"));
    EXPECT_EQ(presentOf(RuleEnum::listOrder, t()), QStringLiteral("listOrder"));
    EXPECT_EQ(protoNameOf(RuleEnum::sourceIpCidr), QStringLiteral("source_ip_cidr"));
    // An empty function means that the field has no check. Where there is one, std::nullopt
    // accepts the text and a string is the message to show.
    EXPECT_FALSE(validatorOf(RuleEnum::domainKeyword, t()));
    const RuleFieldCheck ports = validatorOf(RuleEnum::sourcePortRange, t());
    ASSERT_TRUE(ports);
    EXPECT_EQ(ports(QStringLiteral("80")), std::nullopt);
    EXPECT_EQ(ports(QStringLiteral("http")), QStringLiteral("Valid \"Port\" or \"Port Range\" like\n80 or 1:65000"));
    EXPECT_EQ(validatorOf(RuleEnum::ipCidr, t())(QStringLiteral("1.2.3.0/24")), std::nullopt);
}

} // namespace
} // namespace zelno
