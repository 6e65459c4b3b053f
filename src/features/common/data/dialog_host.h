#pragma once

#include "features/common/data/dialog_request.h"
#include "state/providers.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Where dialogs and sheets appear: the root of the window's content, above the shell and every page. Each
// operation completes when the dialog or sheet closes; several can be open, stacked.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    virtual QCoro::Task<DialogAnswer> showDialog(DialogRequest request) = 0;
    virtual QCoro::Task<> showSheet(SheetRequest request) = 0;
};

// The host of the mounted root component, if any: the root attaches itself while it is on screen. Without one,
// every dialog and sheet operation completes at once with none and shows nothing.
class RootNavigator final {
public:
    void attach(std::shared_ptr<DialogHost> host) { m_host = std::move(host); }
    void detach(const DialogHost* host) {
        if (m_host.lock().get() == host)
            m_host.reset();
    }
    std::shared_ptr<DialogHost> host() const { return m_host.lock(); }

private:
    std::weak_ptr<DialogHost> m_host;
};

QString textOf(const std::shared_ptr<RootNavigator>& navigator);

ZELNO_STATE_INSTANCES(extern, std::shared_ptr<RootNavigator>)
ZELNO_PROVIDER_INSTANCES(extern, std::shared_ptr<RootNavigator>)
extern const Provider<std::shared_ptr<RootNavigator>> rootNavKeyProvider;

} // namespace zelno
