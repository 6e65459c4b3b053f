#pragma once

#include "features/common/data/dialog_host.h"
#include "features/common/view/dialog_content.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

namespace zelno {

class ProviderContainer;

// Dialogs and sheets as layers over the root widget (see ModalOverlay): the frame of each request, a dialog's card or a
// sheet with its handle, around the content its kind has in the tables; the operation completes when it closes. A
// dialog without content completes at once with none; a sheet without content shows its title.
class WidgetDialogHost final : public DialogHost {
public:
    using SheetContent = std::function<QWidget*(const SheetRequest& request, ProviderContainer& container)>;
    // By sheet kind (see sheetKind).
    using SheetContents = std::map<std::size_t, SheetContent>;

    WidgetDialogHost(QWidget* root, ProviderContainer& container, DialogContents dialogs, SheetContents sheets = {});

    QCoro::Task<DialogAnswer> showDialog(DialogRequest request) override;
    QCoro::Task<> showSheet(SheetRequest request) override;

private:
    QPointer<QWidget> m_root;
    ProviderContainer& m_container;
    const DialogContents m_dialogs;
    const SheetContents m_sheets;
};

} // namespace zelno
