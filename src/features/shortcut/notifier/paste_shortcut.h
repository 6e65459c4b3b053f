#pragma once

#include "state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace zelno {

// The paste shortcut outside text fields: the clipboard's text (empty when it holds none) opens the add-profile
// sheet as it is, without the question a link handed over by another program gets, since the user pasted it.
// Nothing happens while no root navigator can show the sheet.
class PasteShortcut final {
public:
    PasteShortcut() = delete;

    static QCoro::Task<> paste(ProviderContainer* scope);
};

} // namespace zelno
