/*
 * Reads and writes the main group of a .desktop file as an ordered list of keys and raw values.
 * parse() feeds each line it accepts to set(), and toBytes() writes the list back in the same
 * order, without the comments and other groups that parse() skipped. Values are neither escaped
 * nor unescaped on the way, so text for an Exec key has to go through quoteExecArgument() first.
 */
#include "platform/linux/desktop_entry.h"

namespace zelno {

namespace {

const QString groupHeader = QStringLiteral("[Desktop Entry]");

} // namespace

QString DesktopEntry::quoteExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        // A single percent sign starts a field code in Exec, so "50%" becomes "50%%".
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    // The string escapes of the file format apply before the quoting rules.
    QString escaped;
    // This pass also doubles the backslashes added above: a$b is first quoted as "a\$b" and ends
    // up in the file as "a\\$b".
    for (const QChar c : quoted) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return escaped;
}

DesktopEntry DesktopEntry::parse(const QByteArray& bytes) {
    DesktopEntry entry;
    bool inGroup = false;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == groupHeader;
            continue;
        }
        // Only the first "=" separates, so "Exec=env A=1 app" keeps "env A=1 app" as its value. A
        // line without one gives -1 and a line with an empty key gives 0; both are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals <= 0)
            continue;
        entry.set(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entry;
}

void DesktopEntry::set(const QString& key, const QString& value) {
    // A key that is set again keeps its first position and takes the new value, so no key is
    // written twice.
    for (auto& [existing, current] : m_values) {
        if (existing == key) {
            current = value;
            return;
        }
    }
    m_values.emplace_back(key, value);
}

std::optional<QString> DesktopEntry::value(const QString& key) const {
    for (const auto& [existing, current] : m_values)
        if (existing == key)
            return current;
    return std::nullopt;
}

QByteArray DesktopEntry::toBytes() const {
    QString text = groupHeader + u'\n';
    for (const auto& [key, value] : m_values)
        text += key + u'=' + value + u'\n';
    return text.toUtf8();
}

} // namespace zelno
