#pragma once

#include "features/home/model/connect_button_state.h"
#include "state/providers.h"

namespace zelno {

// The connect button as the connection, the active proxy's delay and the catalogue make it; English until the
// catalogue is loaded.
ConnectButtonState watchConnectButtonState(Ref& ref);

inline const auto connectButtonStateProvider =
    Provider<ConnectButtonState>("connectButtonStateProvider", watchConnectButtonState).autoDispose();

} // namespace zelno
