/*
 * Runs the per-app proxy notifier against a database file, with fakes that record the clipboard,
 * file dialogs, toasts, questions and app queries, and checks what is stored, shown and logged. An
 * import reads the backup, checks its bounds and shape, asks one question and then writes, so a
 * refused or declined backup leaves the rows as they were. An export reads the lists first, then
 * writes text to the clipboard or a JSON string to a file. The state of a list joins its stored
 * rows with the installed apps. The PerAppProxyBackupTest cases need no fixture.
 */
#include "core/db/db_provider.h"
#include "core/db/db_session.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "fakes/fake_dialog_host.h"
#include "features/common/data/dialog_host.h"
#include "features/per_app_proxy/data/app_proxy_data_providers.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "features/per_app_proxy/notifier/app_proxy_loading.h"
#include "features/per_app_proxy/notifier/per_app_proxy.h"
#include "features/settings/data/config_options.h"
#include "settings_test_support.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace zelno {
namespace {

using test::runTask;

// Gives each entry of names as both package and display name and ignores the system flag. asked
// goes up before the failure check, so it counts failed calls too; tests read it to tell how often
// the state was built. The exception is thrown inside a coroutine, so it reaches whoever awaits
// the task and not the caller of getApps. names starts empty: no app is installed until a test
// says so.
class FakeInstalledApps final : public InstalledAppsSource {
public:
    QCoro::Task<std::vector<AppPackageInfo>> getApps(bool) override {
        ++asked;
        if (failing)
            throw std::runtime_error("no applications folder");
        std::vector<AppPackageInfo> apps;
        for (const QString& name : names)
            apps.push_back({.packageName = name, .name = name});
        co_return apps;
    }
    QStringList names;
    bool failing = false;
    int asked = 0;
};

class PerAppProxyTest : public test::SettingsFixture {
protected:
    // The dialog host comes last because rootNavKeyProvider is read from the opened container. It
    // is attached before a test body runs, so the question of an import reaches the recording
    // host.
    void SetUp() override {
        SettingsFixture::SetUp();
        open({}, {dbProvider.overrideWithValue(db), installedAppsSourceProvider.overrideWithValue(apps)});
        container->read(rootNavKeyProvider)->attach(dialogHost);
    }
    // The mode is part of the provider's key, so each list has a notifier of its own; std::nullopt
    // asks for the one of the off mode, which has no list.
    PerAppProxy& notifier(std::optional<AppProxyMode> mode = AppProxyMode::include) {
        return container->notifier(perAppProxyProvider(mode));
    }
    AppProxyDao& dao() { return *container->read(appProxyDataSourceProvider); }
    // The user's choices in both lists: include a, c chosen, b taken out of an automatic choice; exclude d chosen.
    void storeChoices() {
        // The automatic choice comes first, so that b carries bit 4 before its two updates, which
        // leave it at 6: automatic and taken out. a, c and d are updated once from no row and get
        // 1, and auto keeps 4. updatePkg goes on from the stored flags, so a second call over the
        // same rows would give something else; tests that repeat it clear the rows or confirm an
        // import in between.
        runTask(dao().applyAutoSelection({QStringLiteral("b"), QStringLiteral("auto")}, AppProxyMode::include));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("b")));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("b")));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("c")));
        runTask(dao().updatePkg(AppProxyMode::exclude, QStringLiteral("d")));
    }
    // Exports through the notifier, which replaces the clipboard and adds a success toast. The
    // loops that check toasts do so before calling this and set the clipboard anew for each case.
    // The reset makes a failed export come back as an empty text and not as the result of an
    // earlier call.
    QString backupText() {
        clipboard->content.reset();
        EXPECT_TRUE(runTask(notifier().exportClipboard()));
        return clipboard->content.value_or(QString());
    }
    // The file is closed as the function returns, so the bytes are written out before a caller
    // uses the path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Every stored row, as "<list> <name> <flags>", in order.
    QStringList storedRows() {
        // Reads the table itself, past the notifier and its filter for installed apps. The mode is
        // stored as text, so DESC puts include before exclude. A row reads like "include b 6",
        // where the flags add up 1 for chosen, 2 for taken out and 4 for automatic.
        auto query = [](DbSession& session) {
            QStringList rows;
            for (const SqlRow& row : session.customSelect(SqlExpr::raw(QStringLiteral(
                     "SELECT mode, pkg_name, flags FROM app_proxy_entries ORDER BY mode DESC, pkg_name"))))
                rows << *row.values()[0].text() + u' ' + *row.values()[1].text() + u' ' +
                            QString::number(*row.values()[2].integer());
            return rows;
        };
        return runTask(db->run(std::move(query)));
    }
    // Gives an empty selection while the state is loading or failed, so the test records a failure
    // and goes on instead of asking for a value that is not there.
    PerAppSelection selection(std::optional<AppProxyMode> mode) {
        const auto value = container->read(perAppProxyProvider(mode));
        EXPECT_TRUE(value.isData());
        return value.isData() ? value.requireValue() : PerAppSelection();
    }

    // The questions asked so far, each as "confirmation: <title> | <message>".
    QStringList questions() const {
        QStringList asked;
        for (const DialogRequest& request : dialogHost->dialogs)
            asked << test::describeRequest(request);
        return asked;
    }

    // These fields exist before SetUp hands them to the container. The test shares them with it,
    // and so can change the apps or queue an answer after the container is open.
    std::shared_ptr<Db> db = std::make_shared<Db>(Db::filePathIn(directory.path()));
    std::shared_ptr<FakeInstalledApps> apps = std::make_shared<FakeInstalledApps>();
    // Dismisses every question unless a test queues an answer.
    std::shared_ptr<test::FakeDialogHost> dialogHost = std::make_shared<test::FakeDialogHost>();
};

const QString kImportQuestion = QStringLiteral("confirmation: Confirm import | This will replace all your current "
                                               "per-app proxy selections. Are you sure you want to continue?");

// The backup of storeChoices: a and c with flags 1 are selected, b with 6 is deselected, and auto
// with 4 is left out because the automatic bit alone is no choice of the user's. The text is
// compared whole, so indentation, the order of keys and the empty list on one line all count.
const char* const kExpectedBackup = R"({
  "include": {
    "selected": [
      "a",
      "c"
    ],
    "deselected": [
      "b"
    ]
  },
  "exclude": {
    "selected": [
      "d"
    ],
    "deselected": []
  }
})";

TEST_F(PerAppProxyTest, BackupsHoldTheUsersChoicesByteForByte) {
    storeChoices();
    EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));

    // Nothing here creates exports or new, so the export has to make the folders on its way to the
    // file.
    dialogs->savePath = directory.filePath(QStringLiteral("exports/new/per-app proxy.json"));
    ASSERT_TRUE(runTask(notifier().exportFile()));
    EXPECT_EQ(dialogs->shown, QStringList{QStringLiteral("save per-app proxy.json json")});
    QFile file(*dialogs->savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file does not hold the object itself but one JSON string with the whole text in it:
    // inner quotes and line breaks are escaped, and a quote stands at either end. importFile
    // expects this form too.
    EXPECT_EQ(file.readAll(),
              QByteArray(R"("{\n  \"include\": {\n    \"selected\": [\n      \"a\",\n      \"c\"\n    ],\n)"
                         R"(    \"deselected\": [\n      \"b\"\n    ]\n  },\n  \"exclude\": {\n)"
                         R"(    \"selected\": [\n      \"d\"\n    ],\n    \"deselected\": []\n  }\n}")"));
    // Masked down to the read bits of group and others, the permissions must come out empty.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(toasts->shown, (QStringList{QStringLiteral("success: Added to clipboard successfully"),
                                          QStringLiteral("success: JSON file created successfully")}));

    // Taken back in, the file restores the choices and keeps the automatic bit of "auto" and "b".
    runTask(dao().clearAll(AppProxyMode::include));
    runTask(dao().clearAll(AppProxyMode::exclude));
    // An import sets the user's bits and leaves the automatic one alone. With the rows cleared,
    // the automatic choices must be stored again first, so that b goes from 4 to 6 and auto stays
    // at 4. Without this step b would come back as 2.
    runTask(dao().applyAutoSelection({QStringLiteral("b"), QStringLiteral("auto")}, AppProxyMode::include));
    dialogs->openPath = dialogs->savePath;
    dialogHost->answers.push_back(DialogAnswer::accepted());
    ASSERT_TRUE(runTask(notifier().importFile()));
    EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    QStringList automatic = runTask(dao().getPkgsByFlag(PkgFlag::autoSelection, AppProxyMode::include));
    // Sorted here so that the comparison does not rest on the order of the query.
    automatic.sort();
    EXPECT_EQ(automatic, (QStringList{QStringLiteral("auto"), QStringLiteral("b")}));
}

TEST_F(PerAppProxyTest, ExportFileWritesOnlyToAJsonName) {
    // The suffix is matched by case and needs a name in front of it, so all three are refused
    // without a file or a toast. The reset further down is a dialog closed without a choice, which
    // ends in the same silence.
    for (const char* name : {"selection.JSON", "selection.txt", ".json"}) {
        dialogs->savePath = directory.filePath(QString::fromUtf8(name));
        EXPECT_FALSE(runTask(notifier().exportFile()));
        EXPECT_FALSE(QFile::exists(*dialogs->savePath));
    }
    dialogs->savePath.reset();
    EXPECT_FALSE(runTask(notifier().exportFile()));
    EXPECT_TRUE(toasts->shown.isEmpty());
}

// std::nullopt is a clipboard without text and gets the general failure toast; the others are
// texts that are no backup. One faulty place spoils the whole: in the list with "x" and 1 the good
// name is not taken, and a valid include is dropped when a list under exclude is a string.
const std::optional<QString> kMalformedClipboards[] = {
    std::nullopt,
    QStringLiteral(""),
    QStringLiteral("not json"),
    QStringLiteral("[]"),
    QStringLiteral("\"{}\""),
    QStringLiteral(R"({"include": []})"),
    QStringLiteral(R"({"include": {"selected": ["x", 1]}})"),
    QStringLiteral(R"({"include": {"selected": ["x"]}, "exclude": {"deselected": "y"}})"),
    // Objects that name neither part, which would read as the empty backup and clear every selection.
    QStringLiteral("{}"),
    QStringLiteral(R"({"x": 1})"),
    QStringLiteral(R"({"include": null})"),
    QStringLiteral(R"({"include": null, "exclude": null})"),
};

// A backup whose include list selects `count` apps, each named `prefix` and its number, and `more` after them.
QString backupSelecting(qsizetype count, const QString& prefix = QStringLiteral("org.example.app"),
                        const QString& more = {}) {
    // Names are quoted by hand without escaping, so prefix and more must hold no quote or
    // backslash. The fixed text around them is 85 bytes; each name adds its length, two quotes
    // and, except for the last, a comma. For 60000 default names that is 60000 x 17 + 288890
    // digits + 59999 commas + 85 = 1368974 bytes.
    QStringList names;
    for (qsizetype index = 0; index < count; ++index)
        names << u'"' + prefix + QString::number(index) + more + u'"';
    return QStringLiteral(R"({"include":{"selected":[)") + names.join(u',') +
           QStringLiteral(R"(],"deselected":[]},"exclude":{"selected":[],"deselected":[]}})");
}

TEST(PerAppProxyBackupTest, BackupsPastTheBoundsAreRefusedWithTheBoundTheyPassed) {
    // Two, three and four bytes a character in UTF-8, which the bound counts: fewer UTF-16 units than the bound's
    // bytes.
    const QString wide = backupSelecting(9000, QString(60, QChar(0xe9)), QStringLiteral("\u4e2d\U0001F600"));
    const QString million = backupSelecting(1000000);
    const auto tooLarge = [](const QString& text) {
        return "the backup is " + std::to_string(text.toUtf8().size()) + " bytes, larger than 1048576 bytes";
    };
    // MostNames sits exactly on the bound of 10000 and must pass. OneNameTooMany has short names,
    // about 79000 bytes in all, so the count alone refuses it. A million names break both bounds
    // and the refusal speaks of bytes, so the size is checked before the names are counted.
    const struct {
        const char* name;
        QString text;
        std::optional<std::string> refusal;
    } cases[] = {
        {"MostNames", backupSelecting(PerAppProxyBackup::maxNames), std::nullopt},
        {"OneNameTooMany", backupSelecting(PerAppProxyBackup::maxNames + 1, QStringLiteral("a")),
         "the backup names 10001 apps, more than the 10000 allowed"},
        {"AMillionNames", million, tooLarge(million)},
        {"WideCharacters", wide, tooLarge(wide)},
    };
    // Makes sure the case tests what it should: the text has 628974 UTF-16 units, under the bound,
    // but takes 1204974 bytes in UTF-8, over it. Its 9000 names stay within the other bound, so
    // only a count of bytes can refuse it.
    ASSERT_LT(wide.size(), PerAppProxyBackup::maxBytes);
    for (const auto& [name, text, refusal] : cases) {
        if (!refusal) {
            EXPECT_EQ(PerAppProxyBackup::fromJsonText(text).include.selected.size(), PerAppProxyBackup::maxNames)
                << name;
            continue;
        }
        try {
            PerAppProxyBackup::fromJsonText(text);
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), *refusal) << name;
        }
    }
    // With 15 letters, two quotes and a comma for each of 200000 names, the text is well over
    // three million bytes. toFileBytes writes it without complaint; the bound applies on reading.
    const QByteArray file =
        PerAppProxyBackup{{QStringList(200000, QStringLiteral("org.example.app")), {}}, {}}.toFileBytes();
    EXPECT_THROW(PerAppProxyBackup::fromFileBytes(file), PerAppProxyBackup::TooLarge);
}

// A file is read whenever the backup it holds is within the bound, also when another tool escaped every character of
// its text to ASCII; past the bound, it is refused as the pasted text would be.
TEST(PerAppProxyBackupTest, AFileIsBoundByTheBackupItHolds) {
    // With ensure_ascii set, dump writes each two-byte character here as a six-byte escape, and
    // each inner quote takes two bytes. The line break after the closing quote has to be accepted
    // as well.
    const auto asciiFile = [](const QString& text) {
        return QByteArray::fromStdString(nlohmann::json(text.toStdString()).dump(-1, ' ', true) + "\n");
    };
    // 5,000 names of 101 two-byte characters and up to four digits: just within the bound, each character escaped in
    // six bytes in the file.
    const QString largest = backupSelecting(5000, QString(101, QChar(0xe9)));
    // The text comes to 5000 x 204 + 18890 digits + 4999 commas + 85 = 1043974 bytes, 4602 short
    // of the bound.
    ASSERT_LE(largest.toUtf8().size(), PerAppProxyBackup::maxBytes);
    // The file takes 3073989 bytes, more than twice the bound plus two quotes. A limit on the raw
    // file that allowed for two-byte escapes only would refuse it, so the decoded text has to
    // decide.
    ASSERT_GT(asciiFile(largest).size(), 2 * PerAppProxyBackup::maxBytes + 2);
    EXPECT_EQ(PerAppProxyBackup::fromFileBytes(asciiFile(largest)).include.selected.size(), 5000);

    const QString over = backupSelecting(60000);
    try {
        PerAppProxyBackup::fromFileBytes(asciiFile(over));
        ADD_FAILURE() << "a file holding a backup past the bound was read";
    } catch (const PerAppProxyBackup::TooLarge& error) {
        // bytes() gives the size of the decoded text, 1368974 here, and not that of the file,
        // which is larger because its quotes are escaped.
        EXPECT_EQ(error.bytes(), over.toUtf8().size());
        EXPECT_EQ(error.what(),
                  "the backup is " + std::to_string(over.toUtf8().size()) + " bytes, larger than 1048576 bytes");
    }
}

const QString kNotABackup =
    QStringLiteral("error: Not imported: this is not a per-app proxy backup. Your selections are unchanged.");

TEST_F(PerAppProxyTest, MalformedClipboardImportsChangeNothingAndSayTheyFailed) {
    storeChoices();
    for (const auto& content : kMalformedClipboards) {
        SCOPED_TRACE(content.value_or(QStringLiteral("<no text>")).toStdString());
        // Toasts and log lines are cleared for each case, so those left by the case before cannot
        // satisfy the checks below.
        toasts->shown.clear();
        logs->clear();
        clipboard->content = content;
        EXPECT_FALSE(runTask(notifier().importClipboard()));
        EXPECT_EQ(toasts->shown, QStringList{content ? kNotABackup : QStringLiteral("error: Failed to import")});
        EXPECT_TRUE(logs->lines().contains(QStringLiteral("W PerAppProxy: error importing from clipboard")));
        EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    }
    EXPECT_TRUE(questions().isEmpty()) << "nothing to import asks nothing";
}

TEST_F(PerAppProxyTest, MalformedFileImportsChangeNothingAndSayTheyFailed) {
    storeChoices();
    const QString missing = directory.filePath(QStringLiteral("missing.json"));
    // object.json holds a valid backup as a bare object, but a file must hold it as a JSON string.
    // In latin1.json the byte e9 is followed by a backslash, which is not valid UTF-8. The last
    // three decode to texts that are no backup: a part of the wrong type, and two that name
    // neither part. The missing file alone gets the general toast, since there is nothing to
    // judge.
    const QString paths[] = {
        missing,
        writeFile(QStringLiteral("object.json"), QByteArray(kExpectedBackup)),
        writeFile(QStringLiteral("latin1.json"),
                  QByteArray("\"{\\\"include\\\": {\\\"selected\\\": [\\\"caf\xe9\\\"]}}\"")),
        writeFile(QStringLiteral("shape.json"), QByteArray(R"("{\"exclude\": 5}")")),
        writeFile(QStringLiteral("other.json"), QByteArray(R"("{\"x\": 1}")")),
        writeFile(QStringLiteral("empty.json"), QByteArray(R"("{}")")),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        toasts->shown.clear();
        logs->clear();
        dialogs->openPath = path;
        EXPECT_FALSE(runTask(notifier().importFile()));
        EXPECT_EQ(toasts->shown,
                  QStringList{path != missing ? kNotABackup : QStringLiteral("error: Failed to import")});
        EXPECT_TRUE(
            logs->lines().contains(QStringLiteral("W PerAppProxy: error importing config options from json file")));
        if (path == missing) {
            EXPECT_TRUE(logs->everything().contains(QStringLiteral("File does not exist: path = ") + missing));
        }
        EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    }
    EXPECT_TRUE(questions().isEmpty()) << "nothing to import asks nothing";
}

TEST_F(PerAppProxyTest, ACancelledFileDialogChangesNothingAndSaysNothing) {
    storeChoices();
    const QStringList before = storedRows();
    // No openPath means a dialog closed without a choice. The import returns false there, without
    // the toast and the warning that a file it cannot read would bring.
    dialogs->openPath.reset();
    EXPECT_FALSE(runTask(notifier().importFile()));
    EXPECT_EQ(dialogs->shown, QStringList{QStringLiteral("open json")});
    EXPECT_TRUE(toasts->shown.isEmpty());
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_FALSE(logs->everything().contains(QStringLiteral("error importing")));
    EXPECT_EQ(storedRows(), before);
}

// A part or a list that is missing or null reads as empty, so a backup written by hand with one part and one list is
// taken; types are strict. The automatic bit of every row survives the import.
TEST_F(PerAppProxyTest, BackupsAreReadLenientlyAsToAbsenceAndStrictlyAsToType) {
    // An import replaces bits 1 and 2 in both lists and keeps 4. In NullPartAndNullList a, c and d
    // drop out, b falls from 6 to 4, e rises from 4 to 5 and x appears with 1. A part that is
    // absent still counts as an empty one: OnePartOneList names only include, yet d leaves the
    // exclude list.
    const struct {
        const char* name;
        QString text;
        // The rows after the import; none when the backup is refused and the rows stay as they were.
        std::optional<QStringList> rows;
    } cases[] = {
        {"OnePartOneList", QStringLiteral(R"({"include": {"selected": ["a"]}})"),
         QStringList{QStringLiteral("include a 1"), QStringLiteral("include auto 4"), QStringLiteral("include b 4"),
                     QStringLiteral("exclude e 4")}},
        {"DeselectedOnly",
         QStringLiteral(R"({"include": {"deselected": ["a", "b"]}, "exclude": {"deselected": ["c"]}})"),
         QStringList{QStringLiteral("include a 2"), QStringLiteral("include auto 4"), QStringLiteral("include b 6"),
                     QStringLiteral("exclude c 2"), QStringLiteral("exclude e 4")}},
        {"NullPartAndNullList",
         QStringLiteral(R"({"include": null, "exclude": {"selected": ["e", "x"], "deselected": null}})"),
         QStringList{QStringLiteral("include auto 4"), QStringLiteral("include b 4"), QStringLiteral("exclude e 5"),
                     QStringLiteral("exclude x 1")}},
        {"AnEmptyPart", QStringLiteral(R"({"exclude": {}})"),
         QStringList{QStringLiteral("include auto 4"), QStringLiteral("include b 4"), QStringLiteral("exclude e 4")}},
        {"OtherMembersBeside",
         QStringLiteral(R"({"version": 2, "include": {"names": ["y"], "selected": ["c"]}, "exclude": {"x": 1}})"),
         QStringList{QStringLiteral("include auto 4"), QStringLiteral("include b 4"), QStringLiteral("include c 1"),
                     QStringLiteral("exclude e 4")}},
        {"BothPartsMissing", QStringLiteral(R"({"selected": ["a"]})"), std::nullopt},
        {"BothPartsNull", QStringLiteral(R"({"include": null, "exclude": null})"), std::nullopt},
        {"APartNotAnObject", QStringLiteral(R"({"include": {"selected": ["a"]}, "exclude": ["c"]})"), std::nullopt},
        {"AListNotAnArray", QStringLiteral(R"({"include": {"selected": "a"}})"), std::nullopt},
        {"ANameNotAString", QStringLiteral(R"({"include": {"deselected": ["a", null]}})"), std::nullopt},
        {"NotAnObject", QStringLiteral(R"([{"include": {"selected": ["a"]}}])"), std::nullopt},
    };
    for (const auto& [name, text, rows] : cases) {
        SCOPED_TRACE(name);
        // Both lists are emptied so that each case starts from the same six rows, which the
        // assertion below pins down. updatePkg builds on the flags it finds, so rows imported by
        // an earlier case would shift the result.
        runTask(dao().clearAll(AppProxyMode::include));
        runTask(dao().clearAll(AppProxyMode::exclude));
        storeChoices();
        runTask(dao().applyAutoSelection({QStringLiteral("e")}, AppProxyMode::exclude));
        const QStringList before = storedRows();
        ASSERT_EQ(before, (QStringList{QStringLiteral("include a 1"), QStringLiteral("include auto 4"),
                                       QStringLiteral("include b 6"), QStringLiteral("include c 1"),
                                       QStringLiteral("exclude d 1"), QStringLiteral("exclude e 4")}));
        toasts->shown.clear();
        dialogHost->dialogs.clear();
        clipboard->content = text;
        // An answer is queued only where a question will come. A refused backup asks nothing, so
        // an answer queued for it would be left over for a later case.
        if (rows)
            dialogHost->answers.push_back(DialogAnswer::accepted());
        EXPECT_EQ(runTask(notifier().importClipboard()), rows.has_value());
        EXPECT_EQ(storedRows(), rows.value_or(before));
        EXPECT_EQ(toasts->shown, QStringList{rows ? QStringLiteral("success: Imported successfully") : kNotABackup});
        EXPECT_EQ(questions(), rows ? QStringList{kImportQuestion} : QStringList());
    }
}

// The empty backup, both parts with their lists empty, is a backup: once confirmed, it clears the user's choices as it
// says. Members a backup does not have are no reason to refuse it.
TEST_F(PerAppProxyTest, AnEmptyBackupStillClearsTheChoices) {
    const QString empty = QStringLiteral(R"({"include": {"selected": [], "deselected": []}, )"
                                         R"("exclude": {"selected": [], "deselected": []}})");
    const QString withMore = QStringLiteral(R"({"version": 2, "include": {"selected": [], "deselected": [], )"
                                            R"("auto": ["x"]}, "exclude": {"selected": [], "deselected": []}})");
    for (const QString& text : {empty, withMore}) {
        SCOPED_TRACE(text.toStdString());
        // Stored anew in each round, because the import confirmed in the round before took the
        // user's choices away; without this the second text would have nothing to clear.
        storeChoices();
        clipboard->content = text;
        dialogHost->answers.push_back(DialogAnswer::accepted());
        EXPECT_TRUE(runTask(notifier().importClipboard()));
        EXPECT_TRUE(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)).isEmpty());
        EXPECT_TRUE(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::exclude)).isEmpty());
    }
}

// Both ways in read the backup first and then ask one question in one wording; declining changes nothing and says
// nothing.
TEST_F(PerAppProxyTest, ABackupIsReadFirstThenConfirmedOnceInTheSameWordsFromEitherSource) {
    const QString backup = QStringLiteral(R"({"include": {"selected": ["new"], "deselected": []}, )"
                                          R"("exclude": {"selected": [], "deselected": []}})");
    // toFileBytes puts the same backup that the clipboard gets into its quoted file form, so the
    // two sources differ only in where the text is read from.
    dialogs->openPath = writeFile(QStringLiteral("backup.json"), PerAppProxyBackup::fromJsonText(backup).toFileBytes());
    const auto chosen = [this] { return runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)); };
    const struct {
        const char* name;
        std::function<QCoro::Task<bool>(PerAppProxy&)> import;
    } sources[] = {
        {"clipboard", [](PerAppProxy& proxy) { return proxy.importClipboard(); }},
        {"file", [](PerAppProxy& proxy) { return proxy.importFile(); }},
    };
    for (const auto& [name, import] : sources) {
        SCOPED_TRACE(name);
        // Only include needs clearing: it still holds new from the round before, while the import
        // confirmed there has already taken d out of exclude.
        runTask(dao().clearAll(AppProxyMode::include));
        storeChoices();
        clipboard->content = backup;
        dialogHost->dialogs.clear();
        toasts->shown.clear();
        // No answer is queued yet, so the host dismisses the question and the import returns
        // false.
        EXPECT_FALSE(runTask(import(notifier())));
        EXPECT_EQ(questions(), QStringList{kImportQuestion});
        EXPECT_TRUE(toasts->shown.isEmpty());
        EXPECT_EQ(chosen(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

        // The recorded questions are not cleared between the two runs, so exactly two of them show
        // that each import asked once. The clipboard still holds the backup for the second run,
        // because chosen() reads the table; backupText would have replaced it.
        dialogHost->answers.push_back(DialogAnswer::accepted());
        EXPECT_TRUE(runTask(import(notifier())));
        EXPECT_EQ(questions(), (QStringList{kImportQuestion, kImportQuestion}));
        EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("success: Imported successfully")});
        EXPECT_EQ(chosen(), QStringList{QStringLiteral("new")});
    }
}

// A backup past a bound says which bound and how far past it, without a question, and changes nothing.
TEST_F(PerAppProxyTest, BackupsPastTheBoundsSayWhyTheyWereNotImported) {
    storeChoices();
    // These 10001 names take only 78983 bytes, so just the bound on names is passed.
    const QString tooManyNames = backupSelecting(PerAppProxyBackup::maxNames + 1, QStringLiteral("a"));
    // 1,368,974 bytes.
    const QString largeText = backupSelecting(60000);
    const QString largeTextFile = writeFile(QStringLiteral("text.json"),
                                            QByteArray::fromStdString(nlohmann::json(largeText.toStdString()).dump()));
    // Four MiB of spaces stand before a string that holds two characters. What is refused and
    // named in the toast is therefore the size of the file itself, 4194308 bytes, shown as 4MiB.
    const QString largeFile = writeFile(QStringLiteral("large.json"), QByteArray(4 * 1024 * 1024, ' ') + "\"{}\"");
    // 1368974 / 1048576 is 1.3056, shown as 1.31MiB. The file is longer than its text because of
    // the escaped quotes, so the same figure for both sources shows that the size of the text is
    // what gets reported.
    const QString largeTextToast = QStringLiteral("error: Not imported: the backup is 1.31MiB, larger than the 1MiB a "
                                                  "per-app proxy backup can be. Your selections are unchanged.");
    const struct {
        const char* name;
        std::optional<QString> clipboardText;
        std::optional<QString> file;
        QString toast;
    } cases[] = {
        {"TooManyNames", tooManyNames, std::nullopt,
         QStringLiteral("error: Not imported: the backup names 10001 apps, more than the 10000 a per-app proxy backup "
                        "can hold. Your selections are unchanged.")},
        // One backup, one bound, whichever way it came.
        {"LargeText", largeText, std::nullopt, largeTextToast},
        {"LargeTextInAFile", std::nullopt, largeTextFile, largeTextToast},
        {"LargeFile", std::nullopt, largeFile,
         QStringLiteral("error: Not imported: the backup is 4MiB, larger than the 1MiB a per-app proxy backup can be. "
                        "Your selections are unchanged.")},
    };
    for (const auto& [name, clipboardText, file, toast] : cases) {
        SCOPED_TRACE(name);
        toasts->shown.clear();
        clipboard->content = clipboardText;
        dialogs->openPath = file;
        // A case sets either the clipboard text or the file and leaves the other empty; the
        // presence of file decides which import runs.
        EXPECT_FALSE(runTask(file ? notifier().importFile() : notifier().importClipboard()));
        EXPECT_EQ(toasts->shown, QStringList{toast});
        EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    }
    EXPECT_TRUE(questions().isEmpty());
}

TEST_F(PerAppProxyTest, ClipboardFailuresShowTheirToasts) {
    // The type of the exception picks the toast: ClipboardPlatformError leads to the advice to
    // export a file, while the plain runtime_error after it gives the general failure.
    clipboard->writeError = std::make_exception_ptr(ClipboardPlatformError("too large"));
    EXPECT_FALSE(runTask(notifier().exportClipboard()));
    clipboard->writeError = std::make_exception_ptr(std::runtime_error("no display"));
    EXPECT_FALSE(runTask(notifier().exportClipboard()));
    EXPECT_EQ(toasts->shown, (QStringList{QStringLiteral("info 5000ms: Content too large. Use export file instead"),
                                          QStringLiteral("error: Failed to copy to clipboard")}));
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("W PerAppProxy: error exporting to clipboard")));
}

// The lists are read before anything is asked or written, and a failed read is the export's failure.
TEST_F(PerAppProxyTest, AnUnreadableListFailsBothExportsWithTheirToastsAndAsksNothing) {
    // With the table gone, reading the lists throws. A save path is set all the same, so an export
    // that asked or wrote before reading would leave a dialog entry or a file for the checks below
    // to find.
    runTask(db->run([](DbSession& session) {
        session.customStatement(SqlExpr::raw(QStringLiteral("DROP TABLE app_proxy_entries")));
    }));
    dialogs->savePath = directory.filePath(QStringLiteral("per-app proxy.json"));
    EXPECT_FALSE(runTask(notifier().exportClipboard()));
    EXPECT_FALSE(runTask(notifier().exportFile()));
    EXPECT_FALSE(clipboard->content.has_value());
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_FALSE(QFile::exists(*dialogs->savePath));
    EXPECT_EQ(toasts->shown, (QStringList{QStringLiteral("error: Failed to copy to clipboard"),
                                          QStringLiteral("error: Failed to create file")}));
    const QStringList lines = logs->lines();
    for (const QString& failure : {QStringLiteral("W PerAppProxy: error exporting to clipboard"),
                                   QStringLiteral("W PerAppProxy: error exporting config options to json file")})
        EXPECT_TRUE(lines.contains(failure)) << failure.toStdString();
}

TEST_F(PerAppProxyTest, StateHoldsTheInstalledPackagesWithRowsAndFollowsEveryChange) {
    apps->names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Of these three rows the include state may show only one: uninstalled is not among the
    // installed names, and b is stored for the exclude list.
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("uninstalled")));
    runTask(dao().updatePkg(AppProxyMode::exclude, QStringLiteral("b")));
    auto listening = container->listen(perAppProxyProvider(AppProxyMode::include), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(perAppProxyProvider(AppProxyMode::include)).isData(); }));
    EXPECT_EQ(selection(AppProxyMode::include), (PerAppSelection{{QStringLiteral("a"), 1}}));

    runTask(notifier().updatePkg(QStringLiteral("b")));
    ASSERT_TRUE(test::waitUntil([&] { return selection(AppProxyMode::include).size() == 2; }));
    EXPECT_EQ(selection(AppProxyMode::include), (PerAppSelection{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 1}}));
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("I PerAppProxy: Updationg b status")));
    // The new row reached the state without a second query for the apps, so a change in the table
    // does not build the state anew; a new build would make this 2.
    EXPECT_EQ(apps->asked, 1);
}

TEST_F(PerAppProxyTest, WithoutInstalledApplicationsOrAListTheStateIsEmpty) {
    // The row is stored, but names is empty, so the include list has nothing to show, and the off
    // mode has no list to read. Both must still end as data holding an empty selection, not as
    // loading or an error.
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    auto off = container->listen(perAppProxyProvider(std::nullopt), [](const auto*, const auto&) {});
    auto none = container->listen(perAppProxyProvider(AppProxyMode::include), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(perAppProxyProvider(AppProxyMode::include)).isData(); }));
    EXPECT_EQ(selection(std::nullopt), PerAppSelection());
    EXPECT_EQ(selection(AppProxyMode::include), PerAppSelection());
}

TEST_F(PerAppProxyTest, AFailingApplicationSourceMakesTheStateAnError) {
    // Set before anything listens, so the first build of the state already meets the failure.
    apps->failing = true;
    auto listening = container->listen(perAppProxyProvider(AppProxyMode::exclude), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(perAppProxyProvider(AppProxyMode::exclude)).isError(); }));
}

TEST_F(PerAppProxyTest, ListOperationsOfTheOffModeFailAfterTheirLogLineAndChangeNothing) {
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    // Only std::logic_error counts as the expected failure: another exception leaves the lambda
    // and fails the test, and a call that returns normally gives false.
    const auto fails = [](QCoro::Task<> task) {
        try {
            runTask(std::move(task));
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(fails(notifier(std::nullopt).updatePkg(QStringLiteral("a"))));
    EXPECT_TRUE(fails(notifier(std::nullopt).clearAll()));
    EXPECT_TRUE(fails(notifier(std::nullopt).clearAutoSelected()));
    EXPECT_TRUE(fails(notifier(std::nullopt).revertForceDeselection()));
    EXPECT_EQ(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)),
              QStringList{QStringLiteral("a")});
    // The line is there although clearAll failed, so it is logged before the missing list is
    // noticed.
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("I PerAppProxy: Clearing all items")));
}

TEST_F(PerAppProxyTest, AutomaticSelectionFindsNoRegionAndChangesNothing) {
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    const QDateTime lastUpdate = QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05Z"), Qt::ISODate);
    update(Preferences::autoAppsSelectionLastUpdate, std::optional(lastUpdate));
    // The stored region is ru, yet the toast names "other", so the search does not take its region
    // from this preference. A search that finds nothing leaves both the region and the time as
    // they were.
    update(Preferences::autoAppsSelectionRegion, std::optional(Region::ru));
    EXPECT_FALSE(runTask(notifier().applyAutoSelection()));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("info 5000ms: Auto selection not found, region \"other\"")});
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("I PerAppProxy: Performming auto selection")));
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("D AutoSelectionRepositoryImpl: auto selection disabled")));
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), std::optional(Region::ru));

    // Clearing everything forgets the region only; clearing the automatic choices forgets the time too.
    runTask(notifier().clearAll());
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionRegion), std::nullopt);
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionLastUpdate), std::optional(lastUpdate));
    runTask(notifier().clearAutoSelected());
    EXPECT_EQ(container->read(Preferences::autoAppsSelectionLastUpdate), std::nullopt);
    EXPECT_EQ(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)), QStringList());
}

// Once the automatic selection has run, the list follows what it read: a change of the region option or of the
// language builds the state anew, which asks for the installed applications and reads the table again.
TEST_F(PerAppProxyTest, AfterAnAutomaticSelectionTheStateFollowsTheRegionAndTheLanguage) {
    apps->names = {QStringLiteral("a")};
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    auto listening = container->listen(perAppProxyProvider(AppProxyMode::include), [](const auto*, const auto&) {});
    // Both conditions are needed: the count alone is reached while the new state may still be
    // loading, and data alone could belong to the state before.
    const auto builtAgain = [&](int times) {
        return test::waitUntil([&] {
            return apps->asked == times && container->read(perAppProxyProvider(AppProxyMode::include)).isData();
        });
    };
    ASSERT_TRUE(builtAgain(1));
    update(ConfigOptions::region, Region::ru);
    EXPECT_EQ(apps->asked, 1) << "nothing has read it yet";

    EXPECT_FALSE(runTask(notifier().applyAutoSelection()));
    update(ConfigOptions::region, Region::cn);
    ASSERT_TRUE(builtAgain(2));
    EXPECT_EQ(selection(AppProxyMode::include), (PerAppSelection{{QStringLiteral("a"), 1}}));

    // The state has been built anew since the first run, so the selection runs again before the
    // language changes. The count then goes from 2 to 3, which can only come from the new locale.
    EXPECT_FALSE(runTask(notifier().applyAutoSelection()));
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::fa));
    ASSERT_TRUE(builtAgain(3));
    EXPECT_EQ(selection(AppProxyMode::include), (PerAppSelection{{QStringLiteral("a"), 1}}));
}

TEST_F(PerAppProxyTest, TheOptionRecordNamesAStoredListKindOnlySoTheCoreCanSayItIsNotApplied) {
    // The key exists only while a list kind is stored: absent at first, "exclude" once that mode
    // is set, and absent again for off, which is not written as a value of its own.
    EXPECT_FALSE(record().toJson().contains("per-app-proxy-mode"));
    update(Preferences::perAppProxyMode, PerAppProxyMode::exclude);
    EXPECT_EQ(record().toJson()["per-app-proxy-mode"], "exclude");
    update(Preferences::perAppProxyMode, PerAppProxyMode::off);
    EXPECT_FALSE(record().toJson().contains("per-app-proxy-mode"));
}

TEST_F(PerAppProxyTest, BusyFlagShowsWhileAnActionRunsAndClearsWhenItFails) {
    auto& loading = container->notifier(appProxyLoadingProvider);
    auto listening = container->listen(appProxyLoadingProvider, [](const auto*, const auto&) {});
    bool seenBusy = false;
    // A named variable, because the coroutine reaches its captures through this object, which must
    // outlive it. The flag is read inside the action, the one time it has to be true. The false
    // result is the one shareOnGithub returned, handed on by doAsync.
    std::function<QCoro::Task<bool>()> share = [&]() -> QCoro::Task<bool> {
        seenBusy = container->read(appProxyLoadingProvider);
        co_return co_await notifier().shareOnGithub();
    };
    EXPECT_FALSE(runTask(loading.doAsync(share)));
    EXPECT_TRUE(seenBusy);
    EXPECT_FALSE(container->read(appProxyLoadingProvider));

    // The co_return after the throw is not reached, but it makes the lambda a coroutine, so the
    // exception is kept in the task and thrown where the task is awaited. Without it the call
    // itself would throw and there would be no task to await.
    std::function<QCoro::Task<bool>()> failing = []() -> QCoro::Task<bool> {
        throw std::runtime_error("database gone");
        co_return true;
    };
    // doAsync has to hand the exception on and lower the flag as well; a flag left up would keep
    // the page showing its spinner in place of the menu.
    EXPECT_THROW(runTask(loading.doAsync(failing)), std::runtime_error);
    EXPECT_FALSE(container->read(appProxyLoadingProvider));
}

} // namespace
} // namespace zelno
