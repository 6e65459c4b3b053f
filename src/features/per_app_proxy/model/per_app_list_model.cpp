/*
 * Shows the applications and their flags to a list view. The rows come from m_apps, while the
 * check state and the deselected mark are looked up in m_selection by package name at each call of
 * data. setApps replaces both and resets the view; setSelection replaces only the flags and leaves
 * the rows where they are.
 */
#include "features/per_app_proxy/model/per_app_list_model.h"

#include "features/per_app_proxy/model/pkg_flag.h"

namespace zelno {

PerAppListModel::PerAppListModel(QObject* parent)
    : QAbstractListModel(parent) {}

void PerAppListModel::setApps(std::vector<AppPackageInfo> apps, PerAppSelection selection) {
    beginResetModel();
    m_apps = std::move(apps);
    m_selection = std::move(selection);
    endResetModel();
}

// Reports one range from the first to the last row that differs: if rows 1 and 4 changed, rows 1
// to 4 are announced, including the unchanged ones between.
void PerAppListModel::setSelection(PerAppSelection selection) {
    int first = -1;
    int last = -1;
    for (int row = 0; row < static_cast<int>(m_apps.size()); ++row) {
        const QString& name = m_apps[row].packageName;
        const auto before = m_selection.find(name);
        const auto after = selection.find(name);
        // Equal means absent from both maps or present in both with the same flags. The order of
        // the tests matters: the iterators are read only once both are known to be found.
        const bool same = (before == m_selection.end()) == (after == selection.end()) &&
                          (after == selection.end() || before->second == after->second);
        if (same)
            continue;
        if (first < 0)
            first = row;
        last = row;
    }
    // Replaced before the signal, because a view may call data while handling it and must see the
    // new flags.
    m_selection = std::move(selection);
    if (first >= 0)
        emit dataChanged(index(first), index(last));
}

int PerAppListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_apps.size());
}

std::optional<qint64> PerAppListModel::flagsOf(const QString& packageName) const {
    const auto found = m_selection.find(packageName);
    return found == m_selection.end() ? std::nullopt : std::optional(found->second);
}

QVariant PerAppListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppPackageInfo& app = m_apps[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return app.name;
    case packageNameRole:
        return app.packageName;
    case iconNameRole:
        return app.iconName;
    case forceDeselectedRole: {
        const auto flags = flagsOf(app.packageName);
        return flags && isForceDeselected(*flags);
    }
    case Qt::CheckStateRole: {
        const auto flags = flagsOf(app.packageName);
        // An application without a row is in neither state of choice and shows as unticked.
        if (!flags)
            return Qt::Unchecked;
        const std::optional<bool> value = checkboxValue(*flags);
        // No value from checkboxValue stands for the third state of the box.
        if (!value)
            return Qt::PartiallyChecked;
        return *value ? Qt::Checked : Qt::Unchecked;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PerAppListModel::roleNames() const {
    // Starts from the base class's names, so "display" and the other standard roles stay usable by
    // name.
    auto names = QAbstractListModel::roleNames();
    names.insert(packageNameRole, "packageName");
    names.insert(iconNameRole, "iconName");
    names.insert(forceDeselectedRole, "forceDeselected");
    return names;
}

} // namespace zelno

#include "moc_per_app_list_model.cpp"
