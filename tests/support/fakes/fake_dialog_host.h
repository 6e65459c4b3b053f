#pragma once

#include "features/common/data/dialog_host.h"
#include "state/completion.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace zelno::test {

// Shows nothing: records each dialog and sheet and answers dialogs from a queue of answers (dismissed when empty).
class FakeDialogHost final : public DialogHost {
public:
    QCoro::Task<DialogAnswer> showDialog(DialogRequest request) override;
    QCoro::Task<> showSheet(SheetRequest request) override;

    // While set and not completed, dialogs stay open: each answers once it completes.
    std::shared_ptr<Completion<void>> holdOpen;
    std::deque<DialogAnswer> answers;
    std::vector<DialogRequest> dialogs;
    std::vector<SheetRequest> sheets;
};

// "confirmation: <title> | <message>", "sheet: addProfile <url>" and the like, for exact comparisons.
QString describeRequest(const DialogRequest& request);
QString describeSheet(const SheetRequest& request);

} // namespace zelno::test
