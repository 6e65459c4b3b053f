#pragma once

#include "features/home/model/connect_button_state.h"

#include <qcoro/qcorotask.h>

namespace zelno {

class ProviderContainer;

// Carries out a tap on the connect button. Connecting without an active profile shows the no-profile notice and,
// once it is closed, the add-profile sheet, leaving the connection alone; otherwise the connection starts only after
// the experimental-feature notice is accepted. Disconnecting needs no question.
QCoro::Task<> runConnectTap(ProviderContainer& container, ConnectButtonTap tap);

} // namespace zelno
