/*
 * Plays the user's part for dialogs and sheets, and turns recorded requests into short text for
 * tests to compare. A dialog is recorded, then held if the test asks for that, then answered from
 * the front of the queue; a sheet is recorded and finishes at once.
 */
#include "fakes/fake_dialog_host.h"

namespace zelno::test {

QCoro::Task<DialogAnswer> FakeDialogHost::showDialog(DialogRequest request) {
    // Recorded before the wait, so a test can inspect a dialog that is still open.
    dialogs.push_back(std::move(request));
    if (const auto held = holdOpen)
        co_await held->wait();
    // Looked at after the wait, so an answer queued while the dialog is held still counts.
    if (answers.empty())
        co_return DialogAnswer::dismissed();
    DialogAnswer answer = answers.front();
    answers.pop_front();
    co_return answer;
}

QCoro::Task<> FakeDialogHost::showSheet(SheetRequest request) {
    sheets.push_back(std::move(request));
    co_return;
}

QString describeRequest(const DialogRequest& request) {
    return std::visit(
        [](const auto& r) -> QString {
            using R = std::decay_t<decltype(r)>;
            // The branches must be `if constexpr`, as request types have different fields and a
            // plain `if` would compile each branch for each type. A picker titled "Mode" with
            // labels A and B and index 1 gives "picker: Mode | A,B | 1"; types without a branch
            // give "dialog".
            if constexpr (std::is_same_v<R, dialog::Confirmation>)
                return QStringLiteral("confirmation: ") + r.title + QStringLiteral(" | ") + r.message;
            else if constexpr (std::is_same_v<R, dialog::Ok>)
                return QStringLiteral("ok: ") + r.title + QStringLiteral(" | ") + r.message;
            else if constexpr (std::is_same_v<R, dialog::CustomAlert>)
                return QStringLiteral("alert: ") + r.title.value_or(QStringLiteral("<none>")) + QStringLiteral(" | ") +
                       r.message;
            else if constexpr (std::is_same_v<R, dialog::SettingInput>)
                return QStringLiteral("input: ") + r.title + QStringLiteral(" | ") + r.text;
            else if constexpr (std::is_same_v<R, dialog::SettingPicker>)
                return QStringLiteral("picker: ") + r.title + QStringLiteral(" | ") + r.labels.join(u',') +
                       QStringLiteral(" | ") + QString::number(r.selected);
            else if constexpr (std::is_same_v<R, dialog::SettingRadio>)
                return QStringLiteral("radio: ") + r.title + QStringLiteral(" | ") + r.labels.join(u',') +
                       QStringLiteral(" | ") + QString::number(r.selected);
            else if constexpr (std::is_same_v<R, dialog::ChainLicense>)
                return QStringLiteral("license: ") + textOf(r.mode);
            else if constexpr (std::is_same_v<R, dialog::WindowClosing>)
                return QStringLiteral("windowClosing");
            else
                return QStringLiteral("dialog");
        },
        request);
}

QString describeSheet(const SheetRequest& request) {
    return std::visit(
        [](const auto& r) -> QString {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, sheet::AddProfile>)
                return QStringLiteral("addProfile ") + r.url.value_or(QStringLiteral("<none>"));
            else if constexpr (std::is_same_v<R, sheet::AutoAppsSelection>)
                return QStringLiteral("autoAppsSelection ") + textOf(r.mode);
            else
                return QStringLiteral("sheet");
        },
        request);
}

} // namespace zelno::test
