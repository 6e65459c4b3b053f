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
    QCoro::Task<> reapply(bool running, std::optional<SingboxConfigOption> lastApplied,
                          std::optional<SingboxConfigOption> previous, SingboxConfigOption next);
    std::optional<QString> exportText(bool excludePrivate);
    QCoro::Task<> importText(QString text);

    // When the last record change was taken up; kept across builds.
    std::optional<SteadyTime> m_lastHandled;
};

inline const auto configOptionNotifierProvider =
    AsyncNotifierProvider<ConfigOptionNotifier>(QStringLiteral("configOptionNotifierProvider"));

} // namespace zelno
