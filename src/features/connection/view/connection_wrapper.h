#pragma once

#include "features/connection/model/connection_status.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

namespace zelno {

// Shows its child unchanged; while it exists the connection notifier and the option notifier live and follow the
// core and the options, from the first frame on.
class ConnectionWrapper final : public QWidget {
    Q_OBJECT

public:
    ConnectionWrapper(ProviderContainer& scope, QWidget* child, QWidget* parent = nullptr);

private:
    ProviderSubscription<AsyncValue<ConnectionStatus>> m_connection;
    ProviderSubscription<AsyncValue<bool>> m_options;
};

} // namespace zelno
