#pragma once

#include "core/db/app_proxy_entry.h"
#include "core/db/app_proxy_mode.h"
#include "core/db/db.h"
#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "features/per_app_proxy/model/pkg_flag.h"
#include "state/stream.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// The rows of `app_proxy_entries` and the flag arithmetic of every change to them. Each change is one transaction on
// the database worker, so it takes effect whole or not at all; package names are always bound, never part of SQL.
// No row with flags 0 is ever left behind.
class AppProxyDao final {
public:
    explicit AppProxyDao(std::shared_ptr<Db> db);

    // The user ticks or unticks a package: no row gets 1; a row without the automatic bit goes; an automatic row
    // cycles 4, 5, 6, 4.
    QCoro::Task<void> updatePkg(AppProxyMode mode, QString pkgName);
    // Rows chosen only automatically go; the others lose the automatic bit.
    QCoro::Task<void> clearAutoSelected(AppProxyMode mode);
    // The user's deselections are undone; rows left with nothing go.
    QCoro::Task<void> revertForceDeselection(AppProxyMode mode);
    // The automatic choice becomes `pkgNames`, keeping what the user decided.
    QCoro::Task<void> applyAutoSelection(QSet<QString> pkgNames, AppProxyMode mode);
    // The rows of `mode` among `pkgNames`, again after every change of the table. An empty set yields one empty list
    // and ends, without a query.
    Stream<std::vector<AppProxyEntry>> watchFilterForDisplay(AppProxyMode mode, QSet<QString> pkgNames);
    // The names whose rows in `mode` have the flag's bit, in the table's order.
    QCoro::Task<QStringList> getPkgsByFlag(PkgFlag flag, AppProxyMode mode);
    // The user's bits of both lists become those of `backup`; automatic bits stay.
    QCoro::Task<void> importPkgs(PerAppProxyBackup backup);
    QCoro::Task<void> clearAll(AppProxyMode mode);

private:
    std::shared_ptr<Db> m_db;
};

using AppProxyDataSource = AppProxyDao;

QString textOf(const std::shared_ptr<AppProxyDao>& dao);

} // namespace zelno
