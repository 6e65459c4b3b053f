#pragma once

#include "features/common/view/dialog_content.h"

namespace zelno {

// The contents of the dialogs about closing the window.
QWidget* actionAtClosingDialog(const dialog::ActionAtClosing& request, const Translations& t, const DialogClose& close,
                               ProviderContainer& container);
QWidget* windowClosingDialog(const dialog::WindowClosing& request, const Translations& t, const DialogClose& close,
                             ProviderContainer& container);

} // namespace zelno
