#pragma once

#include "features/proxy/model/proxy_group.h"

#include <QAbstractListModel>
#include <optional>
#include <vector>

namespace zelno {

// The items of the shown outbound group as list rows. A new group arrives as row changes, not a reset: the same
// items in another order move rows (a layout change), changed delays and selections change rows in place, and a
// longer or shorter group inserts or removes rows at the end, so the scroll position and the current row survive.
class ProxiesListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        TagRole = Qt::UserRole + 1,
        TypeRole,
        GroupSuffixRole,
        DelayRole,
        SelectedRole,
        CarriedTrafficRole,
        CountryCodeRole,
        OrganisationRole,
    };

    explicit ProxiesListModel(QObject* parent = nullptr);

    void setGroup(const ProxyGroup& group);
    const ProxyGroup& group() const { return m_group; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // The group whose item a row shows: the new group's for rows being inserted.
    const ProxyGroup& groupAt(int row) const;
    bool isSelected(int row) const;
    bool isSameOrder(const ProxyGroup& next) const;
    void replaceInPlace(const ProxyGroup& next);
    void moveByCoreOrder(const ProxyGroup& next);
    bool reorders(const ProxyGroup& next) const;
    void moveTo(const ProxyGroup& next);
    // Shows `next`, the row of each shown item moving to `targetOfRow[row]`.
    void moveRows(const ProxyGroup& next, const std::vector<int>& targetOfRow);
    void resize(const ProxyGroup& next);
    void markChanged(const ProxyGroup& previous);

    ProxyGroup m_group;
    // The new group while its extra rows are being inserted.
    std::optional<ProxyGroup> m_tail;
    int m_rows = 0;
};

} // namespace zelno
