#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace zelno {

// One entry of the tray's context menu, as the tray draws it.
struct TrayMenuEntry {
    enum class Type { normal, checkbox, submenu, separator };

    std::optional<QString> key{};
    Type type = Type::normal;
    QString label{};
    QString icon{};
    bool checked = false;
    bool disabled = false;
    std::vector<TrayMenuEntry> submenu{};

    bool operator==(const TrayMenuEntry&) const = default;
};

// "normal", "checkbox", "submenu" or "separator".
QString textOf(TrayMenuEntry::Type type);
// One line per entry, sub-entries indented: `<type> [key] "label" (checked, disabled)`.
QString textOf(const TrayMenuEntry& entry);

} // namespace zelno
