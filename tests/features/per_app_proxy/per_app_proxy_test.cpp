#include "core/db/db_provider.h"
#include "core/db/db_session.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"
#include "features/per_app_proxy/data/app_proxy_data_providers.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "features/per_app_proxy/notifier/app_proxy_loading.h"
#include "features/per_app_proxy/notifier/per_app_proxy.h"
#include "features/settings/data/config_options.h"
#include "settings_test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace zelno {
namespace {

using test::runTask;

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
    void SetUp() override {
        SettingsFixture::SetUp();
        open({}, {dbProvider.overrideWithValue(db), installedAppsSourceProvider.overrideWithValue(apps)});
    }
    PerAppProxy& notifier(std::optional<AppProxyMode> mode = AppProxyMode::include) {
        return container->notifier(perAppProxyProvider(mode));
    }
    AppProxyDao& dao() { return *container->read(appProxyDataSourceProvider); }
    // The user's choices in both lists: include a, c chosen, b taken out of an automatic choice; exclude d chosen.
    void storeChoices() {
        runTask(dao().applyAutoSelection({QStringLiteral("b"), QStringLiteral("auto")}, AppProxyMode::include));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("b")));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("b")));
        runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("c")));
        runTask(dao().updatePkg(AppProxyMode::exclude, QStringLiteral("d")));
    }
    QString backupText() {
        clipboard->content.reset();
        EXPECT_TRUE(runTask(notifier().exportClipboard()));
        return clipboard->content.value_or(QString());
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    PerAppSelection selection(std::optional<AppProxyMode> mode) {
        const auto value = container->read(perAppProxyProvider(mode));
        EXPECT_TRUE(value.isData());
        return value.isData() ? value.requireValue() : PerAppSelection();
    }

    std::shared_ptr<Db> db = std::make_shared<Db>(Db::filePathIn(directory.path()));
    std::shared_ptr<FakeInstalledApps> apps = std::make_shared<FakeInstalledApps>();
};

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

    dialogs->savePath = directory.filePath(QStringLiteral("exports/new/per-app proxy.json"));
    ASSERT_TRUE(runTask(notifier().exportFile()));
    EXPECT_EQ(dialogs->shown, QStringList{QStringLiteral("save per-app proxy.json json")});
    QFile file(*dialogs->savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray(R"("{\n  \"include\": {\n    \"selected\": [\n      \"a\",\n      \"c\"\n    ],\n)"
                         R"(    \"deselected\": [\n      \"b\"\n    ]\n  },\n  \"exclude\": {\n)"
                         R"(    \"selected\": [\n      \"d\"\n    ],\n    \"deselected\": []\n  }\n}")"));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_EQ(toasts->shown, (QStringList{QStringLiteral("success: Added to clipboard successfully"),
                                          QStringLiteral("success: JSON file created successfully")}));

    // Taken back in, the file restores the choices and keeps the automatic bit of "auto" and "b".
    runTask(dao().clearAll(AppProxyMode::include));
    runTask(dao().clearAll(AppProxyMode::exclude));
    runTask(dao().applyAutoSelection({QStringLiteral("b"), QStringLiteral("auto")}, AppProxyMode::include));
    dialogs->openPath = dialogs->savePath;
    ASSERT_TRUE(runTask(notifier().importFile()));
    EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    QStringList automatic = runTask(dao().getPkgsByFlag(PkgFlag::autoSelection, AppProxyMode::include));
    automatic.sort();
    EXPECT_EQ(automatic, (QStringList{QStringLiteral("auto"), QStringLiteral("b")}));
}

TEST_F(PerAppProxyTest, ExportFileWritesOnlyToAJsonName) {
    for (const char* name : {"selection.JSON", "selection.txt", ".json"}) {
        dialogs->savePath = directory.filePath(QString::fromUtf8(name));
        EXPECT_FALSE(runTask(notifier().exportFile()));
        EXPECT_FALSE(QFile::exists(*dialogs->savePath));
    }
    dialogs->savePath.reset();
    EXPECT_FALSE(runTask(notifier().exportFile()));
    EXPECT_TRUE(toasts->shown.isEmpty());
}

const std::optional<QString> kMalformedClipboards[] = {
    std::nullopt,
    QStringLiteral(""),
    QStringLiteral("not json"),
    QStringLiteral("[]"),
    QStringLiteral("\"{}\""),
    QStringLiteral(R"({"include": []})"),
    QStringLiteral(R"({"include": {"selected": ["x", 1]}})"),
    QStringLiteral(R"({"include": {"selected": ["x"]}, "exclude": {"deselected": "y"}})"),
    // JSON objects of another kind, which would read as the empty backup and clear every selection.
    QStringLiteral(R"({"x": 1})"),
    QStringLiteral(R"({"include": {"x": 1}})"),
    QStringLiteral(R"({"exclude": {"selected": ["x"]}, "include": {"names": ["y"]}})"),
};

// A backup whose include list selects `count` apps.
QString backupSelecting(qsizetype count, const QString& prefix = QStringLiteral("org.example.app")) {
    QStringList names;
    for (qsizetype index = 0; index < count; ++index)
        names << u'"' + prefix + QString::number(index) + u'"';
    return QStringLiteral(R"({"include":{"selected":[)") + names.join(u',') + QStringLiteral("]}}");
}

TEST(PerAppProxyBackupTest, BackupsPastTheBoundsAreRefusedWithTheBoundTheyPassed) {
    const struct {
        const char* name;
        QString text;
        std::optional<std::string> refusal;
    } cases[] = {
        {"MostNames", backupSelecting(PerAppProxyBackup::maxNames), std::nullopt},
        {"OneNameTooMany", backupSelecting(PerAppProxyBackup::maxNames + 1, QStringLiteral("a")),
         "the backup names 10001 apps, more than the 10000 allowed"},
        {"AMillionNames", backupSelecting(1000000), "the backup is larger than 1048576 bytes"},
    };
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
    const QByteArray file =
        PerAppProxyBackup{{QStringList(200000, QStringLiteral("org.example.app"))}, {}}.toFileBytes();
    EXPECT_THROW(PerAppProxyBackup::fromFileBytes(file), std::runtime_error);
}

const QString kNotABackup =
    QStringLiteral("error: Not imported: this is not a per-app proxy backup. Your selections are unchanged.");

TEST_F(PerAppProxyTest, MalformedClipboardImportsChangeNothingAndSayTheyFailed) {
    storeChoices();
    for (const auto& content : kMalformedClipboards) {
        SCOPED_TRACE(content.value_or(QStringLiteral("<no text>")).toStdString());
        toasts->shown.clear();
        logs->clear();
        clipboard->content = content;
        EXPECT_FALSE(runTask(notifier().importClipboard()));
        EXPECT_EQ(toasts->shown, QStringList{content ? kNotABackup : QStringLiteral("error: Failed to import")});
        EXPECT_TRUE(logs->lines().contains(QStringLiteral("W PerAppProxy: error importing from clipboard")));
        EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    }
}

TEST_F(PerAppProxyTest, MalformedFileImportsChangeNothingAndSayTheyFailed) {
    storeChoices();
    const QString missing = directory.filePath(QStringLiteral("missing.json"));
    const std::optional<QString> paths[] = {
        std::nullopt,
        missing,
        writeFile(QStringLiteral("object.json"), QByteArray(kExpectedBackup)),
        writeFile(QStringLiteral("latin1.json"),
                  QByteArray("\"{\\\"include\\\": {\\\"selected\\\": [\\\"caf\xe9\\\"]}}\"")),
        writeFile(QStringLiteral("shape.json"), QByteArray(R"("{\"exclude\": 5}")")),
        writeFile(QStringLiteral("other.json"), QByteArray(R"("{\"x\": 1}")")),
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.value_or(QStringLiteral("<cancelled>")).toStdString());
        toasts->shown.clear();
        logs->clear();
        dialogs->openPath = path;
        EXPECT_FALSE(runTask(notifier().importFile()));
        const bool read = path && path != missing;
        EXPECT_EQ(toasts->shown, QStringList{read ? kNotABackup : QStringLiteral("error: Failed to import")});
        EXPECT_TRUE(
            logs->lines().contains(QStringLiteral("W PerAppProxy: error importing config options from json file")));
        if (path == missing) {
            EXPECT_TRUE(logs->everything().contains(QStringLiteral("File does not exist: path = ") + missing));
        }
        EXPECT_EQ(backupText(), QString::fromUtf8(kExpectedBackup));
    }
}

// The empty backup, and parts left empty, are backups: they clear the user's choices as they say.
TEST_F(PerAppProxyTest, AnEmptyBackupStillClearsTheChoices) {
    for (const QString& text : {QStringLiteral("{}"), QStringLiteral(R"({"include": {}, "exclude": null})")}) {
        SCOPED_TRACE(text.toStdString());
        storeChoices();
        clipboard->content = text;
        EXPECT_TRUE(runTask(notifier().importClipboard()));
        EXPECT_TRUE(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include)).isEmpty());
        EXPECT_TRUE(runTask(dao().getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::exclude)).isEmpty());
    }
}

TEST_F(PerAppProxyTest, ClipboardFailuresShowTheirToasts) {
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
    EXPECT_EQ(apps->asked, 1);
}

TEST_F(PerAppProxyTest, WithoutInstalledApplicationsOrAListTheStateIsEmpty) {
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    auto off = container->listen(perAppProxyProvider(std::nullopt), [](const auto*, const auto&) {});
    auto none = container->listen(perAppProxyProvider(AppProxyMode::include), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(perAppProxyProvider(AppProxyMode::include)).isData(); }));
    EXPECT_EQ(selection(std::nullopt), PerAppSelection());
    EXPECT_EQ(selection(AppProxyMode::include), PerAppSelection());
}

TEST_F(PerAppProxyTest, AFailingApplicationSourceMakesTheStateAnError) {
    apps->failing = true;
    auto listening = container->listen(perAppProxyProvider(AppProxyMode::exclude), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(perAppProxyProvider(AppProxyMode::exclude)).isError(); }));
}

TEST_F(PerAppProxyTest, ListOperationsOfTheOffModeFailAfterTheirLogLineAndChangeNothing) {
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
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
    EXPECT_TRUE(logs->lines().contains(QStringLiteral("I PerAppProxy: Clearing all items")));
}

TEST_F(PerAppProxyTest, AutomaticSelectionFindsNoRegionAndChangesNothing) {
    runTask(dao().updatePkg(AppProxyMode::include, QStringLiteral("a")));
    const QDateTime lastUpdate = QDateTime::fromString(QStringLiteral("2026-01-02T03:04:05Z"), Qt::ISODate);
    update(Preferences::autoAppsSelectionLastUpdate, std::optional(lastUpdate));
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

    EXPECT_FALSE(runTask(notifier().applyAutoSelection()));
    runTask(container->notifier(localePreferencesProvider).changeLocale(AppLocale::fa));
    ASSERT_TRUE(builtAgain(3));
    EXPECT_EQ(selection(AppProxyMode::include), (PerAppSelection{{QStringLiteral("a"), 1}}));
}

TEST_F(PerAppProxyTest, TheOptionRecordNamesAStoredListKindOnlySoTheCoreCanSayItIsNotApplied) {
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
    std::function<QCoro::Task<bool>()> share = [&]() -> QCoro::Task<bool> {
        seenBusy = container->read(appProxyLoadingProvider);
        co_return co_await notifier().shareOnGithub();
    };
    EXPECT_FALSE(runTask(loading.doAsync(share)));
    EXPECT_TRUE(seenBusy);
    EXPECT_FALSE(container->read(appProxyLoadingProvider));

    std::function<QCoro::Task<bool>()> failing = []() -> QCoro::Task<bool> {
        throw std::runtime_error("database gone");
        co_return true;
    };
    EXPECT_THROW(runTask(loading.doAsync(failing)), std::runtime_error);
    EXPECT_FALSE(container->read(appProxyLoadingProvider));
}

} // namespace
} // namespace zelno
