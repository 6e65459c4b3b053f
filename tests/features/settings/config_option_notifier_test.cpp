/*
 * Covers moving the options out and in as JSON, resetting them, and applying changes to a running
 * connection. A test opens the store, writes the values it needs and then calls start, which
 * begins to listen to the notifier; later changes of the option record reach the notifier through
 * that subscription. Imports check and write each value separately, and secrets must not appear in
 * logs or in an anonymous export. While connected, a changed record leads to a reconnect or to two
 * toggles, and a guard of 100 ms spaces these out. Clipboard, dialogs, toasts, connection and
 * clock are test objects that the tests set up and inspect.
 */
#include "core/localization/locale_preferences.h"
#include "features/settings/data/config_options.h"
#include "features/settings/notifier/config_option_notifier.h"
#include "settings_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using test::runTask;

// Distinctive texts, so a search through logs, observer lines and the store file finds any leak.
const QString password = QStringLiteral("lan-Pa55word");
const QString licenseKey = QStringLiteral("warp-L1cense");

class ConfigOptionNotifierTest : public test::SettingsFixture {
protected:
    ConfigOptionNotifier& notifier() { return container->notifier(configOptionNotifierProvider); }
    // Builds the notifier, as the connection wrapper does by listening to it.
    void start() {
        // The subscription is a member, so the notifier stays listened to after this helper
        // returns. A failed ASSERT leaves just the helper, and the test itself goes on.
        listening = container->listen(configOptionNotifierProvider, [](const auto*, const auto&) {});
        ASSERT_TRUE(container->read(configOptionNotifierProvider).isData());
    }
    // The second key is the first with a 2 appended. The two can be told apart, yet one search for
    // the first finds both.
    void storeSecrets() {
        update(ConfigOptions::lanSharingPassword, password);
        update(ConfigOptions::extraSecurityWarpLicenseKey, licenseKey);
        update(ConfigOptions::unblockerWarpLicenseKey, licenseKey + u'2');
    }
    // EXPECT is used because ASSERT does not compile in a function that returns a value. The local
    // QFile closes on return, so the bytes are on disk before the path is used.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    bool importFromClipboard(const QString& text) {
        clipboard->content = text;
        return runTask(notifier().importFromClipboard());
    }
    // Takes the three secrets out of the full record. The objects around them stay, even if they
    // are empty then.
    Json anonymousJson() {
        Json json = record().toJson();
        json.erase("lan-sharing-password");
        json["extra-security"]["warp"].erase("license-key");
        json["unblocker"]["warp"].erase("license-key");
        return json;
    }
    // Log lines start with the letter of their level, here D for debug.
    QStringList debugLines() const { return logs->lines().filter(QRegularExpression(QStringLiteral("^D "))); }

    ProviderSubscription<AsyncValue<bool>> listening;
};

// ---------------------------------------------------------------- export

TEST_F(ConfigOptionNotifierTest, FullExportHoldsEveryMemberAndAnonymousLacksExactlyTheSecrets) {
    open();
    storeSecrets();
    start();
    // The argument tells whether to leave out the secrets; without one the export is anonymous.
    ASSERT_TRUE(runTask(notifier().exportJsonClipboard(false)));
    const QString fullText = *clipboard->content;
    // The opening lines pin the indentation of two spaces and the first member.
    EXPECT_TRUE(fullText.startsWith(QStringLiteral("{\n  \"region\": \"other\",")));
    const Json full = Json::parse(fullText.toStdString());
    // ordered_json compares objects as sequences, so the order of the members counts here too.
    EXPECT_EQ(full, record().toJson());
    EXPECT_EQ(full["lan-sharing-password"], password.toStdString());

    ASSERT_TRUE(runTask(notifier().exportJsonClipboard()));
    const Json anonymous = Json::parse(clipboard->content->toStdString());
    EXPECT_EQ(anonymous, anonymousJson());
    // Counts the top-level members. A new top-level option changes this number, a nested one does
    // not.
    EXPECT_EQ(anonymous.size(), 36u);
    // The licence key was the sole member here; the object remains, empty.
    EXPECT_EQ(anonymous["extra-security"]["warp"], Json::object());
    EXPECT_FALSE(clipboard->content->contains(password));
    EXPECT_FALSE(clipboard->content->contains(licenseKey));
    EXPECT_EQ(toasts->shown, QStringList(2, QStringLiteral("success: Added to clipboard successfully")));
    EXPECT_FALSE(logs->everything().contains(password));
    EXPECT_FALSE(logs->everything().contains(licenseKey));
    // The observer records provider changes as text, a second way by which a secret could leak.
    EXPECT_FALSE(observer.lines.join(u'\n').contains(password));
    EXPECT_FALSE(observer.lines.join(u'\n').contains(licenseKey));
}

TEST_F(ConfigOptionNotifierTest, FullExportOfAnEmptyStoreIsTheDefaultRecordKeyForKey) {
    open();
    start();
    ASSERT_TRUE(runTask(notifier().exportJsonClipboard(false)));
    // Compares text, not parsed values, so order and indentation have to match. Parsing and
    // dumping the constant first gives both sides the same layout.
    EXPECT_EQ(*clipboard->content, QString::fromStdString(Json::parse(test::defaultRecordJson).dump(2)));
}

TEST_F(ConfigOptionNotifierTest, FileExportWritesTheTextForTheUserAlone) {
    open();
    start();
    // Neither folder is created by the test, so the export has to make both.
    dialogs->savePath = directory.filePath(QStringLiteral("new/folder/options.json"));
    ASSERT_TRUE(runTask(notifier().exportJsonFile()));
    EXPECT_EQ(dialogs->shown, QStringList{QStringLiteral("save options.json json")});
    QFile file(*dialogs->savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Called without an argument, so the file is anonymous and lacks the three members even though
    // no secrets were stored.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QString::fromStdString(anonymousJson().dump(2)));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("success: JSON file created successfully")});
}

class ExportPathTest : public ConfigOptionNotifierTest, public testing::WithParamInterface<const char*> {};

// A refused name returns false without a file and without a toast. The check tells upper from
// lower case.
TEST_P(ExportPathTest, OnlyALowerCaseJsonExtensionIsWritten) {
    open();
    start();
    dialogs->savePath = directory.filePath(QString::fromUtf8(GetParam()));
    EXPECT_FALSE(runTask(notifier().exportJsonFile()));
    EXPECT_FALSE(QFileInfo::exists(*dialogs->savePath));
    EXPECT_TRUE(toasts->shown.isEmpty());
}

// The bare ".json" ends correctly but has no name in front, and is refused like the others.
INSTANTIATE_TEST_SUITE_P(Paths, ExportPathTest, testing::Values("options.JSON", "options.txt", "options", ".json"));

// No save path is set, which stands for a dialog closed without a choice.
TEST_F(ConfigOptionNotifierTest, CancelledSaveDialogWritesNothing) {
    open();
    start();
    EXPECT_FALSE(runTask(notifier().exportJsonFile(false)));
    EXPECT_TRUE(toasts->shown.isEmpty());
}

TEST_F(ConfigOptionNotifierTest, UnwritableFileShowsTheFailureToast) {
    open();
    start();
    dialogs->savePath = directory.filePath(QStringLiteral("taken.json"));
    // A folder under the chosen name cannot be opened for writing, so the export gets past the
    // name check and fails at the write.
    ASSERT_TRUE(QDir().mkpath(*dialogs->savePath));
    EXPECT_FALSE(runTask(notifier().exportJsonFile()));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("error: Failed to create file")});
    EXPECT_TRUE(
        logs->lines().contains(QStringLiteral("W ConfigOptionNotifier: error exporting config options to json file")));
}

TEST_F(ConfigOptionNotifierTest, ClipboardFailuresShowTheirToasts) {
    open();
    start();
    clipboard->writeError = std::make_exception_ptr(ClipboardPlatformError("too large"));
    EXPECT_FALSE(runTask(notifier().exportJsonClipboard()));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("info 5000ms: Content too large. Use export file instead")});
    // Text that is too large for the clipboard is reported to the user but not logged, unlike the
    // general failure below.
    EXPECT_TRUE(logs->lines().filter(QStringLiteral("ConfigOptionNotifier")).isEmpty());

    // Emptied so that the next comparison sees the toast of the second export alone.
    toasts->shown.clear();
    clipboard->writeError = std::make_exception_ptr(std::runtime_error("no clipboard"));
    EXPECT_FALSE(runTask(notifier().exportJsonClipboard()));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("error: Failed to copy to clipboard")});
    EXPECT_TRUE(
        logs->lines().contains(QStringLiteral("W ConfigOptionNotifier: error exporting config options to clipboard")));
}

TEST_F(ConfigOptionNotifierTest, OperationStartedBeforeTheCatalogueFailsAtOnce) {
    // The translations take a second to arrive, so the export starts while there are none. It has
    // to throw at once and leave the clipboard untouched, not wait and write later.
    open({}, {translationsProvider.overrideWith([](Ref&) -> QCoro::Task<std::shared_ptr<const Translations>> {
             co_await sleepFor(1s);
             co_return std::make_shared<const Translations>();
         })});
    start();
    EXPECT_ANY_THROW(runTask(notifier().exportJsonClipboard()));
    EXPECT_FALSE(clipboard->content.has_value());
}

// ---------------------------------------------------------------- import

TEST_F(ConfigOptionNotifierTest, ImportWritesOnlyValidValuesAndLogsTheRest) {
    open();
    storeSecrets();
    update(ConfigOptions::unblockerWarpPort, qint64(2408));
    start();
    // Mixes good values with the different ways to be refused: a wrong type, a value out of range,
    // an unknown name, null, and members that are exported but not read back.
    const QString text = QStringLiteral(R"({
        "mtu": "big", "mixed-port": 2000, "service-mode": "vpn", "url-test-interval": 120,
        "enable-tun": false, "set-system-proxy": true, "enable-clash-api": false, "chain-status": "unblocker",
        "tls-tricks": {"fragment-size": "5-9", "fragment-packets": "1-3"},
        "unblocker": {"mode": "warp", "warp": {"clean-port": 0, "noise": ""}, "psiphon": {"region": "GB"}},
        "extra-security": {"warp": {"license-key": 7}, "profile": {"id": null}},
        "lan-sharing-password": ["hidden"], "log-level": "debug", "region": "cn"
    })");
    // Refused values do not make the import fail; the rest is written and the result is still a
    // success.
    EXPECT_TRUE(importFromClipboard(text));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("success: Imported successfully")});

    const SingboxConfigOption options = record();
    // "big" is no number, so the option stays at 9000.
    EXPECT_EQ(options.mtu, 9000);
    EXPECT_EQ(options.mixedPort, 2000);
    // The record derives both switches from the service mode: "vpn" turns tun on and the system
    // proxy off, and the members saying the opposite have no effect.
    EXPECT_TRUE(options.enableTun);
    EXPECT_FALSE(options.setSystemProxy);
    // The number in the JSON is in seconds, so 120 gives two minutes.
    EXPECT_EQ(options.urlTestInterval, 2min);
    EXPECT_EQ(options.tlsTricks.fragmentSize, (OptionalRange{5, 9}));
    EXPECT_EQ(container->read(ConfigOptions::fragmentPackets), QStringLiteral("1-3"));
    // Port 0 is refused and the value stored before the import stays, not the default.
    EXPECT_EQ(options.unblocker.warp.cleanPort, 2408);
    // An empty text is a valid range without bounds, not an error.
    EXPECT_EQ(options.unblocker.warp.noise, OptionalRange{});
    EXPECT_EQ(options.unblocker.psiphon.region, PsiphonRegion::auto_);
    EXPECT_EQ(options.logLevel, LogLevel::debug);
    EXPECT_EQ(options.region, QStringLiteral("cn"));
    // Members without a path are exported only.
    EXPECT_TRUE(options.enableClashApi);
    EXPECT_EQ(options.chainStatus, ChainStatus::off);
    EXPECT_EQ(options.unblocker.mode, ChainMode::psiphon);
    EXPECT_EQ(options.lanSharingPassword, password);
    EXPECT_EQ(options.extraSecurity.warp.licenseKey, licenseKey);

    const QStringList failures = debugLines().filter(QStringLiteral("error updating ["));
    // Stops the test on another count, because the lines below index into the list. The null
    // profile id is not among the four, as null is skipped silently.
    ASSERT_EQ(failures.size(), 4) << failures.join(u'\n').toStdString();
    EXPECT_EQ(failures[0],
              QStringLiteral("D ConfigOptionNotifier: error updating [mtu]: type 'String' is not a subtype "
                             "of type 'int'"));
    // The password came after the warp and psiphon values in the text but is reported before them,
    // so the order of failures does not follow the text.
    EXPECT_EQ(failures[1], QStringLiteral("D ConfigOptionNotifier: error updating [lan-sharing-password]: type "
                                          "'List<dynamic>' is not a subtype of type 'String'"));
    EXPECT_TRUE(failures[2].startsWith(
        QStringLiteral("D ConfigOptionNotifier: error updating [extra-security.warp.license-key]: type 'int'")));
    EXPECT_TRUE(
        failures[3].startsWith(QStringLiteral("D ConfigOptionNotifier: error updating [unblocker.psiphon.region]")));
    // The messages name the type of a refused value but not the value, which may be a secret
    // entered in the wrong form.
    EXPECT_FALSE(logs->everything().contains(QStringLiteral("hidden")));
    // Port 0 has the right type and fails the check of the preference itself. It is therefore
    // logged under the preference's name and is not one of the four failures above.
    EXPECT_TRUE(logs->lines().filter(QStringLiteral("invalid value [0] for preference [unblocker-warp-port]")).size() ==
                1);
}

TEST_F(ConfigOptionNotifierTest, ImportedSecretsAreWrittenButNeverLogged) {
    open();
    start();
    EXPECT_TRUE(importFromClipboard(QStringLiteral(R"({"lan-sharing-password": "%1"})").arg(password)));
    EXPECT_EQ(record().lanSharingPassword, password);
    EXPECT_FALSE(logs->everything().contains(password));
    EXPECT_FALSE(observer.lines.join(u'\n').contains(password));
    // The password can be read back through the record, yet its plain text is not in the store
    // file.
    EXPECT_FALSE(storeFileBytes().contains(password.toUtf8()));
}

TEST_F(ConfigOptionNotifierTest, ServiceModeImportsByStoredKeyOnly) {
    open();
    start();
    // "tun" is the name of the enum value, while its stored key is "vpn". The name is refused and
    // the default stays, though the import as a whole succeeds.
    EXPECT_TRUE(importFromClipboard(QStringLiteral(R"({"service-mode": "tun"})")));
    EXPECT_EQ(container->read(ConfigOptions::serviceMode), ServiceMode::systemProxy);
    EXPECT_EQ(debugLines().filter(QStringLiteral("error updating [service-mode]")).size(), 1);
    EXPECT_TRUE(importFromClipboard(QStringLiteral(R"({"service-mode": "proxy"})")));
    EXPECT_EQ(container->read(ConfigOptions::serviceMode), ServiceMode::proxy);
}

TEST_F(ConfigOptionNotifierTest, AnonymousExportImportsBackLeavingSecretsAsTheyWere) {
    open();
    storeSecrets();
    start();
    ASSERT_TRUE(runTask(notifier().exportJsonClipboard()));
    const QString exported = *clipboard->content;
    // Changed after the export, so the import has something to put back.
    update(ConfigOptions::mtu, qint64(1280));
    update(ConfigOptions::lanSharingPassword, QStringLiteral("changed"));
    EXPECT_TRUE(importFromClipboard(exported));
    EXPECT_EQ(record().mtu, 9000);
    // A member missing from the text leaves its option alone, so importing an anonymous export
    // does not clear or restore secrets.
    EXPECT_EQ(record().lanSharingPassword, QStringLiteral("changed"));
    EXPECT_EQ(record().extraSecurity.warp.licenseKey, licenseKey);
}

// One clipboard text with the expected return value and the single toast it leads to.
struct ImportCase {
    const char* name;
    const char* text;
    bool imported;
    const char* toast;
};

// GoogleTest finds this overload by the type's namespace and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const ImportCase& c, std::ostream* out) {
    *out << c.name;
}

class ImportTextTest : public ConfigOptionNotifierTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTextTest, ReportsTheOutcome) {
    open();
    // A stored value that differs from both the default and the 1400 in the texts, so a reset and
    // a wrong import would both be seen.
    update(ConfigOptions::mtu, qint64(1280));
    start();
    EXPECT_EQ(importFromClipboard(QString::fromUtf8(GetParam().text)), GetParam().imported);
    EXPECT_EQ(toasts->shown, QStringList{QString::fromUtf8(GetParam().toast)});
    EXPECT_EQ(record().mtu, 1280);
}

// Text that parses but holds no usable option counts as imported and changes nothing. Just text
// that is not JSON fails, the empty text included.
INSTANTIATE_TEST_SUITE_P(
    Texts, ImportTextTest,
    testing::Values(ImportCase{"array", R"([{"mtu": 1400}])", true, "success: Imported successfully"},
                    ImportCase{"number", "42", true, "success: Imported successfully"},
                    ImportCase{"nullMember", R"({"mtu": null})", true, "success: Imported successfully"},
                    ImportCase{"malformed", R"({"mtu": 1400, "lan-sharing-password": "abc)", false,
                               "error: Failed to import"},
                    ImportCase{"empty", "", false, "error: Failed to import"}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigOptionNotifierTest, MalformedImportLogsNoPartOfItsText) {
    open();
    start();
    // The string is left open, so the error lies right at the password. Parsers such as nlohmann's
    // quote the text read last in their message, which must not get into the log.
    EXPECT_FALSE(importFromClipboard(QStringLiteral(R"({"lan-sharing-password": "%1)").arg(password)));
    EXPECT_TRUE(logs->lines().contains(
        QStringLiteral("W ConfigOptionNotifier: error importing config options from clipboard")));
    EXPECT_FALSE(logs->everything().contains(password));
}

TEST_F(ConfigOptionNotifierTest, HostileImportFailsWithItsReasonAndNoPartOfItsText) {
    open();
    start();
    // The brackets are balanced, so the text is sound JSON apart from its depth of 10,000 arrays
    // against the limit of 100.
    const QString deep =
        QStringLiteral(R"({"mtu": 1400, "x": )") + QString(10'000, u'[') + QString(10'000, u']') + u'}';
    // 1e999 is well-formed but too large for a double, so it fails as a number and not as syntax.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral(R"({"lan-sharing-password": "%1", "mtu": 1e999})").arg(password),
         QStringLiteral("invalid JSON with a number out of range")},
        {deep, QStringLiteral("invalid JSON nested deeper than 100 levels")},
    };
    for (const auto& [text, reason] : cases) {
        // Cleared for each case, so the reason found belongs to this text and not to the one
        // before.
        logs->clear();
        EXPECT_FALSE(importFromClipboard(text));
        EXPECT_TRUE(logs->everything().contains(reason)) << reason.toStdString();
        EXPECT_FALSE(logs->everything().contains(password));
        EXPECT_FALSE(logs->everything().contains(QStringLiteral("1e999")));
    }
    // The second text has a valid mtu of 1400 ahead of the deep part. It must not be written,
    // because nothing is applied until the whole text has been accepted.
    EXPECT_EQ(record().mtu, 9000);
}

TEST_F(ConfigOptionNotifierTest, EmptyClipboardImportsNothingSilently) {
    open();
    start();
    // The clipboard has no content at all, which is silent; a clipboard holding an empty text
    // shows the failure toast.
    EXPECT_FALSE(runTask(notifier().importFromClipboard()));
    EXPECT_TRUE(toasts->shown.isEmpty());
}

TEST_F(ConfigOptionNotifierTest, FileImportReadsAJsonFile) {
    open();
    start();
    dialogs->openPath = writeFile(QStringLiteral("in.json"), R"({"mtu": 1400, "strict-route": false})");
    EXPECT_TRUE(runTask(notifier().importFromJsonFile()));
    EXPECT_EQ(dialogs->shown, QStringList{QStringLiteral("open json")});
    EXPECT_EQ(record().mtu, 1400);
    EXPECT_FALSE(record().strictRoute);
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("success: Imported successfully")});
}

TEST_F(ConfigOptionNotifierTest, FileImportWithoutAFileOrWithBadBytes) {
    open();
    start();
    // Without a chosen path the dialog counts as cancelled. A path that does not exist ends just
    // as silently.
    EXPECT_FALSE(runTask(notifier().importFromJsonFile()));
    dialogs->openPath = directory.filePath(QStringLiteral("missing.json"));
    EXPECT_FALSE(runTask(notifier().importFromJsonFile()));
    EXPECT_TRUE(toasts->shown.isEmpty());

    // The single byte ff is not valid UTF-8, so the file is refused even though its structure is
    // that of JSON.
    dialogs->openPath = writeFile(QStringLiteral("bad.json"), QByteArray("{\"mtu\": \"\xff\"}"));
    EXPECT_FALSE(runTask(notifier().importFromJsonFile()));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("error: Failed to import")});
    EXPECT_TRUE(logs->lines().contains(
        QStringLiteral("W ConfigOptionNotifier: error importing config options from json file")));
}

// ---------------------------------------------------------------- reset

TEST_F(ConfigOptionNotifierTest, ResetRestoresEveryEntryWithAPathAndKeepsTheOthers) {
    open();
    storeSecrets();
    update(ConfigOptions::mtu, qint64(1280));
    update(ConfigOptions::serviceMode, ServiceMode::tun);
    update(ConfigOptions::fragmentPackets, QStringLiteral("1-2"));
    update(ConfigOptions::unblockerProfileId, std::optional<QString>(QStringLiteral("5d2f")));
    // This option and the two after it have no import path, so the reset has to leave them as set
    // here.
    update(ConfigOptions::enableClashApi, false);
    update(ConfigOptions::chainStatus, ChainStatus::unblocker);
    update(ConfigOptions::unblockerMode, ChainMode::warp);
    start();
    // The count before the reset, to compare with later; start itself may already have left such
    // lines.
    const int buildsBefore =
        observer.lines.filter(QStringLiteral("didUpdateProvider : configOptionNotifierProvider")).size();
    runTask(notifier().resetOption());
    const SingboxConfigOption options = record();
    EXPECT_EQ(options.mtu, 9000);
    // Derived from the service mode, which the reset took back from tun.
    EXPECT_FALSE(options.enableTun);
    // Unlike an anonymous import, the reset clears the secrets too.
    EXPECT_TRUE(options.lanSharingPassword.isEmpty());
    EXPECT_TRUE(options.unblocker.warp.licenseKey.isEmpty());
    EXPECT_EQ(options.unblocker.profile.id, std::nullopt);
    EXPECT_EQ(container->read(ConfigOptions::fragmentPackets), QStringLiteral("tlshello"));
    EXPECT_FALSE(options.enableClashApi);
    EXPECT_EQ(options.chainStatus, ChainStatus::unblocker);
    EXPECT_EQ(options.unblocker.mode, ChainMode::warp);
    // Resetting has to update the notifier's own provider, so that those listening to it learn of
    // the reset.
    EXPECT_GT(observer.lines.filter(QStringLiteral("didUpdateProvider : configOptionNotifierProvider")).size(),
              buildsBefore);
    EXPECT_TRUE(toasts->shown.isEmpty());
}

// ---------------------------------------------------------------- re-apply

TEST_F(ConfigOptionNotifierTest, ChangesWhileDisconnectedAndTheFirstRecordDoNothing) {
    open();
    start();
    update(ConfigOptions::mtu, qint64(1400));
    // Connecting after the change is no change itself: the record present at that moment is the
    // starting point and triggers nothing.
    setRunning(true);
    EXPECT_TRUE(connection->calls.isEmpty());
}

TEST_F(ConfigOptionNotifierTest, ConnectedChangeReconnectsOnce) {
    open();
    // Stands for the record the core is running with. It is taken before the change, since the
    // notifier compares the new record with it to choose between nothing, a reconnect and a
    // toggle.
    connection->lastApplied = record();
    start();
    setRunning(true);
    update(ConfigOptions::mtu, qint64(1400));
    EXPECT_EQ(connection->calls, QStringList{QStringLiteral("reconnect")});
}

TEST_F(ConfigOptionNotifierTest, AFailedReconnectAfterAChangeWritesItsErrorLine) {
    open();
    connection->lastApplied = record();
    // The failure comes out of a reconnect that the notifier started itself, with no caller to
    // receive it, so the log is where it has to appear.
    connection->reconnectError = std::make_exception_ptr(std::runtime_error("the core refused the profile"));
    start();
    setRunning(true);
    update(ConfigOptions::mtu, qint64(1400));
    EXPECT_EQ(connection->calls, QStringList{QStringLiteral("reconnect")});
    EXPECT_TRUE(
        logs->lines().contains(QStringLiteral("E ConfigOptionNotifier: error reconnecting for the changed options")));
    EXPECT_TRUE(logs->everything().contains(QStringLiteral("the core refused the profile")));
}

TEST_F(ConfigOptionNotifierTest, TunSwitchTogglesTheConnectionTwice) {
    open();
    connection->lastApplied = record();
    start();
    setRunning(true);
    // Switching tun is not done with a reconnect: the connection is toggled twice, off and on
    // again.
    update(ConfigOptions::serviceMode, ServiceMode::tun);
    EXPECT_EQ(connection->calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("toggle")}));
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("D ConfigOptionNotifier: tun option changed, reconnecting")));
    const AsyncValue<bool> state = container->read(configOptionNotifierProvider);
    ASSERT_TRUE(state.isData());
    // After both toggles the notifier has settled on false, not on an error or a loading state.
    EXPECT_FALSE(state.requireValue());
}

// With no applied record there is nothing to compare the change with, so even a plain mtu change
// takes the way of the two toggles.
TEST_F(ConfigOptionNotifierTest, WithoutALastAppliedRecordTheConnectionIsToggled) {
    open();
    start();
    setRunning(true);
    update(ConfigOptions::mtu, qint64(1400));
    EXPECT_EQ(connection->calls, (QStringList{QStringLiteral("toggle"), QStringLiteral("toggle")}));
}

TEST_F(ConfigOptionNotifierTest, ChangeBackToTheAppliedRecordDoesNothing) {
    open();
    // The core runs with an mtu of 9000 while the store moves to 1400 before the notifier starts.
    // Going back to 9000 is a change of the option, but the result equals what is applied, so
    // nothing happens.
    connection->lastApplied = record();
    update(ConfigOptions::mtu, qint64(1400));
    start();
    setRunning(true);
    update(ConfigOptions::mtu, qint64(9000));
    EXPECT_TRUE(connection->calls.isEmpty());
}

struct SpacingCase {
    // Time between the two changes, in milliseconds.
    int gapMs;
    // Reconnects right after the second change; the second change is taken up in any case.
    int reconnectsAtOnce;
};

void PrintTo(const SpacingCase& c, std::ostream* out) {
    *out << c.gapMs << "ms";
}

class ReapplySpacingTest : public ConfigOptionNotifierTest, public testing::WithParamInterface<SpacingCase> {};

// A change at most 100 ms after the last one taken up waits until the guard is over; the core then gets the newest
// record. No two reconnects come closer together than the guard.
TEST_P(ReapplySpacingTest, ASecondChangeInsideTheGuardActsWhenTheGuardEnds) {
    open();
    connection->lastApplied = record();
    start();
    setRunning(true);
    // The first change is acted on at once and starts the guard.
    update(ConfigOptions::mtu, qint64(1400));
    time->advance(Millis(GetParam().gapMs));
    update(ConfigOptions::mtu, qint64(1500));
    // A second change inside the guard leaves the count at one, while after 101 ms it acts at once
    // and makes it two.
    EXPECT_EQ(connection->calls.size(), GetParam().reconnectsAtOnce);
    // Moves the clock to exactly 100 ms after the first change, for example by 40 after a gap of
    // 60. A gap of 100 or more adds nothing.
    time->advance(Millis(100 - std::min(GetParam().gapMs, 100)));
    EXPECT_EQ(connection->calls.size(), GetParam().reconnectsAtOnce) << "not before the guard ends";
    // Now the guard is over in every case: the change that waited has been applied, and the one
    // that had already acted is not applied twice.
    time->advance(1s);
    ASSERT_EQ(connection->calls, (QStringList{QStringLiteral("reconnect"), QStringLiteral("reconnect")}));
    EXPECT_EQ(connection->reconnectedWith.back().mtu, 1500);
}

// 100 and 101 sit on either side of the border: a change at exactly 100 ms still waits.
INSTANTIATE_TEST_SUITE_P(Gaps, ReapplySpacingTest,
                         testing::Values(SpacingCase{0, 1}, SpacingCase{60, 1}, SpacingCase{100, 1},
                                         SpacingCase{101, 2}));

TEST_F(ConfigOptionNotifierTest, ManyChangesInsideTheGuardEndInOneReconnectWithTheNewest) {
    open();
    connection->lastApplied = record();
    start();
    setRunning(true);
    // The changes fall at 0, 20, 40 and 60 ms, so three of them lie inside the guard started by
    // the first. The values between are skipped, and only 1430 is sent when the guard ends.
    for (const qint64 mtu : {1400, 1410, 1420, 1430}) {
        update(ConfigOptions::mtu, mtu);
        time->advance(20ms);
    }
    time->advance(1s);
    ASSERT_EQ(connection->reconnectedWith.size(), 2u);
    EXPECT_EQ(connection->reconnectedWith[0].mtu, 1400);
    EXPECT_EQ(connection->reconnectedWith[1].mtu, 1430);
}

// The reconnect restarts the core, which takes the connection down and up again: a change meanwhile waits for it.
TEST_F(ConfigOptionNotifierTest, AChangeWhileAReconnectRunsIsAppliedOnceTheConnectionIsBack) {
    open();
    connection->lastApplied = record();
    start();
    setRunning(true);
    // Holds the reconnect open until the test completes it, so that the next change meets one
    // still running.
    connection->holdReconnect = std::make_shared<Completion<void>>();
    update(ConfigOptions::mtu, qint64(1400));
    // The connection goes down as part of the reconnect. This must not count as its end, which
    // would drop a waiting change.
    setRunning(false);
    // Goes well past the guard, so from here on it is the unfinished reconnect that holds back the
    // change.
    time->advance(1s);
    update(ConfigOptions::mtu, qint64(1500));
    time->advance(1s);
    EXPECT_EQ(connection->calls.size(), 1);

    // The pointer is taken out before completing, so the second reconnect finds no hold and can
    // finish by itself.
    std::exchange(connection->holdReconnect, nullptr)->complete();
    time->advance(1s);
    EXPECT_EQ(connection->calls.size(), 1) << "not while the connection is down";
    setRunning(true);
    time->runDue();
    ASSERT_EQ(connection->calls.size(), 2);
    EXPECT_EQ(connection->reconnectedWith.back().mtu, 1500);
}

// The counterpart to the test above: here the first reconnect is done when the connection goes
// down, so this is a real end and the waiting 1500 is dropped. Connecting again must not bring it
// back.
TEST_F(ConfigOptionNotifierTest, AWaitingChangeIsDroppedWhenTheConnectionEnds) {
    open();
    connection->lastApplied = record();
    start();
    setRunning(true);
    update(ConfigOptions::mtu, qint64(1400));
    time->advance(50ms);
    // Comes 50 ms after the first change and therefore waits for the guard.
    update(ConfigOptions::mtu, qint64(1500));
    setRunning(false);
    time->advance(1s);
    setRunning(true);
    time->advance(1s);
    EXPECT_EQ(connection->calls, QStringList{QStringLiteral("reconnect")});
}

TEST_F(ConfigOptionNotifierTest, RunningChangeCapturesTheAppliedRecordAfresh) {
    open();
    start();
    setRunning(true);
    // The first run had no applied record. The second run gets one before it starts, and the
    // notifier has to take it up at that point.
    setRunning(false);
    connection->lastApplied = record();
    setRunning(true);
    time->advance(1s);
    update(ConfigOptions::mtu, qint64(1400));
    // A single reconnect shows that the new record was used. Had the notifier kept the missing one
    // from the first run, there would be two toggles.
    EXPECT_EQ(connection->calls, QStringList{QStringLiteral("reconnect")});
}

} // namespace
} // namespace zelno
