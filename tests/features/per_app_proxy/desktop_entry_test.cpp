/*
 * Checks how desktop entry files become a list of applications, in three stages: parsing one file,
 * scanning folders in order of precedence, and finding those folders from the environment. The
 * parser is fed byte strings directly, while the scan works on real files under a temporary root.
 * What identifies an application is the file name of the program in its Exec line, and both the
 * parser's results and the removal of duplicates in the scan rest on it.
 */
#include "features/per_app_proxy/data/desktop_entry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelno {
namespace {

// Contains what a parser can trip over: a comment before the first group, names with and without a
// country, a %u placeholder after the program, and a second group whose Name and Exec must not
// replace those of the entry itself.
const QByteArray kFirefox = R"(# A comment
[Desktop Entry]
Version=1.0
Name=Firefox Web Browser
Name[fa]=مرورگر فایرفاکس
Name[pt]=Navegador Firefox
Name[pt_BR]=Navegador Web Firefox
Name[zh_CN]=Firefox 网络浏览器
Exec=/usr/lib/firefox/firefox %u
Icon=firefox
Type=Application
Categories=GNOME;GTK;Network;WebBrowser;

[Desktop Action new-window]
Name=Open a New Window
Exec=/usr/lib/firefox/other-program -new-window
)";

struct EntryCase {
    const char* title;
    QByteArray content;
    const char* language;
    // Empty when the content must not yield an application.
    std::optional<AppPackageInfo> expected;
};

// pt_BR takes its own name over the one for pt, and tr, which has none, takes the plain Name. In
// the Exec line with env, the command and its two assignments are skipped and the quoted path
// stays whole, which leaves "tool box". An entry hidden from menus or in the settings category is
// kept and marked as system, whereas Hidden, another type, an empty Exec or a foreign group gives
// no result.
const EntryCase kEntryCases[] = {
    {"country variant", kFirefox, "pt_BR",
     AppPackageInfo{.packageName = QStringLiteral("firefox"),
                    .name = QStringLiteral("Navegador Web Firefox"),
                    .iconName = QStringLiteral("firefox")}},
    {"language without country", kFirefox, "fa",
     AppPackageInfo{.packageName = QStringLiteral("firefox"),
                    .name = QStringLiteral("مرورگر فایرفاکس"),
                    .iconName = QStringLiteral("firefox")}},
    {"untranslated language", kFirefox, "tr",
     AppPackageInfo{.packageName = QStringLiteral("firefox"),
                    .name = QStringLiteral("Firefox Web Browser"),
                    .iconName = QStringLiteral("firefox")}},
    {"quoted program through env, hidden from menus",
     "[Desktop Entry]\nType=Application\nName=Tool\\sBox\nNoDisplay=true\n"
     "Exec=env LANG=C GDK_BACKEND=x11 \"/opt/My Apps/tool box\" --flag\n",
     "en",
     AppPackageInfo{.packageName = QStringLiteral("tool box"), .name = QStringLiteral("Tool Box"), .system = true}},
    {"settings category", "[Desktop Entry]\nType=Application\nName=Display\nExec=displays\nCategories=GTK;Settings;\n",
     "en",
     AppPackageInfo{.packageName = QStringLiteral("displays"), .name = QStringLiteral("Display"), .system = true}},
    {"no name", "[Desktop Entry]\nType=Application\nExec=xterm -e top\n", "en",
     AppPackageInfo{.packageName = QStringLiteral("xterm"), .name = QStringLiteral("xterm")}},
    {"link", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n", "en", std::nullopt},
    {"removed", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n", "en", std::nullopt},
    {"no program", "[Desktop Entry]\nType=Application\nName=Nothing\nExec=\n", "en", std::nullopt},
    {"keys outside the entry group", "[Other]\nType=Application\nExec=stray\n", "en", std::nullopt},
};

TEST(DesktopEntryTest, EntriesGiveTheirProgramNameAndIcon) {
    for (const EntryCase& c : kEntryCases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(parseDesktopEntry(c.content, QString::fromUtf8(c.language)), c.expected);
    }
}

// Creates the parent folders first, since a relative name such as kde/calc.desktop lies in a
// subfolder. The assertions need a void function and leave just this helper when they fail, not
// the calling test.
void writeEntry(const QString& folder, const QString& relative, const QByteArray& content) {
    const QString path = folder + u'/' + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(DesktopEntryTest, EarlierFoldersHideLaterEntriesOfTheSameIdAndEachProgramCountsOnce) {
    QTemporaryDir root;
    const QString user = root.filePath(QStringLiteral("home/applications"));
    const QString system = root.filePath(QStringLiteral("usr/applications"));
    writeEntry(user, QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nName=My editor\nExec=ed\n");
    // Has no program of its own; its purpose is to hide the system entry of the same name, so "R"
    // must not appear in the result.
    writeEntry(user, QStringLiteral("removed.desktop"), "[Desktop Entry]\nType=Application\nHidden=true\n");
    writeEntry(system, QStringLiteral("editor.desktop"), "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed\n");
    writeEntry(system, QStringLiteral("removed.desktop"), "[Desktop Entry]\nType=Application\nName=R\nExec=r\n");
    writeEntry(system, QStringLiteral("kde/calc.desktop"),
               "[Desktop Entry]\nType=Application\nName=calc\nExec=kcalc\n");
    // Starts the same program as kde/calc.desktop under another id, so the two must be reduced to
    // one application.
    writeEntry(system, QStringLiteral("kcalc-again.desktop"),
               "[Desktop Entry]\nType=Application\nName=Another calc\nExec=kcalc\n");
    // A valid entry with the wrong file extension, which the scan has to pass over.
    writeEntry(system, QStringLiteral("notes.txt"), "[Desktop Entry]\nType=Application\nName=N\nExec=n\n");

    // Earlier folders win, so the user's folder comes before the system's. The last one does not
    // exist and must simply add nothing.
    const auto apps =
        scanDesktopEntries({user, system, root.filePath(QStringLiteral("missing"))}, QStringLiteral("en"));
    QStringList seen;
    for (const AppPackageInfo& app : apps)
        seen << app.name + u'=' + app.packageName;
    // The list is compared as a whole, so the order of the applications counts too, as does the
    // absence of the hidden and repeated ones.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Another calc=kcalc"), QStringLiteral("My editor=ed")}));
}

TEST(DesktopEntryTest, ApplicationFoldersFollowTheXdgVariables) {
    qputenv("XDG_DATA_HOME", "/home/u/.data");
    // /usr/share is listed twice and must appear once, at its first place. The folder from
    // XDG_DATA_HOME comes before all of these.
    qputenv("XDG_DATA_DIRS", "/usr/share:/var/lib/flatpak/exports/share:/usr/share");
    EXPECT_EQ(xdgApplicationFolders(),
              (QStringList{QStringLiteral("/home/u/.data/applications"), QStringLiteral("/usr/share/applications"),
                           QStringLiteral("/var/lib/flatpak/exports/share/applications")}));
    // With both variables removed, the second half checks the fallback folders, again with the one
    // under the home directory first.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(xdgApplicationFolders(), (QStringList{QDir::homePath() + QStringLiteral("/.local/share/applications"),
                                                    QStringLiteral("/usr/local/share/applications"),
                                                    QStringLiteral("/usr/share/applications")}));
}

} // namespace
} // namespace zelno
