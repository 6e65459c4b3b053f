/*
 * Finds installed programs by reading launcher files. xdgApplicationFolders gives the folders in
 * order of precedence, scanDesktopEntries walks them and removes duplicates, and parseDesktopEntry
 * turns one file's content into an application or rejects it. The group's values are kept raw when
 * read and unescaped only where they are used. The program's file name taken from the Exec line
 * becomes the package name, which is also what duplicates are recognized by.
 */
#include "features/per_app_proxy/data/desktop_entry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace zelno {

namespace {

// Flags count as set only when written exactly like this; "True" or "1" reads as not set.
const QString kTrue = QStringLiteral("true");

// The escapes of a string value: \s, \n, \t, \r and \\.
QString unescapeValue(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end has nothing to escape and is kept as text.
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            text += u' ';
            break;
        case u'n':
            text += u'\n';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        // Covers the escaped backslash, and any other pair loses its backslash: "\;" gives ";".
        default:
            text += next;
            break;
        }
    }
    return text;
}

// The arguments of an Exec line: split at spaces outside double quotes; inside them a backslash keeps the next
// character.
QStringList execArguments(const QString& exec) {
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Tells an empty quoted argument from no argument at all: a "" b gives three arguments, the
    // middle one empty.
    bool started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Only inside quotes is a backslash special; outside, it is an ordinary character of
            // the argument.
            if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            // A quote does not end the current argument, so a"b c"d is the single argument ab cd.
            quoted = true;
            started = true;
        } else if (c.isSpace()) {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument has no space after it to end it; text after an unclosed quote also ends up
    // here.
    if (started)
        arguments << current;
    return arguments;
}

// The keys a language looks a localized value up under, best first ("pt_BR": pt_BR, pt).
QStringList localeKeys(QString language) {
    // With a modifier there are up to four keys: "sr_RS@latin" gives sr_RS@latin, sr_RS, sr@latin,
    // sr.
    language.replace(u'-', u'_');
    QStringList keys;
    const qsizetype at = language.indexOf(u'@');
    const QString modifier = at < 0 ? QString() : language.mid(at);
    const QString base = at < 0 ? language : language.left(at);
    const QString lang = base.section(u'_', 0, 0);
    if (!modifier.isEmpty())
        keys << base + modifier;
    keys << base;
    if (!modifier.isEmpty() && lang != base)
        keys << lang + modifier;
    if (lang != base)
        keys << lang;
    // An empty language would otherwise look up "Name[]"; without keys the caller goes straight to
    // the default name.
    keys.removeAll(QString());
    return keys;
}

// The key-value pairs of the [Desktop Entry] group; the first of a repeated key counts.
QHash<QString, QString> entryGroup(const QByteArray& content) {
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The next group ends the reading, so the Name and Exec of an action group never mix
            // with those of the entry itself.
            if (inGroup)
                break;
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// Categories are compared as whole list items, with case: "System;Utility;" matches,
// "X-SystemTool;" does not.
bool isSystemEntry(const QHash<QString, QString>& keys) {
    if (keys.value(QStringLiteral("NoDisplay")) == kTrue)
        return true;
    const QStringList categories = keys.value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
    return categories.contains(QStringLiteral("System")) || categories.contains(QStringLiteral("Settings"));
}

} // namespace

// "env LANG=C /usr/bin/foo %U" splits into four arguments; env and LANG=C are passed over and the
// result is "foo". The result is empty when nothing follows env and its settings, or when the line
// is empty.
QString programOfExec(const QString& exec) {
    const QStringList arguments = execArguments(exec);
    qsizetype index = 0;
    if (!arguments.isEmpty() && QFileInfo(arguments.front()).fileName() == QStringLiteral("env")) {
        ++index;
        while (index < arguments.size() && (arguments[index].contains(u'=') || arguments[index].startsWith(u'-')))
            ++index;
    }
    return index < arguments.size() ? QFileInfo(arguments[index]).fileName() : QString();
}

std::optional<AppPackageInfo> parseDesktopEntry(const QByteArray& content, const QString& language) {
    const QHash<QString, QString> keys = entryGroup(content);
    if (keys.value(QStringLiteral("Type")) != QStringLiteral("Application") ||
        keys.value(QStringLiteral("Hidden")) == kTrue)
        return std::nullopt;
    // Unescaping must come before splitting, because the value's escapes lie around the quoting of
    // Exec: four backslashes inside quotes in the file become two here and one in the argument.
    const QString program = programOfExec(unescapeValue(keys.value(QStringLiteral("Exec"))));
    if (program.isEmpty())
        return std::nullopt;
    QString name;
    for (const QString& locale : localeKeys(language)) {
        // An empty localized name counts as missing, so the search goes on to the next key, then
        // to the plain Name and at last to the program.
        name = keys.value(QStringLiteral("Name[") + locale + u']');
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = keys.value(QStringLiteral("Name"));
    return AppPackageInfo{.packageName = program,
                          .name = name.isEmpty() ? program : unescapeValue(name),
                          .iconName = unescapeValue(keys.value(QStringLiteral("Icon"))),
                          .system = isSystemEntry(keys)};
}

std::vector<AppPackageInfo> scanDesktopEntries(const QStringList& applicationFolders, const QString& language) {
    std::vector<AppPackageInfo> apps;
    // Two separate tests for duplicates: the id lets an earlier folder override a file, the
    // package name merges different files that start the same program.
    QSet<QString> seenIds;
    QSet<QString> seenPackages;
    for (const QString& folder : applicationFolders) {
        const QDir root(folder);
        QStringList files;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
        // A directory is walked in no fixed order; sorting makes the choice of the first entry for
        // a program the same on every scan.
        files.sort();
        for (const QString& relative : files) {
            // The desktop-file id: the path below the applications folder, "/" read as "-".
            const QString id = QString(relative).replace(u'/', u'-');
            if (seenIds.contains(id))
                continue;
            // Recorded before the file is opened or parsed, so a Hidden entry in the user's folder
            // also hides the system's entry with that id, though it yields no application itself.
            seenIds.insert(id);
            QFile file(root.filePath(relative));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Reads at most 1 MiB (1 << 20 bytes), so an oversized file cannot fill memory;
            // anything beyond that is ignored.
            auto app = parseDesktopEntry(file.read(1 << 20), language);
            if (!app || seenPackages.contains(app->packageName))
                continue;
            seenPackages.insert(app->packageName);
            apps.push_back(std::move(*app));
        }
    }
    // Stable, so applications with equal names keep the order of their folders and files.
    std::ranges::stable_sort(apps, [](const AppPackageInfo& a, const AppPackageInfo& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return apps;
}

QStringList xdgApplicationFolders() {
    // An unset variable and an empty one both read as empty here, and both get the default.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    QStringList folders{home + QStringLiteral("/applications")};
    for (const QString& dir : dataDirs)
        folders << dir + QStringLiteral("/applications");
    // Keeps the first occurrence, so a folder named twice holds its higher precedence.
    folders.removeDuplicates();
    return folders;
}

} // namespace zelno
