#pragma once

#include "core/db/app_proxy_mode.h"
#include "core/logger/logger.h"
#include "features/per_app_proxy/model/per_app_list.h"
#include "features/per_app_proxy/model/per_app_proxy_backup.h"
#include "state/providers.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The live selection of one per-app list (none: the mode is off, an empty selection) and every change to it: ticks,
// automatic selection, clearing, and backups through the clipboard and files. The operations that change a list fail
// on the notifier of none, before touching anything. Backups report their outcome in toasts and answer whether they
// succeeded.
class PerAppProxy : public StreamNotifier<PerAppSelection, std::optional<AppProxyMode>> {
public:
    Stream<PerAppSelection> build(Ref& ref) override;

    QCoro::Task<> updatePkg(QString pkgName);
    // Also forgets the automatic selection's region and when it last ran.
    QCoro::Task<> clearAutoSelected();
    // Also forgets the automatic selection's region.
    QCoro::Task<> clearAll();
    QCoro::Task<> revertForceDeselection();
    // Asks for the automatic selection of the region option; true when it was applied.
    QCoro::Task<bool> applyAutoSelection();
    // There is nowhere to share to: false.
    QCoro::Task<bool> shareOnGithub();

    QCoro::Task<bool> exportClipboard();
    QCoro::Task<bool> exportFile();
    // Each reads the backup first: what holds none is refused without a question; a backup replaces the selections
    // once the user confirms. A file dialog closed without a choice changes nothing and says nothing.
    QCoro::Task<bool> importClipboard();
    QCoro::Task<bool> importFile();

private:
    // The list kind; throws on the notifier of none.
    AppProxyMode requireMode() const;
    // The user's choices of both lists.
    QCoro::Task<PerAppProxyBackup> exportBackup();
    // Asks whether the backup `reading` yields may replace the selections, then imports it. A failure, the read's
    // included, is logged as `failureLog` and shown in a toast; no backup to read (none chosen) and declining change
    // nothing and show nothing.
    QCoro::Task<bool> importBackup(QCoro::Task<std::optional<PerAppProxyBackup>> reading, QString failureLog);

    const Logger m_logger = Logger(QStringLiteral("PerAppProxy"));
};

inline const auto perAppProxyProvider =
    StreamNotifierProvider<PerAppProxy>::family<std::optional<AppProxyMode>>("perAppProxyProvider").autoDispose();

} // namespace zelno
