#pragma once

#include "config.pb.h"
#include "core/db/app_proxy_mode.h"
#include "core/preferences/actions_at_closing.h"
#include "qcore.pb.h"
#include "singbox/model/chain_mode.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace zelno {

// What each dialog shows. The dialog host builds the dialog from it; the rules that turn an answer into the
// caller's value live in DialogNotifier.
namespace dialog {

struct Confirmation {
    QString title{};
    QString message{};
    std::optional<QString> positiveText{};
};
struct Ok {
    QString title{};
    QString message{};
};
struct CustomAlert {
    std::optional<QString> title{};
    QString message{};
};
struct SettingText {
    QString title{};
    QString value{};
    // An error text for a refused value, none for a valid one.
    std::function<std::optional<QString>(const QString&)> validator{};
};
struct SettingSlider {
    QString title{};
    double value = 1;
    double minimum = 1;
    double maximum = 60;
    int divisions = 60;
    std::function<QString(double)> labelBuilder{};
};
struct SettingInput {
    QString title{};
    QString text{};
    bool digitsOnly = false;
    // With possible values the field suggests them while typing.
    std::optional<QStringList> possibleValues{};
    // A password or key: the field shows bullets instead of the text.
    bool secret = false;
};
struct SettingPicker {
    QString title{};
    QStringList labels{};
    int selected = -1;
    bool showFlag = false;
};
struct SettingRadio {
    QString title{};
    QStringList labels{};
    int selected = -1;
};
struct SettingCheckbox {
    QString title{};
    std::vector<config::Protocol> selected{};
    std::map<QString, QString> labels{};
};
struct ActionAtClosing {
    ActionsAtClosing current = ActionsAtClosing::ask;
};
struct WindowClosing {};
struct NoActiveProfile {};
struct SortProfiles {};
struct ProxyInfo {
    qcore::OutboundInfo outbound{};
};
struct ChainLicense {
    ChainMode mode = ChainMode::psiphon;
};
struct ExperimentalNotice {};
struct QrCode {
    QString data{};
    QString message{};
};
// The offer of a newer version; accepted is the download.
struct Update {
    QString latestVersion{};
    QString releaseNotes{};
};

} // namespace dialog

using DialogRequest =
    std::variant<dialog::Confirmation, dialog::Ok, dialog::CustomAlert, dialog::SettingText, dialog::SettingSlider,
                 dialog::SettingInput, dialog::SettingPicker, dialog::SettingRadio, dialog::SettingCheckbox,
                 dialog::ActionAtClosing, dialog::WindowClosing, dialog::NoActiveProfile, dialog::SortProfiles,
                 dialog::ProxyInfo, dialog::ChainLicense, dialog::ExperimentalNotice, dialog::QrCode, dialog::Update>;

// How a dialog closed.
struct DialogAnswer {
    enum class Kind {
        // Escape, a click outside, or no host to show it on.
        dismissed,
        // OK, Done, Agree, the positive button; Close in the window-closing dialog.
        accepted,
        // Cancel, Decline; Hide in the window-closing dialog.
        cancelled,
        reset,
        // A row of a picker, radio or action list, by index.
        chosen,
    };

    Kind kind = Kind::dismissed;
    int index = -1;
    QString text{};
    double number = 0;
    std::vector<config::Protocol> selection{};
    // The window-closing dialog's "remember my choice".
    bool checked = false;

    static DialogAnswer dismissed() { return {}; }
    static DialogAnswer accepted() { return {.kind = Kind::accepted}; }
    static DialogAnswer cancelled() { return {.kind = Kind::cancelled}; }
    static DialogAnswer reset() { return {.kind = Kind::reset}; }
    static DialogAnswer chosen(int index) { return {.kind = Kind::chosen, .index = index}; }
};

// What each bottom sheet shows.
namespace sheet {

struct AddProfile {
    std::optional<QString> url{};
};
struct QuickSettings {};
struct ProfilesOverview {};
struct PredefinedRules {};
struct AutoAppsSelection {
    AppProxyMode mode = AppProxyMode::include;
};

} // namespace sheet

using SheetRequest = std::variant<sheet::AddProfile, sheet::QuickSettings, sheet::ProfilesOverview,
                                  sheet::PredefinedRules, sheet::AutoAppsSelection>;

// Whether a sheet takes the height it needs (up to the window's) instead of a part of it.
bool isScrollControlled(const SheetRequest& request);

// The kind of a sheet: its place among the alternatives of SheetRequest.
template <typename Sheet> std::size_t sheetKind() {
    return SheetRequest(std::in_place_type<Sheet>).index();
}

} // namespace zelno
