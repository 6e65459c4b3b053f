#pragma once

#include "features/common/view/dialog_content.h"

namespace zelno {

// The content of the dialog about one outbound: its details, links open in the browser.
QWidget* proxyInfoDialog(const dialog::ProxyInfo& request, const Translations& t, const DialogClose& close,
                         ProviderContainer& container);

} // namespace zelno
