#pragma once

#include "features/common/data/dialog_host.h"
#include "state/providers.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The one place that opens bottom sheets, on the root navigator; each operation completes when its sheet closes.
// Nothing opens without a mounted root.
class BottomSheetsNotifier final : public Notifier<bool> {
public:
    bool build(Ref& ref) override;

    // A link that came from outside the app is confirmed first, naming the host of the subscription it carries.
    QCoro::Task<> showAddProfile(std::optional<QString> url = std::nullopt, bool triggeredByDeepLink = false);
    QCoro::Task<> showQuickSettings();
    QCoro::Task<> showProfilesOverview();
    QCoro::Task<> showPredefinedRules();
    QCoro::Task<> showAutoAppsSelection(AppProxyMode mode);

private:
    static QCoro::Task<> show(ProviderContainer* container, SheetRequest request);
    ProviderContainer* container() const { return &ref().container(); }
};

inline const auto bottomSheetsNotifierProvider =
    NotifierProvider<BottomSheetsNotifier>("bottomSheetsNotifierProvider").autoDispose();

// The host a deep link names to the user: that of the subscription it carries, else its own.
QString deepLinkHost(const QString& url);

} // namespace zelno
