#pragma once

#include "features/common/view/dialog_content.h"

namespace zelno {

// The contents of the dialogs before a chained or experimental connection: the licence to agree to and the notice.
QWidget* chainLicenseDialog(const dialog::ChainLicense& request, const Translations& t, const DialogClose& close,
                            ProviderContainer& container);
QWidget* experimentalNoticeDialog(const dialog::ExperimentalNotice& request, const Translations& t,
                                  const DialogClose& close, ProviderContainer& container);

} // namespace zelno
