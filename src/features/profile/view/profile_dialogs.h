#pragma once

#include "features/common/view/dialog_content.h"

namespace zelno {

// The contents of the dialogs about profiles.
QWidget* noActiveProfileDialog(const dialog::NoActiveProfile& request, const Translations& t, const DialogClose& close,
                               ProviderContainer& container);
QWidget* sortProfilesDialog(const dialog::SortProfiles& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container);

} // namespace zelno
