/*
 * Checks the Indonesian catalogue, which has an entry of its own for each key, so a text in
 * English is here by choice and not a fallback. Completeness is read from the loaded file, the
 * wordings from the built tree, by member, by dotted key or both, and the punctuation from the
 * single pieces of each text. Wordings are compared in full, so rewording the catalogue usually
 * means editing an expectation here. A text that becomes equal to its English form, or stops being
 * so, also has to enter or leave the list near the end.
 */
#include "catalogue_test_support.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zelno;
using namespace zelno::test;
using namespace Qt::StringLiterals;

namespace {

// Returned by reference, so the tests bind the tree to a const reference and do not copy it.
const Translations& indonesian() {
    return builtRoot(AppLocale::id);
}

} // namespace

// Every key is the catalogue's own entry, those equal to English included, so nothing falls back.
TEST(IndonesianCatalogue, AnswersEveryKeyFromItsOwnFile) {
    expectCompleteCatalogue(AppLocale::id);
    // Goes to the catalogue file because the tree would give the same words for intro.info whether
    // Indonesian held them or English filled them in.
    const auto file = CatalogueStore::shared().load(AppLocale::id).value();
    // intro.info reads the same in both languages, so its text proves nothing about its origin. A
    // non-null entry shows that the catalogue carries the line itself.
    EXPECT_NE(file->entry(*findTextKey(u"intro.info")), nullptr);
}

// Indonesian nouns do not change with the number, so 1 and 23 both take hari for days and jam for
// hours. Counts such as 1, 2 and 5 fall into different plural forms in some other languages, and
// the cases make sure that no such split shows here. The digit is written even for one: "1 hari".
TEST(IndonesianCatalogue, CountsShowTheirDigitsAndTheUnit) {
    // The count comes first, then the expected days, then the expected hours, both made from the
    // same number.
    const std::vector<IntervalCase> cases{
        {0, u""_s, u""_s},
        {1, u"1 hari"_s, u"1 jam"_s},
        {2, u"2 hari"_s, u"2 jam"_s},
        {5, u"5 hari"_s, u"5 jam"_s},
        {7, u"7 hari"_s, u"7 jam"_s},
        {23, u"23 hari"_s, u"23 jam"_s},
        {1000000, u"1000000 hari"_s, u"1000000 jam"_s},
    };
    expectIntervals(indonesian(), cases);
}

// The place of the parameter differs from text to text: "tersisa 12 hari" has the number in the
// middle, successNamed starts with the name and failureNamed ends with it. Comparing whole
// sentences checks the pieces and their order at once.
TEST(IndonesianCatalogue, ParameterisedTextsJoinTheirPiecesInIndonesianOrder) {
    const Translations& t = indonesian();
    // The quotation marks are written out as straight ones, so the list also fixes which marks the
    // catalogue uses. The delay stands right against its unit, "85ms". The infinity sign goes in
    // as text and gives "tersisa ∞ hari", with the same words as the number 12. The last case is a
    // deep-link message, which Indonesian answers in its own words.
    const std::vector<std::pair<QString, QString>> cases{
        {t.pages.proxies.delay.result(85), u"Latensi: 85ms"_s},
        {t.pages.profiles.activeProfileName(u"Kerja"_s), u"Nama profil aktif: \"Kerja\"."_s},
        {t.pages.profiles.nonActiveProfileName(u"Kerja"_s), u"Pilih \"Kerja\" sebagai profil aktif"_s},
        {t.pages.profiles.freeSubNotFoundForRegion(u"ir"_s),
         u"Tidak ada langganan gratis yang ditemukan untuk wilayah \"ir\""_s},
        {t.pages.profiles.msg.update.successNamed(u"Kerja"_s), u"\"Kerja\" berhasil diperbarui"_s},
        {t.pages.profiles.msg.update.failureNamed(u"Kerja"_s), u"Gagal memperbarui \"Kerja\""_s},
        {t.pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(u"cn"_s),
         u"Pilihan otomatis tidak ditemukan untuk wilayah \"cn\""_s},
        {t.components.subscriptionInfo.remainingDuration(12), u"tersisa 12 hari"_s},
        {t.components.subscriptionInfo.remainingDuration(u"∞"_s), u"tersisa ∞ hari"_s},
        {t.components.subscriptionInfo.remainingTrafficSemanticLabel(u"1.5 GiB"_s, u"10 GiB"_s),
         u"1.5 GiB dari 10 GiB lalu lintas terpakai"_s},
        {t.dialogs.confirmation.routeRule.delete_.msg(u"Iklan"_s), u"Anda yakin ingin menghapus aturan \"Iklan\"?"_s},
        {t.dialogs.confirmation.addProfileByDeepLinkWarning.message(u"contoh.id"_s),
         u"Tautan eksternal dari \"contoh.id\" meminta untuk menambahkan profil baru. Apakah Anda ingin "
         u"mengimpornya?"_s},
    };
    // A mismatch does not end the loop, so one run shows each wrong text. The message prints the
    // two texts but no key, and the wording has to lead back to the case.
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);

    // Read through its key, the text comes back as one of several kinds. std::get picks the
    // parameterised kind and throws if the key holds another, which fails the test.
    const auto dialog =
        std::get<ParameterisedText>(t[u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.dialog.msg"]);
    // The argument is matched by the name region, and its value ru ends up between straight quotes
    // at the end of the sentence.
    EXPECT_EQ(
        dialog({{u"region"_s, u"ru"_s}}),
        u"Fitur pilihan otomatis untuk proxy per aplikasi dinonaktifkan karena perubahan wilayah menjadi \"ru\""_s);
    // An entry apart from remainingDuration: 30 gives "30 hari", without the tersisa that the
    // other puts in front.
    const auto durationNew = std::get<ParameterisedText>(t[u"components.subscriptionInfo.remainingDurationNew"]);
    EXPECT_EQ(durationNew({{u"duration"_s, u"30"_s}}), u"30 hari"_s);
}

// Rich texts mix plain pieces with spans made by the caller's builders. The builders from
// marking() put their label before the words they are given and write it to calls, so the
// comparisons cover the words, the builder that got them and the order of the spans.
TEST(IndonesianCatalogue, RichTextsHandTheirWordsToTheBuildersInOrder) {
    const Translations& t = indonesian();
    // One list serves all three texts. The builders are given its address, so it has to live as
    // long as they are in use.
    QStringList calls;
    const TextSpan intro = t.intro.termsAndPolicyCaution(marking(u"tap"_s, &calls));
    // The words belong in the children. A text on the outer span would come on top of them, so it
    // is checked apart.
    EXPECT_TRUE(intro.text.isEmpty());
    // The blank before the link stays in the plain piece, and the builder gets just the words
    // Syarat dan Ketentuan.
    EXPECT_EQ(childTexts(intro),
              (QStringList{u"Dengan melanjutkan, Anda menyetujui "_s, u"tap:Syarat dan Ketentuan"_s}));
    EXPECT_EQ(calls, QStringList{u"tap"_s});

    // Drops the tap label of the first text, so that the next check sees the labels of the WARP
    // text alone.
    calls.clear();
    const TextSpan warp = t.dialogs.warpLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    // The product name stands twice, at the start of the first piece and at the end of the last.
    // The last piece begins with a blank because the privacy link before it ends without one.
    EXPECT_EQ(childTexts(warp), (QStringList{u"Cloudflare WARP adalah penyedia VPN WireGuard gratis. Dengan "
                                             u"mengaktifkan opsi ini, Anda menyetujui "_s,
                                             u"tos:Ketentuan Layanan"_s, u" dan "_s, u"privacy:Kebijakan Privasi"_s,
                                             u" Cloudflare WARP."_s}));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));

    // Needed again although the same two labels are expected: without it calls would hold tos and
    // privacy twice.
    calls.clear();
    const TextSpan psiphon =
        t.dialogs.psiphonLicense.description(marking(u"tos"_s, &calls), marking(u"privacy"_s, &calls));
    // The links are worded differently in each text: Syarat dan Ketentuan in the introduction,
    // Ketentuan Layanan for WARP and Syarat Layanan for Psiphon. Making them uniform in the
    // catalogue means changing these expectations as well.
    EXPECT_EQ(
        childTexts(psiphon),
        (QStringList{u"Dengan menggunakan Psiphon, Anda menyetujui "_s, u"tos:Syarat Layanan"_s, u" dan mengakui "_s,
                     u"privacy:Kebijakan Privasi"_s, u". Harap baca dengan teliti sebelum melanjutkan."_s}));
    EXPECT_EQ(calls, (QStringList{u"tos"_s, u"privacy"_s}));
}

// The hints draw on other entries. validPortRange quotes the labels Port and Rentang Port and then
// adds the example "80 atau 1:65000". A link that was read in English would put an English label
// or example into the Indonesian sentence and fail here.
TEST(IndonesianCatalogue, LinkedTextsReadTheirKeysInIndonesian) {
    const Translations& t = indonesian();
    const auto& rule = t.pages.settings.routing.routeRule.rule;
    // The label comes first and its description follows it, "yang valid seperti", the reverse of
    // the English order. The line break before the example is part of the text, and the path
    // example has further breaks between its three paths. regions.auto_() gives Otomatis, the same
    // wording as common.auto.
    const std::vector<std::pair<QString, QString>> cases{
        {rule.validUrl(), u"\"URL\" yang valid seperti\nhttps://example.com"_s},
        {rule.validProcessName(), u"\"Nama Proses\" yang valid seperti\nChrome.exe atau google chrome atau chrome"_s},
        {rule.validProcessPath(),
         u"\"Jalur Proses\" yang valid seperti\nC:Pro...chrome.exe\n/App.../Google Chrome\n/usr/lib.../chrome"_s},
        {rule.validPortRange(), u"\"Port\" atau \"Rentang Port\" yang valid seperti\n80 atau 1:65000"_s},
        {rule.validIpCidr(), u"IP CIDR yang valid seperti\n1.1.1.1 atau 192.168.1.0/24"_s},
        {rule.validDomain(), u"\"Domain\" yang valid seperti\nExample.com atau www.example.com"_s},
        {rule.validDomainSuffix(), u"\"Sufiks Domain\" yang valid seperti\n.com atau .ir"_s},
        {t.pages.settings.chain.psiphon.regions.auto_(), u"Otomatis"_s},
        {t.text(u"dialogs.newVersion.msg"_s),
         u"Versi baru Zel VPN tersedia. Apakah Anda ingin memperbarui sekarang?"_s},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    // Member and dotted key must lead to one text, so code that looks the hint up by key shows the
    // same words as code that calls the member.
    EXPECT_EQ(t.text(u"pages.settings.routing.routeRule.rule.validPortRange"_s), rule.validPortRange());
}

// The four maps of a route rule are passed as lists of pairs, key first. The keys are the same
// identifiers as in the French test; only the texts belong to the language. Moving an entry counts
// as a change even if its text stays.
TEST(IndonesianCatalogue, MapsListTheirEntriesInOrder) {
    // TCP, UDP and the protocol names stay as in English, and so do Proxy among the outbounds and
    // Domain among the titles, while direct and block are translated. The list of texts equal to
    // English further down has to agree with these choices.
    expectRouteRuleMaps(indonesian(),
                        RouteRuleMaps{
                            .tileTitle = {{u"name"_s, u"Nama"_s},
                                          {u"outbound"_s, u"Keluar jika cocok"_s},
                                          {u"rule_set"_s, u"URL set aturan"_s},
                                          {u"package_name"_s, u"Nama paket"_s},
                                          {u"process_name"_s, u"Nama proses"_s},
                                          {u"process_path"_s, u"Jalur proses"_s},
                                          {u"network"_s, u"Jaringan"_s},
                                          {u"port_range"_s, u"Port tujuan"_s},
                                          {u"source_port_range"_s, u"Port sumber"_s},
                                          {u"protocol"_s, u"Protokol"_s},
                                          {u"ip_cidr"_s, u"IP CIDR tujuan"_s},
                                          {u"source_ip_cidr"_s, u"IP CIDR sumber"_s},
                                          {u"domain"_s, u"Domain"_s},
                                          {u"domain_suffixe"_s, u"Sufiks domain"_s},
                                          {u"domain_keyword"_s, u"Kata kunci domain"_s},
                                          {u"domain_regex"_s, u"Regex domain"_s}},
                            .outbound = {{u"proxy"_s, u"Proxy"_s},
                                         {u"direct"_s, u"Langsung"_s},
                                         {u"direct_with_fragment"_s, u"Langsung dengan fragmen"_s},
                                         {u"block"_s, u"Blokir"_s}},
                            .network = {{u"all"_s, u"Semua"_s}, {u"tcp"_s, u"TCP"_s}, {u"udp"_s, u"UDP"_s}},
                            .protocol = {{u""_s, u"Semua"_s},
                                         {u"tls"_s, u"TLS"_s},
                                         {u"http"_s, u"HTTP"_s},
                                         {u"quic"_s, u"QUIC"_s},
                                         {u"stun"_s, u"STUN"_s},
                                         {u"dns"_s, u"DNS"_s},
                                         {u"bittorrent"_s, u"BitTorrent"_s}},
                        });
}

// Only fixes the parameter type. GoogleTest makes a new instance for each case, so nothing carries
// over from one to the next.
class IndonesianLookup : public ::testing::TestWithParam<LookupCase> {};

// Leaves the comparison to expectLookup(), which takes both kinds of case, one with a text and one
// with no answer.
TEST_P(IndonesianLookup, AnswersKeysOnly) {
    expectLookup(indonesian(), GetParam());
}

// The cases with nullopt stop short of a text: pages.settings and tileTitle are groups.
// tileTitle.domain_suffix is not a key, as the map spells it domain_suffixe; with both spellings
// listed, correcting it in the catalogue alone fails twice. The title of
// importRouteRuleByDeepLinkWarning must come in Indonesian, where the French tree answers in
// English. The first argument becomes the front of the test names, so a filter on
// IndonesianCatalogue* takes these runs in as well.
INSTANTIATE_TEST_SUITE_P(
    IndonesianCatalogue, IndonesianLookup,
    ::testing::Values(LookupCase{u"intro.info", u"Reliable VPN service for work and life"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.protocol.", u"Semua"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffixe", u"Sufiks domain"_s},
                      LookupCase{u"pages.settings.chain.psiphon.regions.auto", u"Otomatis"_s},
                      LookupCase{u"dialogs.noActiveProfile.helpBtn.url", u""_s},
                      LookupCase{u"dialogs.unknownDomainsWarning.title", u"Peringatan tautan eksternal"_s},
                      LookupCase{u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.title",
                                 u"Impor aturan rute?"_s},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle", std::nullopt},
                      LookupCase{u"pages.settings.routing.routeRule.rule.tileTitle.domain_suffix", std::nullopt},
                      LookupCase{u"dialogs.confirmation.addProfileByDeepLinkWarning", std::nullopt},
                      LookupCase{u"pages.settings", std::nullopt}));

// Gathers wordings that do not follow a single pattern, so that a search and replace cannot level
// them unnoticed. Proxy is kept in some texts and is proksi in others: the page title reads Proxy,
// while its empty state speaks of proksi. In the same way common.file is Berkas, but the import
// from a file keeps the word file.
TEST(IndonesianCatalogue, FixedTextsStandAsWritten) {
    // Pairs of key and expected text. Labels of the proxy details end in a colon, apart from
    // isGroup, which is plain Grup. "Versi baru: " keeps a blank at its end and "Wilayah:" has
    // none; both count as part of the text. Long messages are split over several literals, which
    // the compiler joins without adding a blank, so each part has to bring its own.
    expectTexts(
        indonesian(),
        {
            // English words inside the catalogue.
            {u"pages.settings.chain.levels.app.title", u"App"_s},
            {u"pages.logs.shareAppLogs", u"Bagikan log aplikasi"_s},
            {u"pages.proxies.sortOptions.unsorted", u"Default"_s},
            {u"pages.settings.general.themeModes.system", u"Default sistem"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.autoSelection.resetToDefault",
             u"Setel ulang ke default"_s},
            {u"pages.settings.general.debugMode", u"Mode debug"_s},
            {u"pages.settings.routing.generalOptions.balancerStrategy.title", u"Strategi Balancer"_s},
            {u"pages.settings.inbound.directPort", u"Port direct"_s},
            {u"pages.settings.tlsTricks.padding.enable", u"Aktifkan padding"_s},
            {u"pages.settings.tlsTricks.padding.size", u"Ukuran padding"_s},
            {u"pages.settings.chain.levels.app.msg",
             u"Titik awal: Lalu lintas aplikasi Anda masuk ke rantai di sini dan melewati lapisan berikutnya untuk "
             u"bersiap melakukan bypass akhir"_s},
            // The two written forms of proxy.
            {u"pages.proxies.title", u"Proxy"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.title", u"Proxy per aplikasi"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.allMsg", u"Proxy semua aplikasi"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.proxyMsg",
             u"Proxy hanya aplikasi yang dipilih"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.bypassMsg",
             u"Jangan proxy aplikasi yang dipilih"_s},
            {u"pages.settings.inbound.shortServiceModes.proxy", u"Proxy"_s},
            {u"pages.settings.inbound.shortServiceModes.systemProxy", u"Proxy sistem"_s},
            {u"pages.proxies.sort", u"Urutkan proksi"_s},
            {u"pages.proxies.empty", u"Tidak ada proksi yang tersedia"_s},
            {u"pages.proxies.activeProxy", u"Proksi aktif"_s},
            {u"pages.settings.inbound.serviceModes.proxy", u"Hanya layanan proksi"_s},
            {u"pages.settings.inbound.serviceModes.systemProxy", u"Atur proksi sistem"_s},
            {u"pages.settings.inbound.tproxyPort", u"Port proksi transparan"_s},
            {u"common.file", u"Berkas"_s},
            {u"pages.settings.options.import.file", u"Impor opsi dari file"_s},
            // One text for several keys.
            {u"common.kContinue", u"Lanjutkan"_s},
            {u"common.resume", u"Lanjutkan"_s},
            {u"common.quit", u"Keluar"_s},
            {u"common.exit", u"Keluar"_s},
            {u"common.profile", u"Profil"_s},
            {u"pages.profiles.title", u"Profil"_s},
            {u"pages.profileDetails.title", u"Profil"_s},
            {u"pages.profileDetails.lastUpdate", u"Terakhir diperbarui"_s},
            {u"dialogs.sortProfiles.sort.lastUpdate", u"Terakhir diperbarui"_s},
            {u"pages.settings.chain.profile.selectProfile", u"Pilih profil"_s},
            {u"dialogs.noActiveProfile.title", u"Pilih profil"_s},
            {u"components.stats.uplink", u"Unggah"_s},
            {u"components.subscriptionInfo.upload", u"Unggah"_s},
            {u"components.stats.downlink", u"Unduh"_s},
            {u"components.subscriptionInfo.download", u"Unduh"_s},
            {u"errors.profiles.invalidConfig", u"Konfigurasi tidak valid"_s},
            {u"errors.singbox.invalidConfig", u"Konfigurasi tidak valid"_s},
            {u"common.all", u"Semua"_s},
            {u"pages.settings.routing.generalOptions.perAppProxy.modes.all", u"Semua"_s},
            {u"common.auto", u"Otomatis"_s},
            {u"pages.settings.dns.domainStrategy.auto", u"Otomatis"_s},
            // Blanks, colons, line breaks, quotation marks and progress dots.
            {u"dialogs.newVersion.currentVersion", u"Versi saat ini: "_s},
            {u"dialogs.newVersion.newVersion", u"Versi baru: "_s},
            {u"dialogs.unknownDomainsWarning.youAreAboutToVisit", u"Anda akan mengunjungi:"_s},
            {u"dialogs.proxyInfo.fullTag", u"Tag lengkap:"_s},
            {u"dialogs.proxyInfo.type", u"Tipe:"_s},
            {u"dialogs.proxyInfo.testTime", u"Waktu uji:"_s},
            {u"dialogs.proxyInfo.testDelay", u"Jeda uji:"_s},
            {u"dialogs.proxyInfo.isSelected", u"Dipilih:"_s},
            {u"dialogs.proxyInfo.isGroup", u"Grup"_s},
            {u"dialogs.proxyInfo.isSecure", u"Aman:"_s},
            {u"dialogs.proxyInfo.port", u"Port:"_s},
            {u"dialogs.proxyInfo.host", u"Host:"_s},
            {u"dialogs.proxyInfo.ip", u"IP:"_s},
            {u"dialogs.proxyInfo.countryCode", u"Kode negara:"_s},
            {u"dialogs.proxyInfo.region", u"Wilayah:"_s},
            {u"dialogs.proxyInfo.city", u"Kota:"_s},
            {u"dialogs.proxyInfo.asn", u"ASN:"_s},
            {u"dialogs.proxyInfo.organization", u"Organisasi:"_s},
            {u"dialogs.proxyInfo.location", u"Lokasi:"_s},
            {u"dialogs.proxyInfo.postalCode", u"Kode pos:"_s},
            {u"dialogs.proxyInfo.download", u"Unduh:"_s},
            {u"dialogs.proxyInfo.upload", u"Unggah:"_s},
            {u"pages.settings.routing.routeRule.empty", u"Belum ada aturan yang ditambahkan\n\nKetuk tombol + untuk "
                                                        u"membuat aturan baru atau pilih dari aturan yang "
                                                        u"telah ditentukan sebelumnya"_s},
            {u"dialogs.confirmation.importRouteRuleByDeepLinkWarning.message",
             u"Mengimpor aturan rute dari sumber yang tidak tepercaya dapat menjadi risiko keamanan\nLanjutkan hanya "
             u"jika "
             u"Anda mempercayai tautan ini"_s},
            {u"dialogs.noActiveProfile.msg",
             u"Mari kita mulai dengan menambahkan profil koneksi yang berisi detail koneksi VPN Anda.\n\nBelum punya "
             u"server VPN? Jangan khawatir, ikuti tutorial di bawah ini untuk mengaturnya dengan cepat dan gratis."_s},
            {u"dialogs.confirmation.perAppProxy.shareOnGithub.msg",
             u"Dengan membagikan aplikasi yang dipilih, Anda membantu melengkapi daftar \"pilihan otomatis\""_s},
            {u"pages.proxies.delay.testing", u"Latensi: sedang menguji..."_s},
            {u"pages.profileDetails.form.loading", u"Menambahkan profil..."_s},
            {u"connection.connecting", u"Menyambungkan..."_s},
            {u"connection.disconnecting", u"Memutuskan..."_s},
            {u"connection.reconnectMsg", u"Menyambungkan kembali untuk menerapkan perubahan..."_s},
            {u"pages.settings.routing.predefinedRules.ads.description", u""_s},
            {u"pages.settings.routing.predefinedRules.bypassLan.description", u""_s},
        });
}

// Spells out each name, because a pattern could confirm the shape but not the right country. The
// code in brackets repeats the last part of the key, so de gives Jerman (de) and gb gives Britania
// Raya (gb). Two keys differ: other has no code and reads Lainnya, and kIn shows the code in.
TEST(IndonesianCatalogue, NamesEveryRegionWithItsCode) {
    // The two groups of regions have no country in common, so a name changed in one has no twin in
    // the other. The auto entry of the second group names no country and is checked with the links
    // and lookups instead.
    expectTexts(indonesian(), {
                                  {u"pages.settings.routing.generalOptions.regions.ir", u"Iran (ir)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.cn", u"Tiongkok (cn)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.ru", u"Rusia (ru)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.af", u"Afghanistan (af)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.id", u"Indonesia (id)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.tr", u"Turki (tr)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.br", u"Brasil (br)"_s},
                                  {u"pages.settings.routing.generalOptions.regions.other", u"Lainnya"_s},
                                  {u"pages.settings.chain.psiphon.regions.at", u"Austria (at)"_s},
                                  {u"pages.settings.chain.psiphon.regions.au", u"Australia (au)"_s},
                                  {u"pages.settings.chain.psiphon.regions.be", u"Belgia (be)"_s},
                                  {u"pages.settings.chain.psiphon.regions.bg", u"Bulgaria (bg)"_s},
                                  {u"pages.settings.chain.psiphon.regions.ca", u"Kanada (ca)"_s},
                                  {u"pages.settings.chain.psiphon.regions.ch", u"Swiss (ch)"_s},
                                  {u"pages.settings.chain.psiphon.regions.cz", u"Republik Ceko (cz)"_s},
                                  {u"pages.settings.chain.psiphon.regions.de", u"Jerman (de)"_s},
                                  {u"pages.settings.chain.psiphon.regions.dk", u"Denmark (dk)"_s},
                                  {u"pages.settings.chain.psiphon.regions.ee", u"Estonia (ee)"_s},
                                  {u"pages.settings.chain.psiphon.regions.es", u"Spanyol (es)"_s},
                                  {u"pages.settings.chain.psiphon.regions.fi", u"Finlandia (fi)"_s},
                                  {u"pages.settings.chain.psiphon.regions.fr", u"Prancis (fr)"_s},
                                  {u"pages.settings.chain.psiphon.regions.gb", u"Britania Raya (gb)"_s},
                                  {u"pages.settings.chain.psiphon.regions.hr", u"Kroasia (hr)"_s},
                                  {u"pages.settings.chain.psiphon.regions.hu", u"Hongaria (hu)"_s},
                                  {u"pages.settings.chain.psiphon.regions.ie", u"Irlandia (ie)"_s},
                                  {u"pages.settings.chain.psiphon.regions.kIn", u"India (in)"_s},
                                  {u"pages.settings.chain.psiphon.regions.it", u"Italia (it)"_s},
                                  {u"pages.settings.chain.psiphon.regions.jp", u"Jepang (jp)"_s},
                                  {u"pages.settings.chain.psiphon.regions.lv", u"Latvia (lv)"_s},
                                  {u"pages.settings.chain.psiphon.regions.nl", u"Belanda (nl)"_s},
                                  {u"pages.settings.chain.psiphon.regions.no", u"Norwegia (no)"_s},
                                  {u"pages.settings.chain.psiphon.regions.pl", u"Polandia (pl)"_s},
                                  {u"pages.settings.chain.psiphon.regions.pt", u"Portugal (pt)"_s},
                                  {u"pages.settings.chain.psiphon.regions.ro", u"Rumania (ro)"_s},
                                  {u"pages.settings.chain.psiphon.regions.rs", u"Serbia (rs)"_s},
                                  {u"pages.settings.chain.psiphon.regions.se", u"Swedia (se)"_s},
                                  {u"pages.settings.chain.psiphon.regions.sg", u"Singapura (sg)"_s},
                                  {u"pages.settings.chain.psiphon.regions.sk", u"Slovakia (sk)"_s},
                                  {u"pages.settings.chain.psiphon.regions.us", u"Amerika Serikat (us)"_s},
                              });
}

// Compares two sets, so the order of the list is free, but a key on one side must be on the other.
// Nothing has to be taken out of the result first, as the catalogue has no gaps. If it had one,
// the key would be answered in English and show up here as an extra.
TEST(IndonesianCatalogue, KeepsTheEnglishTextOfTheListedKeysOnly) {
    // Holds technical terms, such as the protocol names, next to words that happen to agree in
    // both languages, such as Australia (au). The list belongs to this language alone: the port
    // label is on it because "Port:" needs no blank before the colon, as the French one does, and
    // Canada is not, because Indonesian writes Kanada (ca).
    const QSet<QString> listed{
        u"common.appTitle"_s,
        u"common.filter"_s,
        u"common.url"_s,
        u"common.warp"_s,
        u"common.edit"_s,
        u"common.psiphon"_s,
        u"intro.info"_s,
        u"pages.proxies.sortOptions.unsorted"_s,
        u"pages.settings.routing.routeRule.rule.validUrlEx"_s,
        u"pages.settings.routing.routeRule.rule.validProcessPathEx"_s,
        u"pages.settings.routing.routeRule.rule.tileTitle.domain"_s,
        u"pages.settings.routing.routeRule.rule.outbound.proxy"_s,
        u"pages.settings.routing.routeRule.rule.network.tcp"_s,
        u"pages.settings.routing.routeRule.rule.network.udp"_s,
        u"pages.settings.routing.routeRule.rule.protocol.tls"_s,
        u"pages.settings.routing.routeRule.rule.protocol.http"_s,
        u"pages.settings.routing.routeRule.rule.protocol.quic"_s,
        u"pages.settings.routing.routeRule.rule.protocol.stun"_s,
        u"pages.settings.routing.routeRule.rule.protocol.dns"_s,
        u"pages.settings.routing.routeRule.rule.protocol.bittorrent"_s,
        u"pages.settings.routing.generalOptions.regions.ir"_s,
        u"pages.settings.routing.generalOptions.regions.af"_s,
        u"pages.settings.routing.generalOptions.regions.id"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.roundRobin"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.consistentHash"_s,
        u"pages.settings.routing.generalOptions.balancerStrategy.stickySession"_s,
        u"pages.settings.routing.generalOptions.perAppProxy.modes.proxy"_s,
        u"pages.settings.routing.predefinedRules.ads.description"_s,
        u"pages.settings.routing.predefinedRules.bypassLan.description"_s,
        u"pages.settings.dns.title"_s,
        u"pages.settings.inbound.serviceModes.tun"_s,
        u"pages.settings.inbound.shortServiceModes.proxy"_s,
        u"pages.settings.inbound.shortServiceModes.tun"_s,
        u"pages.settings.inbound.tunImplementations.gvisor"_s,
        u"pages.settings.tlsTricks.packetsTlsHello"_s,
        u"pages.settings.tlsTricks.packets1_1"_s,
        u"pages.settings.tlsTricks.packets1_2"_s,
        u"pages.settings.tlsTricks.packets1_3"_s,
        u"pages.settings.tlsTricks.packets1_4"_s,
        u"pages.settings.tlsTricks.packets1_5"_s,
        u"pages.settings.chain.levels.app.title"_s,
        u"pages.settings.chain.warp.port"_s,
        u"pages.settings.chain.psiphon.regions.at"_s,
        u"pages.settings.chain.psiphon.regions.au"_s,
        u"pages.settings.chain.psiphon.regions.bg"_s,
        u"pages.settings.chain.psiphon.regions.dk"_s,
        u"pages.settings.chain.psiphon.regions.ee"_s,
        u"pages.settings.chain.psiphon.regions.kIn"_s,
        u"pages.settings.chain.psiphon.regions.lv"_s,
        u"pages.settings.chain.psiphon.regions.pt"_s,
        u"pages.settings.chain.psiphon.regions.rs"_s,
        u"pages.settings.chain.psiphon.regions.sk"_s,
        u"dialogs.proxyInfo.port"_s,
        u"dialogs.proxyInfo.host"_s,
        u"dialogs.proxyInfo.ip"_s,
        u"dialogs.proxyInfo.asn"_s,
        u"dialogs.noActiveProfile.helpBtn.url"_s,
    };
    // The set merges equal keys, so a line entered twice leaves the size below 57. The number has
    // to move with the list, and a mismatch stops the test before it reports differences that come
    // from the list itself.
    ASSERT_EQ(listed.size(), 57);
    // A listed key that gets an Indonesian wording must leave the list, and a new text kept in
    // English must join it.
    EXPECT_EQ(keysEqualToEnglish(indonesian()), listed);
}

// Indonesian puts no blank before a colon or question mark, quotes with straight marks and writes ASCII digits.
TEST(IndonesianCatalogue, PunctuatesTheIndonesianWay) {
    // Makes no exception for the example hints. The rule only forbids a blank before a mark, so
    // "1:65000" and a web address pass as they are.
    for (const TextKeyInfo& info : textKeyTable()) {
        // Converted once for each key, since the messages below name the key they failed on.
        const std::string key = info.key.toString().toStdString();
        // Takes the pieces before any parameter is filled in, so a value passed by a caller plays
        // no part.
        for (const QString& piece : ownPieces(AppLocale::id, info)) {
            // Looks for blank and mark as a pair. A blank after the colon is allowed: "Versi baru:
            // " passes, while "Versi baru :" would fail.
            EXPECT_FALSE(piece.contains(u" :"_s) || piece.contains(u" ?"_s) || piece.contains(u" ;"_s))
                << key << ": " << piece.toStdString();
            // A no-break space before a mark would slip past the check above, which looks for the
            // ordinary blank, so it is ruled out altogether. The other four are the curly single
            // and double quotation marks, of which U+2019 also serves as an apostrophe.
            for (char16_t mark : {u'\u00A0', u'\u2018', u'\u2019', u'\u201C', u'\u201D'})
                EXPECT_FALSE(piece.contains(QChar(mark))) << key;
            // isDigit() is also true for the decimal digits of other scripts, whose code points
            // lie above 127; 0 to 9 are 48 to 57.
            for (QChar c : piece)
                EXPECT_FALSE(c.isDigit() && c.unicode() > 127) << key;
        }
    }
}
