#pragma once

#include "singbox/model/singbox_config_option.h"
#include "state/providers.h"
#include "state/scheduler.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Keeps a running core in step with the options and moves them in and out of the app: while connected, a changed
// option record reconnects (or, when the TUN switch changed, disconnects and connects again); the options export to
// a file or the clipboard, import back from either, and reset to their defaults.
//
// Re-applies are spaced: a change that comes inside the guard after the last one taken up, or while a re-apply still
// runs, waits, and once both are over the core gets the newest record in one more re-apply.
class ConfigOptionNotifier : public AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(Ref& ref) override;

    // Each answers true when the export was written. `excludePrivate` leaves out the LAN-sharing password and both
    // licence keys.
    QCoro::Task<bool> exportJsonFile(bool excludePrivate = true);
    QCoro::Task<bool> exportJsonClipboard(bool excludePrivate = true);
    // Each answers true when the import ran. Only valid values of the catalogue's paths are written.
    QCoro::Task<bool> importFromJsonFile();
    QCoro::Task<bool> importFromClipboard();
    // Resets every entry that has a path, then builds again.
    QCoro::Task<> resetOption();

private:
    void onRecordChanged(bool running, const std::optional<SingboxConfigOption>& lastApplied,
                         const SingboxConfigOption* previous, const SingboxConfigOption& next);
    // Runs the change that waits, once the guard is over, no re-apply runs and the connection is up.
    void takeUpWaitingChange();
    void startReapply(SingboxConfigOption next);
    QCoro::Task<> reapply(SingboxConfigOption next);
    QCoro::Task<> reconnectFor(SingboxConfigOption next);
    std::optional<QString> exportText(bool excludePrivate);
    QCoro::Task<> importText(QString text);

    // Kept across builds, which every start and stop of the connection causes.
    // When the last record change was taken up.
    std::optional<SteadyTime> m_lastHandled;
    bool m_running = false;
    bool m_reapplying = false;
    // A change came that no re-apply has taken up yet.
    bool m_changeWaiting = false;
    Timer m_guardEnd;
};

inline const auto configOptionNotifierProvider =
    AsyncNotifierProvider<ConfigOptionNotifier>(QStringLiteral("configOptionNotifierProvider"));

} // namespace zelno
