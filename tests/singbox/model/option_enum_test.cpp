/*
 * Checks the text forms of the option enumerations: the stored form, the wire word, the catalogue
 * label and the name used in text output. Single cases run through a parameterised lookup that
 * turns a stored text into a value name, while the later tables join one form of all values of an
 * enumeration into a single string. Those tables depend on declaration order, so inserting or
 * moving a value shifts its place in them. The forms of one value may differ, as with
 * ServiceMode::tun, which is stored as vpn, so a text has to go to the lookup for its own kind of
 * form.
 */
#include "core/localization/catalogue_store.h"
#include "core/localization/translations.h"
#include "singbox/model/balancer_strategy.h"
#include "singbox/model/chain_mode.h"
#include "singbox/model/chain_status.h"
#include "singbox/model/domain_strategy.h"
#include "singbox/model/ipv6_mode.h"
#include "singbox/model/log_level.h"
#include "singbox/model/psiphon_region.h"
#include "singbox/model/service_mode.h"
#include "singbox/model/tun_implementation.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace zelno {
namespace {

// Hands back the dotted key, so a test sees which catalogue text was asked for.
class KeyEchoLookup : public TextLookup {
public:
    QString text(const QString& dottedKey, const QHash<QString, QString>&) const override { return dottedKey; }
};

// Reduces the result of a lookup to plain text, so that results of different enum types can be
// compared in one parameterised test. An enumeration with a value called none could not be told
// apart from a failed lookup.
template <OptionEnum E> std::string nameOrNone(std::optional<E> value) {
    return value ? std::string(enumName(*value)) : std::string("none");
}

// Reads a stored form with the lookup each enumeration is stored by; "none" when the text names no value.
std::string readStored(std::string_view type, const QString& stored) {
    // The type arrives as text because one suite serves all these enumerations, while fromStored
    // needs the enum as a template argument. A further enumeration needs its own branch here.
    if (type == "ServiceMode")
        return nameOrNone(fromStored<ServiceMode>(stored));
    if (type == "TunImplementation")
        return nameOrNone(fromStored<TunImplementation>(stored));
    if (type == "DomainStrategy")
        return nameOrNone(fromStored<DomainStrategy>(stored));
    if (type == "IPv6Mode")
        return nameOrNone(fromStored<IPv6Mode>(stored));
    if (type == "BalancerStrategy")
        return nameOrNone(fromStored<BalancerStrategy>(stored));
    if (type == "ChainStatus")
        return nameOrNone(fromStored<ChainStatus>(stored));
    if (type == "ChainMode")
        return nameOrNone(fromStored<ChainMode>(stored));
    if (type == "PsiphonRegion")
        return nameOrNone(fromStored<PsiphonRegion>(stored));
    // A type text that matched no branch also ends up here and is looked up as a LogLevel, so a
    // new case has to spell its type exactly as the branches do.
    return nameOrNone(fromStored<LogLevel>(stored));
}

// The type is spelled as readStored compares it, and expected holds either the enumName of the
// value or the word none.
struct StoredCase {
    std::string type;
    QString stored;
    std::string expected;
};

// GoogleTest finds this overload through the namespace of the argument and uses it to show a
// failing case; without it the struct would be printed as raw bytes. The quotes make an empty text
// or a leading blank visible.
void PrintTo(const StoredCase& c, std::ostream* out) {
    *out << c.type << " \"" << c.stored.toStdString() << '"';
}

class StoredFormLookup : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredFormLookup, ReadsTheValueOrNothing) {
    EXPECT_EQ(readStored(GetParam().type, GetParam().stored), GetParam().expected);
}

// The rows mix accepted texts with near misses. Matching is exact: Round-Robin and WARN fail on
// their case, and the blank before warp is not trimmed. The value name does not stand in for the
// stored form, so tun and systemProxy give none where vpn and system-proxy succeed. An empty text
// is a real stored form of DomainStrategy, where it reads as auto, but names nothing for
// TunImplementation.
INSTANTIATE_TEST_SUITE_P(
    Enumerations, StoredFormLookup,
    testing::Values(
        StoredCase{"ServiceMode", "vpn", "tun"}, StoredCase{"ServiceMode", "system-proxy", "systemProxy"},
        StoredCase{"ServiceMode", "proxy", "proxy"}, StoredCase{"ServiceMode", "tun", "none"},
        StoredCase{"ServiceMode", "systemProxy", "none"}, StoredCase{"DomainStrategy", "", "auto"},
        StoredCase{"DomainStrategy", "prefer_ipv6", "preferIpv6"}, StoredCase{"DomainStrategy", "preferIpv6", "none"},
        StoredCase{"IPv6Mode", "ipv4_only", "disable"}, StoredCase{"IPv6Mode", "prefer_ipv4", "enable"},
        StoredCase{"IPv6Mode", "disable", "none"}, StoredCase{"IPv6Mode", "enable", "none"},
        StoredCase{"BalancerStrategy", "consistent-hashing", "consistentHash"},
        StoredCase{"BalancerStrategy", "consistentHash", "none"}, StoredCase{"TunImplementation", "gvisor", "gvisor"},
        StoredCase{"ChainStatus", "extraSecurity", "extraSecurity"},
        StoredCase{"ChainStatus", "extra_security", "none"}, StoredCase{"ChainMode", "warp", "warp"},
        StoredCase{"PsiphonRegion", "unitedKingdom", "unitedKingdom"}, StoredCase{"PsiphonRegion", "GB", "none"},
        StoredCase{"PsiphonRegion", "auto", "auto"}, StoredCase{"LogLevel", "warn", "warn"},
        StoredCase{"BalancerStrategy", "Round-Robin", "none"}, StoredCase{"ChainMode", " warp", "none"},
        StoredCase{"LogLevel", "WARN", "none"}, StoredCase{"TunImplementation", "", "none"}));

TEST(OptionEnum, UnknownStoredFormFallsBackToTheDefault) {
    // The text tun is a value name and not a stored form, so the fallback comes back. On the next
    // line vpn is the stored form of tun and therefore wins over the same fallback.
    EXPECT_EQ(fromStoredOr(u"tun", ServiceMode::systemProxy), ServiceMode::systemProxy);
    EXPECT_EQ(fromStoredOr(u"vpn", ServiceMode::systemProxy), ServiceMode::tun);
    // This call passes a std::string where the two above pass UTF-16 literals, so the function has
    // to accept both kinds of text.
    EXPECT_EQ(fromStoredOr(std::string("Gvisor"), TunImplementation::gvisor), TunImplementation::gvisor);
}

// Feeds the forms of each value back through the matching lookup. This also proves the forms
// distinct within an enumeration: if two values shared one, the lookup could return just one of
// them and the comparison for the other would fail.
template <OptionEnum E> void expectEveryFormReadsBack() {
    for (const E value : optionValues<E>()) {
        EXPECT_EQ(fromStored<E>(QString::fromUtf8(storedForm(value))), value) << enumName(value);
        // The constexpr condition discards the wire check where the trait is false, so the
        // template also compiles for an enumeration that has no wire words.
        if constexpr (OptionEnumTraits<E>::sent) {
            EXPECT_EQ(fromWireWord<E>(wireWord(value)), value) << enumName(value);
        }
    }
}

TEST(OptionEnum, EveryStoredFormAndWireWordReadsBackToItsValue) {
    expectEveryFormReadsBack<ServiceMode>();
    expectEveryFormReadsBack<TunImplementation>();
    expectEveryFormReadsBack<DomainStrategy>();
    expectEveryFormReadsBack<IPv6Mode>();
    expectEveryFormReadsBack<BalancerStrategy>();
    expectEveryFormReadsBack<ChainStatus>();
    expectEveryFormReadsBack<ChainMode>();
    expectEveryFormReadsBack<PsiphonRegion>();
    expectEveryFormReadsBack<LogLevel>();
}

// Value name, stored form and wire word can all differ. IPv6Mode::disable travels as ipv4_only,
// ChainStatus::extraSecurity is stored in camel case but sent with an underscore, and
// PsiphonRegion::unitedKingdom is stored by name but sent as the code GB.
TEST(OptionEnum, WireWordsDifferFromStoredFormsWhereTheCoreExpectsOtherWords) {
    EXPECT_EQ(wireWord(DomainStrategy::auto_), "");
    EXPECT_EQ(wireWord(IPv6Mode::disable), "ipv4_only");
    EXPECT_EQ(wireWord(IPv6Mode::enable), "prefer_ipv4");
    EXPECT_EQ(storedForm(ChainStatus::extraSecurity), "extraSecurity");
    EXPECT_EQ(wireWord(ChainStatus::extraSecurity), "extra_security");
    EXPECT_EQ(storedForm(PsiphonRegion::unitedKingdom), "unitedKingdom");
    EXPECT_EQ(wireWord(PsiphonRegion::unitedKingdom), "GB");
    EXPECT_EQ(wireWord(PsiphonRegion::auto_), "AUTO");
    EXPECT_EQ(storedForm(ServiceMode::tun), "vpn");
    // The wire lookup is case-sensitive as well, so gb is not taken for GB.
    EXPECT_EQ(fromWireWord<PsiphonRegion>("gb"), std::nullopt);
}

TEST(OptionEnum, ValuesComeInDeclarationOrder) {
    const auto regions = optionValues<PsiphonRegion>();
    EXPECT_EQ(regions.size(), 32u);
    EXPECT_EQ(regions.front(), PsiphonRegion::auto_);
    // Counting starts with auto at 0, and the thirteen regions from austria to france fill 1 to
    // 13, so unitedKingdom is at 14. A region inserted before it moves this index and the size of
    // 32.
    EXPECT_EQ(regions[14], PsiphonRegion::unitedKingdom);
    EXPECT_EQ(regions.back(), PsiphonRegion::unitedStates);
    // The parentheses around the array keep the preprocessor from splitting its commas into
    // further macro arguments.
    EXPECT_EQ(optionValues<ServiceMode>(),
              (std::array{ServiceMode::proxy, ServiceMode::systemProxy, ServiceMode::tun}));
}

// The lookup echoes its key, so these expectations pin the catalogue keys and stay independent of
// any translation. The group is not always specific to the enumeration: ChainMode::warp takes its
// label from the common group.
TEST(OptionEnum, LabelsComeFromTheCatalogue) {
    const KeyEchoLookup texts;
    EXPECT_EQ(present(ServiceMode::systemProxy, texts), "pages.settings.inbound.serviceModes.systemProxy");
    EXPECT_EQ(presentShort(ServiceMode::tun, texts), "pages.settings.inbound.shortServiceModes.tun");
    EXPECT_EQ(present(DomainStrategy::auto_, texts), "pages.settings.dns.domainStrategy.auto");
    EXPECT_EQ(present(IPv6Mode::only, texts), "pages.settings.routing.generalOptions.ipv6Modes.only");
    EXPECT_EQ(present(BalancerStrategy::stickySession, texts),
              "pages.settings.routing.generalOptions.balancerStrategy.stickySession");
    EXPECT_EQ(present(ChainMode::warp, texts), "common.warp");
    // The key for india ends in kIn while the one for czechRepublic ends in the plain code cz, so
    // a key cannot be formed merely by lower-casing the region code.
    EXPECT_EQ(present(PsiphonRegion::india, texts), "pages.settings.chain.psiphon.regions.kIn");
    EXPECT_EQ(present(PsiphonRegion::auto_, texts), "pages.settings.chain.psiphon.regions.auto");
    EXPECT_EQ(present(PsiphonRegion::czechRepublic, texts), "pages.settings.chain.psiphon.regions.cz");
}

// One form of every value in declaration order, joined by "|" so that an empty form stays visible.
template <OptionEnum E, typename Form> std::string formsOf(Form form) {
    QStringList forms;
    for (const E value : optionValues<E>())
        forms.append(QString::fromStdString(form(value)));
    return forms.join(u'|').toStdString();
}

template <OptionEnum E> std::string storedForms() {
    return formsOf<E>([](E value) { return std::string(storedForm(value)); });
}

template <OptionEnum E> std::string wireWords() {
    return formsOf<E>([](E value) { return std::string(wireWord(value)); });
}

template <OptionEnum E> std::string englishLabels() {
    // The catalogue is held in this local because the lambda captures it by reference and runs
    // once for each value. It is built a single time per table and outlives those calls.
    const auto english = CatalogueStore::shared().build(AppLocale::en);
    return formsOf<E>([&](E value) { return present(value, **english).toStdString(); });
}

TEST(OptionEnum, StoredFormOfEveryValue) {
    EXPECT_EQ(storedForms<ServiceMode>(), "proxy|system-proxy|vpn");
    EXPECT_EQ(storedForms<TunImplementation>(), "mixed|system|gvisor");
    // The leading bar stands for auto, whose stored form is empty: five values give four bars.
    EXPECT_EQ(storedForms<DomainStrategy>(), "|prefer_ipv6|prefer_ipv4|ipv4_only|ipv6_only");
    EXPECT_EQ(storedForms<IPv6Mode>(), "ipv4_only|prefer_ipv4|prefer_ipv6|ipv6_only");
    EXPECT_EQ(storedForms<BalancerStrategy>(), "round-robin|consistent-hashing|sticky-sessions");
    EXPECT_EQ(storedForms<ChainStatus>(), "off|extraSecurity|unblocker");
    EXPECT_EQ(storedForms<ChainMode>(), "psiphon|warp|profile");
    // After auto the regions follow the order of their two-letter codes and not of their names,
    // which puts switzerland (CH) between canada (CA) and czechRepublic (CZ).
    EXPECT_EQ(storedForms<PsiphonRegion>(),
              "auto|austria|australia|belgium|bulgaria|canada|switzerland|czechRepublic|germany|denmark|estonia|spain|"
              "finland|france|unitedKingdom|croatia|hungary|ireland|india|italy|japan|latvia|netherlands|norway|"
              "poland|portugal|romania|serbia|sweden|singapore|slovakia|unitedStates");
    EXPECT_EQ(storedForms<LogLevel>(), "trace|debug|info|warn|error|fatal|panic");
}

// ServiceMode has a row in the table of stored forms but none here. In the other rows just
// ChainStatus and PsiphonRegion differ from their stored forms, so a change to one of the rest
// usually has to be made in both tables.
TEST(OptionEnum, RecordWordOfEveryValue) {
    EXPECT_EQ(wireWords<TunImplementation>(), "mixed|system|gvisor");
    EXPECT_EQ(wireWords<DomainStrategy>(), "|prefer_ipv6|prefer_ipv4|ipv4_only|ipv6_only");
    EXPECT_EQ(wireWords<IPv6Mode>(), "ipv4_only|prefer_ipv4|prefer_ipv6|ipv6_only");
    EXPECT_EQ(wireWords<BalancerStrategy>(), "round-robin|consistent-hashing|sticky-sessions");
    EXPECT_EQ(wireWords<ChainStatus>(), "off|extra_security|unblocker");
    EXPECT_EQ(wireWords<ChainMode>(), "psiphon|warp|profile");
    EXPECT_EQ(wireWords<PsiphonRegion>(),
              "AUTO|AT|AU|BE|BG|CA|CH|CZ|DE|DK|EE|ES|FI|FR|GB|HR|HU|IE|IN|IT|JP|LV|NL|NO|PL|PT|"
              "RO|RS|SE|SG|SK|US");
    EXPECT_EQ(wireWords<LogLevel>(), "trace|debug|info|warn|error|fatal|panic");
}

TEST(OptionEnum, EnglishLabelOfEveryValue) {
    EXPECT_EQ(englishLabels<ServiceMode>(), "Proxy service only|Set system proxy|VPN");
    // The short label has no helper like englishLabels, so this lambda builds the catalogue anew
    // for each value. The temporary lasts until toStdString has copied the text.
    EXPECT_EQ(formsOf<ServiceMode>([](ServiceMode value) {
                  return presentShort(value, **CatalogueStore::shared().build(AppLocale::en)).toStdString();
              }),
              "Proxy|System proxy|VPN");
    EXPECT_EQ(englishLabels<DomainStrategy>(), "Auto|Prefer IPv6|Prefer IPv4|IPv4 only|IPv6 only");
    // Read against the stored table, Disable belongs to ipv4_only, Enable to prefer_ipv4,
    // Preferred to prefer_ipv6 and Exclusive to ipv6_only.
    EXPECT_EQ(englishLabels<IPv6Mode>(), "Disable|Enable|Preferred|Exclusive");
    EXPECT_EQ(englishLabels<BalancerStrategy>(), "Round robin|Consistent hash|Sticky session");
    EXPECT_EQ(englishLabels<ChainMode>(), "Psiphon|WARP|Profile");
    EXPECT_EQ(englishLabels<PsiphonRegion>(),
              "Auto|Austria (at)|Australia (au)|Belgium (be)|Bulgaria (bg)|Canada (ca)|Switzerland (ch)|"
              "Czech Republic (cz)|Germany (de)|Denmark (dk)|Estonia (ee)|Spain (es)|Finland (fi)|France (fr)|"
              "United Kingdom (gb)|Croatia (hr)|Hungary (hu)|Ireland (ie)|India (in)|Italy (it)|Japan (jp)|"
              "Latvia (lv)|Netherlands (nl)|Norway (no)|Poland (pl)|Portugal (pt)|Romania (ro)|Serbia (rs)|"
              "Sweden (se)|Singapore (sg)|Slovakia (sk)|United States (us)");
}

TEST(OptionEnum, TextFormNamesTheEnumerationAndTheValue) {
    EXPECT_EQ(textOf(ServiceMode::systemProxy), "ServiceMode.systemProxy");
    // The C++ name needs its trailing underscore because auto is a keyword, and the text form has
    // to drop it again.
    EXPECT_EQ(textOf(DomainStrategy::auto_), "DomainStrategy.auto");
    EXPECT_EQ(textOf(PsiphonRegion::auto_), "PsiphonRegion.auto");
    EXPECT_EQ(textOf(LogLevel::warn), "LogLevel.warn");
}

} // namespace
} // namespace zelno
