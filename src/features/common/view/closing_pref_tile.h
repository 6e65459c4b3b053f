#pragma once

#include "features/common/view/preference_tile.h"

namespace zelno {

// "Action at closing" with the current action; a tap opens the close-action dialog.
class ClosingPrefTile final : public PreferenceTile {
    Q_OBJECT

public:
    explicit ClosingPrefTile(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showAction();
};

} // namespace zelno
