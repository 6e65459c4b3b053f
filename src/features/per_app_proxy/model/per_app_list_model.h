#pragma once

#include "features/per_app_proxy/model/per_app_list.h"

#include <QAbstractListModel>
#include <vector>

namespace zelno {

// The applications of the per-app page, one row each, with their flags in the list in force. A new selection only
// changes the rows whose flags changed; the order changes only through setApps.
class PerAppListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        packageNameRole = Qt::UserRole + 1,
        iconNameRole,
        // Whether the user took the application out of an automatic choice (flags 2, 3, 6, 7).
        forceDeselectedRole,
    };

    explicit PerAppListModel(QObject* parent = nullptr);

    // A new list, in its order, with its selection.
    void setApps(std::vector<AppPackageInfo> apps, PerAppSelection selection);
    void setSelection(PerAppSelection selection);

    const std::vector<AppPackageInfo>& apps() const { return m_apps; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the name; check state: unticked without a row, else the flags' tri-state (partly: undecided).
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::optional<qint64> flagsOf(const QString& packageName) const;

    std::vector<AppPackageInfo> m_apps;
    PerAppSelection m_selection;
};

} // namespace zelno
