#pragma once

#include "features/common/data/dialog_host.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

namespace zelno {

class ProviderContainer;

// Dialogs and sheets as layers over the root widget (see ModalOverlay): each request becomes a card or a sheet, and
// the operation completes when it closes. Sheets of later features plug in through setSheetContent.
class WidgetDialogHost final : public DialogHost {
public:
    using SheetContent = std::function<QWidget*(const SheetRequest& request, ProviderContainer& container)>;

    WidgetDialogHost(QWidget* root, ProviderContainer& container);

    QCoro::Task<DialogAnswer> showDialog(DialogRequest request) override;
    QCoro::Task<> showSheet(SheetRequest request) override;

    // The content of the sheets of kind `index` (the request's variant index); a sheet without one shows its title.
    static void setSheetContent(std::size_t index, SheetContent content);

private:
    QPointer<QWidget> m_root;
    ProviderContainer& m_container;
    static inline std::map<std::size_t, SheetContent> s_sheetContents;
};

} // namespace zelno
