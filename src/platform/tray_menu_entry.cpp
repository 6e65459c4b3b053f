/*
 * Renders a tray menu entry and its sub-entries as indented text, walking the tree depth first.
 * The recursion adds to one shared list of lines, which is joined at the end, so the text has no
 * trailing newline.
 */
#include "platform/tray_menu_entry.h"

#include <QStringList>

namespace zelno {

namespace {

// A checked and disabled checkbox with key `a` and label `B` gives `checkbox [a] "B" (checked,
// disabled)`. The icon is left out, so entries that differ only there read the same.
void describeInto(const TrayMenuEntry& entry, const QString& indent, QStringList& lines) {
    QString line = indent + textOf(entry.type);
    if (entry.key)
        line += QStringLiteral(" [") + *entry.key + u']';
    if (!entry.label.isEmpty())
        line += QStringLiteral(" \"") + entry.label + u'"';
    QStringList flags;
    if (entry.checked)
        flags << QStringLiteral("checked");
    if (entry.disabled)
        flags << QStringLiteral("disabled");
    if (!flags.isEmpty())
        line += QStringLiteral(" (") + flags.join(QStringLiteral(", ")) + u')';
    lines << line;
    for (const TrayMenuEntry& child : entry.submenu)
        describeInto(child, indent + QStringLiteral("  "), lines);
}

} // namespace

QString textOf(TrayMenuEntry::Type type) {
    switch (type) {
    case TrayMenuEntry::Type::normal:
        return QStringLiteral("normal");
    case TrayMenuEntry::Type::checkbox:
        return QStringLiteral("checkbox");
    case TrayMenuEntry::Type::submenu:
        return QStringLiteral("submenu");
    case TrayMenuEntry::Type::separator:
        return QStringLiteral("separator");
    }
    return {};
}

QString textOf(const TrayMenuEntry& entry) {
    QStringList lines;
    describeInto(entry, {}, lines);
    return lines.join(u'\n');
}

} // namespace zelno
