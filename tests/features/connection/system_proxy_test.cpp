/*
 * Checks that the desktop's proxy settings are pointed at the app's port while connected and put
 * back afterwards, without undoing what the user changed in between. The first tests drive the
 * desktop proxy class alone through read, point and restore, with a fake gsettings and a temporary
 * KDE file. The later ones run a whole connection over that same fake and follow the
 * saved-settings file, which exists while the desktop is pointed and is gone once it is restored.
 * Reading has to come before pointing, since restore works from what read returned.
 */
#include "connection_fixture.h"
#include "fakes/fake_gsettings.h"
#include "features/connection/data/system_proxy_service.h"
#include "features/settings/data/config_options.h"
#include "platform/linux/desktop_system_proxy.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno::test {
namespace {

// The proxy group sits between two others and has an HTTP entry but none for HTTPS or SOCKS.
// Pointing therefore has to replace one entry, add two and leave the neighbouring groups alone,
// all in one text.
const QString kKioslaverc = QStringLiteral("[$Version]\n"
                                           "update_info=kioslave.upd:change-proxy-key\n"
                                           "\n"
                                           "[Proxy Settings]\n"
                                           "NoProxyFor=localhost\n"
                                           "ProxyType=0\n"
                                           "httpProxy=http://corp.example 3128\n"
                                           "\n"
                                           "[Cache Settings]\n"
                                           "MaxCacheSize=5120\n");

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// care whether a file exists ask for that separately.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the whole content; the text reaches the disk when the QFile is closed at the end of the
// function. It returns void because ASSERT_TRUE can only be used in a function that does.
void writeText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

TEST(DesktopSystemProxyTest, PointsGnomeAndKdeAtThePortAndPutsBackExactlyWhatWasThere) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kioslaverc = folder.filePath(QStringLiteral("kioslaverc"));
    writeText(kioslaverc, kKioslaverc);
    const auto gsettings = std::make_shared<FakeGsettings>();
    // A copy taken before anything is written, against which the restored settings are compared in
    // full.
    const auto before = gsettings->values;
    // Although kdeSession is false, the KDE file is expected to change as well, because it exists.
    // In the test further down where it does not exist, it must not be created.
    DesktopSystemProxy proxy({.gsettings = QLatin1String(FakeGsettings::kProgram),
                              .kioslaverc = kioslaverc,
                              .kdeSession = false,
                              .run = gsettings->runner()});

    // Has to run before point, or the app's own address would be saved as the user's setting.
    const auto saved = runTask(proxy.read());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(runTask(proxy.point(QStringLiteral("127.0.0.1"), 2080)));

    // The fake holds values as gsettings writes them: strings keep their single quotes, numbers
    // have none.
    EXPECT_EQ(gsettings->values.value(QStringLiteral("org.gnome.system.proxy mode")), "'manual'");
    for (const char* schema : {"http", "https", "socks"}) {
        const QString prefix = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(schema);
        EXPECT_EQ(gsettings->values.value(prefix + QStringLiteral(" host")), "'127.0.0.1'") << schema;
        EXPECT_EQ(gsettings->values.value(prefix + QStringLiteral(" port")), "2080") << schema;
    }
    // Every command is an argument list: the value is one argument, never a shell word.
    EXPECT_EQ(gsettings->calls.back(), (QStringList{"set", "org.gnome.system.proxy", "mode", "'manual'"}));
    EXPECT_EQ(readText(kioslaverc), QStringLiteral("[$Version]\n"
                                                   "update_info=kioslave.upd:change-proxy-key\n"
                                                   "\n"
                                                   "[Proxy Settings]\n"
                                                   "NoProxyFor=localhost\n"
                                                   "ProxyType=1\n"
                                                   "httpProxy=http://127.0.0.1 2080\n"
                                                   "httpsProxy=http://127.0.0.1 2080\n"
                                                   "socksProxy=socks://127.0.0.1 2080\n"
                                                   "\n"
                                                   "[Cache Settings]\n"
                                                   "MaxCacheSize=5120\n"));

    // The list holds the ports the app may have pointed the desktop at; a setting with this host
    // and one of these ports counts as the app's own. Restoring also has to remove the two added
    // KDE entries, or the file would not equal its first text.
    ASSERT_TRUE(runTask(proxy.restore(*saved, QStringLiteral("127.0.0.1"), {2080})));
    EXPECT_EQ(gsettings->values, before);
    EXPECT_EQ(readText(kioslaverc), kKioslaverc);
}

TEST(DesktopSystemProxyTest, ARestorePutsBackOnlyTheSettingsThatStillPointAtThePort) {
    using Values = QMap<QString, QString>;
    const QString mode = QStringLiteral("org.gnome.system.proxy mode");
    const QString httpHost = QStringLiteral("org.gnome.system.proxy.http host");
    const QString httpPort = QStringLiteral("org.gnome.system.proxy.http port");
    const QString socksHost = QStringLiteral("org.gnome.system.proxy.socks host");
    const QString socksPort = QStringLiteral("org.gnome.system.proxy.socks port");
    const struct {
        const char* name;
        // What the user set after the point, before the restore.
        Values userSet;
        // The ports handed to restore. With 2080 and 2081 listed, a SOCKS port of 2081 still
        // counts as the app's and goes back; with 2080 alone it would not match.
        QList<quint16> ports;
        // What differs from the settings before the point once restored.
        Values expectedChanges;
    } cases[] = {
        {"NothingChanged", {}, {2080}, {}},
        {"OwnHttpProxyStaysWithTheManualMode",
         {{httpHost, "'own.example'"}, {httpPort, "8080"}},
         {2080},
         {{mode, "'manual'"}, {httpHost, "'own.example'"}, {httpPort, "8080"}}},
        {"OnlyTheHostChangedIsTheUsersToo",
         {{httpHost, "'own.example'"}},
         {2080},
         {{mode, "'manual'"}, {httpHost, "'own.example'"}, {httpPort, "2080"}}},
        {"ProxySwitchedOffStaysOff", {{mode, "'none'"}}, {2080}, {{mode, "'none'"}}},
        {"AnotherPortOfTheAppIsOursToo", {{socksPort, "2081"}}, {2080, 2081}, {}},
        {"ANeverPointedPortIsNotOurs",
         {{socksHost, "'127.0.0.1'"}, {socksPort, "3000"}},
         {2080},
         {{mode, "'manual'"}, {socksHost, "'127.0.0.1'"}, {socksPort, "3000"}}},
    };
    for (const auto& [name, userSet, ports, expectedChanges] : cases) {
        // Each case gets a fresh fake, so the edits of one cannot reach the next.
        const auto gsettings = std::make_shared<FakeGsettings>();
        const Values before = gsettings->values;
        // The empty KDE path leaves only the GNOME side in play.
        DesktopSystemProxy proxy({.gsettings = QLatin1String(FakeGsettings::kProgram),
                                  .kioslaverc = {},
                                  .kdeSession = false,
                                  .run = gsettings->runner()});
        const auto saved = runTask(proxy.read());
        ASSERT_TRUE(saved) << name;
        ASSERT_TRUE(runTask(proxy.point(QStringLiteral("127.0.0.1"), 2080))) << name;
        for (const auto& [key, value] : userSet.asKeyValueRange())
            gsettings->values[key] = value;

        ASSERT_TRUE(runTask(proxy.restore(*saved, QStringLiteral("127.0.0.1"), ports))) << name;

        // Starts from the full settings before the point and lays only the listed differences over
        // them, so a setting that was wrongly left pointed shows up although the case does not
        // mention it.
        Values expected = before;
        for (const auto& [key, value] : expectedChanges.asKeyValueRange())
            expected[key] = value;
        EXPECT_EQ(gsettings->values, expected) << name;
    }
}

TEST(DesktopSystemProxyTest, AKdeProxyTheUserSetAfterThePointStays) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kioslaverc = folder.filePath(QStringLiteral("kioslaverc"));
    writeText(kioslaverc, kKioslaverc);
    // Only the KDE side is set up: there is no gsettings program and nothing to run commands with.
    DesktopSystemProxy proxy({.gsettings = {}, .kioslaverc = kioslaverc, .kdeSession = true, .run = {}});
    const auto saved = runTask(proxy.read());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(runTask(proxy.point(QStringLiteral("127.0.0.1"), 2080)));
    // Changes the HTTP entry alone. The search text does not match the httpsProxy line, whose name
    // has an "s" before "Proxy", so the HTTPS and SOCKS entries still point at the app.
    writeText(kioslaverc, readText(kioslaverc)
                              .replace(QStringLiteral("httpProxy=http://127.0.0.1 2080"),
                                       QStringLiteral("httpProxy=http://own.example 8080")));

    ASSERT_TRUE(runTask(proxy.restore(*saved, QStringLiteral("127.0.0.1"), {2080})));

    // ProxyType stays 1 because the user's HTTP proxy would stop working with 0. The HTTPS and
    // SOCKS entries were not in the file when it was read, so putting them back means removing
    // them.
    EXPECT_EQ(readText(kioslaverc), QStringLiteral("[$Version]\n"
                                                   "update_info=kioslave.upd:change-proxy-key\n"
                                                   "\n"
                                                   "[Proxy Settings]\n"
                                                   "NoProxyFor=localhost\n"
                                                   "ProxyType=1\n"
                                                   "httpProxy=http://own.example 8080\n"
                                                   "\n"
                                                   "[Cache Settings]\n"
                                                   "MaxCacheSize=5120\n"));
}

TEST(DesktopSystemProxyTest, ADesktopWithNeitherHasNothingToSaveAndIsLeftAlone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto gsettings = std::make_shared<FakeGsettings>();
    // gsettings is there, but without GNOME's proxy schema.
    gsettings->values.clear();
    // Only a path: the file is not written, which stands for a desktop without KDE settings.
    const QString kioslaverc = folder.filePath(QStringLiteral("kioslaverc"));
    DesktopSystemProxy proxy({.gsettings = QLatin1String(FakeGsettings::kProgram),
                              .kioslaverc = kioslaverc,
                              .kdeSession = false,
                              .run = gsettings->runner()});

    EXPECT_EQ(runTask(proxy.read()), std::nullopt);
    // One question about the mode key must settle it. No value is read or set after the answer
    // that the schema is absent.
    EXPECT_EQ(gsettings->calls, (std::vector<QStringList>{{"writable", "org.gnome.system.proxy", "mode"}}));
    EXPECT_FALSE(QFile::exists(kioslaverc));
}

// An entry with a value is set or added, and an entry without one is removed.
TEST(DesktopSystemProxyTest, KdeEntriesAreSetAddedAndRemovedInTheirGroupAlone) {
    using Entries = std::vector<std::pair<QString, std::optional<QString>>>;
    const QString group = QStringLiteral("Proxy Settings");
    // A missing group is appended after a blank line, but only if there is something to set. A
    // text without a final newline stays without one. A key is found despite spaces around it, so
    // "ProxyType = 3" becomes "ProxyType=1", while the commented "# ProxyType=9" is not taken for
    // the key. Removing httpProxy from the proxy group leaves the key of the same name in [Other].
    const struct {
        const char* name;
        QString text;
        Entries entries;
        QString expected;
    } cases[] = {
        {"NoFile", QString(), Entries{{"ProxyType", "1"}, {"httpProxy", std::nullopt}},
         QStringLiteral("[Proxy Settings]\nProxyType=1\n")},
        {"NoGroup", QStringLiteral("[Cache Settings]\nMaxCacheSize=5120\n"), Entries{{"ProxyType", "1"}},
         QStringLiteral("[Cache Settings]\nMaxCacheSize=5120\n\n[Proxy Settings]\nProxyType=1\n")},
        {"NoGroupNothingToSet", QStringLiteral("[Cache Settings]\n"), Entries{{"ProxyType", std::nullopt}},
         QStringLiteral("[Cache Settings]\n")},
        {"LastGroupWithoutNewline", QStringLiteral("[Proxy Settings]\nProxyType=0"),
         Entries{{"ProxyType", "1"}, {"socksProxy", "socks://127.0.0.1 2080"}},
         QStringLiteral("[Proxy Settings]\nProxyType=1\nsocksProxy=socks://127.0.0.1 2080")},
        {"RemovedAndOtherGroupsKept",
         QStringLiteral("[Proxy Settings]\nhttpProxy=x\nProxyType=1\n\n[Other]\nhttpProxy=y\n"),
         Entries{{"httpProxy", std::nullopt}, {"ProxyType", "0"}},
         QStringLiteral("[Proxy Settings]\nProxyType=0\n\n[Other]\nhttpProxy=y\n")},
        {"SpacesAroundTheKeyAndCommentsKept", QStringLiteral("[Proxy Settings]\n# ProxyType=9\nProxyType = 3\n"),
         Entries{{"ProxyType", "1"}}, QStringLiteral("[Proxy Settings]\n# ProxyType=9\nProxyType=1\n")},
    };
    for (const auto& [name, text, entries, expected] : cases) {
        EXPECT_EQ(DesktopSystemProxy::withConfigEntries(text, group, entries), expected) << name;
    }
    // The same key stands in an earlier group with the value 2, so a search that ignored groups
    // would return that and not 1.
    EXPECT_EQ(DesktopSystemProxy::configEntry(QStringLiteral("[Other]\nProxyType=2\n[Proxy Settings]\nProxyType=1\n"),
                                              group, QStringLiteral("ProxyType")),
              QStringLiteral("1"));
    // Without the group the answer is empty, even though another group has the key.
    EXPECT_EQ(
        DesktopSystemProxy::configEntry(QStringLiteral("[Other]\nProxyType=2\n"), group, QStringLiteral("ProxyType")),
        std::nullopt);
}

// The connection in system-proxy mode (the usual mode) on a GNOME desktop whose gsettings is a fake.
class SystemProxyConnectionTest : public ConnectionFixture {
protected:
    // The override is added before the base SetUp so that the connection is built with it. The
    // provider hands out a real desktop proxy over the fake, and the lambda captures its own share
    // of the fake instead of the fixture. The port is read afterwards, when the container exists,
    // and kept as text because the fake's values are text.
    void SetUp() override {
        extraOverrides.push_back(
            systemProxyPortProvider.overrideWith([gsettings = gsettings](Ref&) -> std::shared_ptr<SystemProxyPort> {
                return std::make_shared<DesktopSystemProxy>(
                    DesktopSystemProxy::Setup{.gsettings = QLatin1String(FakeGsettings::kProgram),
                                              .kioslaverc = {},
                                              .kdeSession = false,
                                              .run = gsettings->runner()});
            }));
        ConnectionFixture::SetUp();
        addProfile(QStringLiteral("vless://a@first.example:1#First"));
        port = QString::number(container->read(ConfigOptions::mixedPort));
    }

    // The place where the settings from before the point are kept while connected. The tests that
    // play a next start pass the same path to a new service.
    QString savedFile() const {
        return QDir(AppDirectories::applicationSupportDirectory()).filePath(QStringLiteral("system-proxy.json"));
    }

    // The mode is the last setting written by a point, so once it is manual the hosts and ports
    // are in place. The port check rules out a manual mode that belongs to some other proxy.
    bool pointed() const {
        return gsettings->values.value(QStringLiteral("org.gnome.system.proxy mode")) == u"'manual'" &&
               gsettings->values.value(QStringLiteral("org.gnome.system.proxy.socks port")) == port;
    }

    // Declared before the copy below, which is initialised from it; members are initialised in the
    // order of their declaration. Both are ready before SetUp runs, so the copy holds the
    // untouched settings.
    const std::shared_ptr<FakeGsettings> gsettings = std::make_shared<FakeGsettings>();
    const QMap<QString, QString> before = gsettings->values;
    QString port;
};

TEST_F(SystemProxyConnectionTest, ConnectingPointsTheDesktopAtTheMixedPortAndDisconnectingPutsItBack) {
    connectAndWait();
    ASSERT_TRUE(waitUntil([this] { return pointed(); }));
    // The saved settings may describe the user's own proxy, so neither the group nor others may
    // read the file. The mask keeps just those two permission bits, and the result must be empty.
    EXPECT_EQ(QFile::permissions(savedFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    // The line follows the last setting written, a step after the fake shows them all.
    EXPECT_TRUE(waitUntil([this] {
        return linesOf(QStringLiteral("SystemProxyService"))
            .contains(QStringLiteral("I SystemProxyService: desktop proxy settings point at [127.0.0.1:") + port +
                      u']');
    }));

    runTask(connection().toggleConnection());
    ASSERT_TRUE(waitUntil([this] { return isData<Disconnected>(); }));
    // Checked without waiting: the settings have to be back by the time the status reads
    // disconnected, or a user who then quits could be left with a desktop pointing at a closed
    // port.
    EXPECT_EQ(gsettings->values, before);
    EXPECT_FALSE(QFile::exists(savedFile()));
}

TEST_F(SystemProxyConnectionTest, ACoreThatStopsByItselfPutsTheDesktopBack) {
    connectAndWait();
    ASSERT_TRUE(waitUntil([this] { return pointed(); }));

    // Plays a core whose engine was killed: the stopped status arrives from the core's side, with
    // no toggle in the app before it.
    qcore::CoreInfoResponse stopped;
    stopped.set_corestate(qcore::STOPPED);
    stopped.set_messagetype(qcore::START_SERVICE);
    stopped.set_message("engine was ended by signal 9");
    qcommon::Empty empty;
    // The temporary context lives until the end of the whole expression, which covers the blocking
    // call that uses it.
    ASSERT_TRUE(core->control()->PushStatus(limitedContext().get(), stopped, &empty).ok());

    // Nothing here returns a task to run to its end, as the app reacts to a pushed status, so the
    // settings are polled until they are back.
    ASSERT_TRUE(waitUntil([this] { return gsettings->values == before; }));
    EXPECT_FALSE(QFile::exists(savedFile()));
}

TEST_F(SystemProxyConnectionTest, TheNextStartAfterACrashPutsBackWhatTheCrashedRunSaved) {
    connectAndWait();
    ASSERT_TRUE(waitUntil([this] { return pointed(); }));
    // The saved file is all a later start has to go by, so it must exist while the connection is
    // still up.
    ASSERT_TRUE(QFile::exists(savedFile()));

    // The run ends here without a disconnect; the next start builds the service afresh over the same data folder.
    SystemProxyService nextStart(container->read(systemProxyPortProvider), savedFile());
    // The new service has not pointed anything itself; what it puts back can only come from the
    // file. The file must then be deleted, or each later start would restore old settings again.
    runTask(nextStart.restore());

    EXPECT_EQ(gsettings->values, before);
    EXPECT_FALSE(QFile::exists(savedFile()));
}

TEST_F(SystemProxyConnectionTest, TheNextStartAfterACrashLeavesAProxyTheUserSetMeanwhile) {
    connectAndWait();
    ASSERT_TRUE(waitUntil([this] { return pointed(); }));
    // The run ends here; before the next start the user points the desktop at a proxy of their own.
    QMap<QString, QString> own = gsettings->values;
    for (const char* schema : {"http", "https", "socks"}) {
        const QString prefix = QStringLiteral("org.gnome.system.proxy.") + QLatin1String(schema);
        own[prefix + QStringLiteral(" host")] = QStringLiteral("'own.example'");
        own[prefix + QStringLiteral(" port")] = QStringLiteral("8080");
    }
    gsettings->values = own;

    SystemProxyService nextStart(container->read(systemProxyPortProvider), savedFile());
    runTask(nextStart.restore());

    // Nothing may be put back, the mode included, since that would turn off the user's proxy. The
    // file still has to go, because what it saved is out of date.
    EXPECT_EQ(gsettings->values, own);
    EXPECT_FALSE(QFile::exists(savedFile()));
}

TEST_F(SystemProxyConnectionTest, InProxyModeTheDesktopIsLeftAlone) {
    // Set before connecting, so the desktop is not pointed first and then put back, which would
    // also end with unchanged settings.
    runTask(container->notifier(ConfigOptions::serviceMode).update(ServiceMode::proxy));
    connectAndWait();
    EXPECT_EQ(gsettings->values, before);
    EXPECT_FALSE(QFile::exists(savedFile()));
}

// The usual port on a machine without a desktop's proxy settings.
class NoDesktopConnectionTest : public ConnectionFixture {};

TEST_F(NoDesktopConnectionTest, WithoutGnomeOrKdeTheConnectionWorksAndSaysWhy) {
    addProfile(QStringLiteral("vless://a@first.example:1#First"));
    connectAndWait();
    // The desktop is looked up once connected, not before the status says so.
    EXPECT_TRUE(waitUntil([this] {
        return linesOf(QStringLiteral("SystemProxyService"))
            .contains(QStringLiteral("I SystemProxyService: no desktop proxy settings (GNOME or KDE) found: "
                                     "only the mixed port serves"));
    }));
    // A missing desktop is only a line in the log. The connection must still be up after that
    // line, as programs can use the mixed port directly.
    EXPECT_TRUE(isData<Connected>());
}

} // namespace
} // namespace zelno::test
