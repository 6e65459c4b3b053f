#pragma once

#include "features/common/view/preference_tile.h"

namespace zelno {

// "Language" with the current language's own name; a tap opens the language picker.
class LocalePrefTile final : public PreferenceTile {
    Q_OBJECT

public:
    explicit LocalePrefTile(ProviderContainer& container, QWidget* parent = nullptr);
};

} // namespace zelno
