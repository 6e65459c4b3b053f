/*
 * Holds the ordered list of route rules as notifier state and mirrors it to one file in the base
 * directory. Single edits copy the state, change the copy and pass it to store(); imports bring a
 * whole list to replaceAll(). A rule is found by its list_order, so adding, deleting and moving
 * keep those numbers in step with the positions. Disk writes and parsing of imports leave the UI
 * thread, and code that touches the notifier after such a wait first checks that it is still
 * alive.
 */
#include "features/route_rules/data/rules_notifier.h"

#include "core/directories/app_directories.h"
#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/model/error_text.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/background_io.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/data/json_export.h"
#include "platform/clipboard_port.h"
#include "platform/file_dialog_port.h"
#include "platform/save_file_atomically.h"
#include "singbox/model/route_rule_codec.h"
#include "state/completion.h"
#include "state/scheduler.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>

namespace zelno {

namespace {

// Static, so the reference handed to the export coroutines stays valid while they wait.
const Logger& logger() {
    static const Logger instance = Logger::forType<RulesNotifier>();
    return instance;
}

// The rule file and its exports hold only the user's own rules.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::vector<config::Rule> rulesOf(const config::RouteRule& message) {
    return {message.rules().begin(), message.rules().end()};
}

// Captures the number by value, as the predicate outlives this call.
auto withOrder(quint32 listOrder) {
    return [listOrder](const config::Rule& rule) { return rule.list_order() == listOrder; };
}

// One thread writes the rule file, taking the writes in the order they were asked for, so a later list always lands
// last and the UI thread never waits for the disk.
QThreadPool& fileWriter() {
    // The pool is never deleted, so no static destructor touches it at exit.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// Writes `bytes` over `file` in one step, or removes the file when there are none.
QCoro::Task<> changeFile(QString file, std::optional<QByteArray> bytes) {
    // Shared by the coroutine, the worker and the posted callback, so it lives until the last of
    // them is done with it.
    auto done = std::make_shared<Completion<QString>>();
    // The job works on its own copies of path and bytes. A file that is already missing counts as
    // deleted, and an empty error string stands for success.
    fileWriter().start([file, bytes, done] {
        QString error;
        if (bytes) {
            const auto written = saveFileAtomically(file, *bytes, ownerOnly);
            if (!written)
                error = QStringLiteral("cannot write the route rules: ") + written.error();
        } else if (QFile removed(file); removed.exists() && !removed.remove()) {
            error = QStringLiteral("cannot delete the route rules: ") + removed.errorString();
        }
        // Completes on the UI thread, so that the waiting coroutine goes on there and may touch
        // notifier state.
        postToUiThread([done, error] { done->complete(error); });
    });
    const QString error = co_await done->wait();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QByteArray exportBytes(const std::vector<config::Rule>& rules) {
    return QByteArray::fromStdString(RouteRuleCodec::toTagJson(routeRuleOf(rules)).dump());
}

} // namespace

std::vector<config::Rule> RulesNotifier::build(Ref& ref) {
    // Present once start-up has found the directories; built again when they come.
    const auto& directories = ref.watch(appDirectoriesProvider);
    if (!directories.hasValue()) {
        // An empty path marks the directories as unknown: writeFile() then throws and resetRules()
        // does nothing.
        m_file.clear();
        return {};
    }
    m_file = directories.requireValue().baseDir + QStringLiteral("/route_rule.proto");
    QFile file(m_file);
    // No file is the normal state before the first rule is saved, so it gives an empty list
    // without a warning.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        logger().warning(QStringLiteral("error reading route rules"), file.errorString());
        return {};
    }
    const auto parsed = RouteRuleCodec::fromWire(file.readAll());
    // Closed before the possible rename below, which Windows refuses for an open file.
    file.close();
    if (parsed)
        return rulesOf(*parsed);
    // Kept for the user instead of being overwritten by the next change.
    const QString aside = m_file + QStringLiteral(".bad-") + QString::number(QDateTime::currentSecsSinceEpoch());
    logger().warning(QStringLiteral("unreadable route rule file moved to ") + aside, parsed.error());
    QFile::rename(m_file, aside);
    return {};
}

// Not a coroutine itself: the rules are turned into bytes before it returns, so `rules` need not
// outlive the call and later edits cannot change what is written.
QCoro::Task<> RulesNotifier::writeFile(const std::vector<config::Rule>& rules) const {
    if (m_file.isEmpty())
        throw std::runtime_error("the app's directories are not known yet");
    return changeFile(m_file, RouteRuleCodec::toWire(routeRuleOf(rules)));
}

// The common end of the single-rule edits. The list is published before the write, so the UI shows
// the edit without waiting for the disk; a failed write reaches the caller as an exception.
QCoro::Task<> RulesNotifier::store(std::vector<config::Rule> rules) {
    // Stable, so rules with equal numbers keep their relative order.
    std::stable_sort(rules.begin(), rules.end(), [](const config::Rule& left, const config::Rule& right) {
        return left.list_order() < right.list_order();
    });
    setState(rules);
    co_await writeFile(rules);
}

// Unlike store(), writes first and publishes afterwards: when the write throws, the current list
// stays as it was.
QCoro::Task<> RulesNotifier::replaceAll(std::vector<config::Rule> rules) {
    rules = renumbered(std::move(rules));
    const Lifetime owner = lifetime();
    co_await writeFile(rules);
    // The notifier may have gone while the file was being written, and its state must not be set
    // then.
    if (owner.alive())
        setState(std::move(rules));
}

QCoro::Task<> RulesNotifier::addRule(config::Rule rule) {
    auto rules = state();
    // The number given by the caller is overwritten. With rules numbered 0, 1 and 2 the new one
    // gets 3 and so sorts last; this relies on the numbers running from 0 without gaps.
    rule.set_list_order(static_cast<quint32>(rules.size()));
    rule.set_enabled(true);
    rules.push_back(std::move(rule));
    co_await store(std::move(rules));
}

// Replaces the rule that has the same list_order. A rule without a number, or with one not in the
// list, changes nothing and causes no write.
QCoro::Task<> RulesNotifier::updateRule(config::Rule rule) {
    auto rules = state();
    if (!rule.has_list_order())
        co_return;
    const auto found = std::find_if(rules.begin(), rules.end(), withOrder(rule.list_order()));
    if (found == rules.end())
        co_return;
    *found = std::move(rule);
    co_await store(std::move(rules));
}

QCoro::Task<> RulesNotifier::deleteRule(quint32 listOrder) {
    auto rules = state();
    std::erase_if(rules, withOrder(listOrder));
    // Closes the gap, since addRule() takes the count as the next number: deleting 1 from 0, 1, 2,
    // 3 leaves 0, 2, 3, which become 0, 1, 2.
    for (std::size_t index = 0; index < rules.size(); ++index)
        rules[index].set_list_order(static_cast<quint32>(index));
    co_await store(std::move(rules));
}

QCoro::Task<> RulesNotifier::updateEnabled(bool enabled, quint32 listOrder) {
    auto rules = state();
    const auto found = std::find_if(rules.begin(), rules.end(), withOrder(listOrder));
    if (found == rules.end())
        co_return;
    found->set_enabled(enabled);
    co_await store(std::move(rules));
}

// `newIndex` names the gap to drop into, counted before the rule is taken out, so it may equal the
// count, which means the end.
QCoro::Task<> RulesNotifier::reorder(int oldIndex, int newIndex) {
    auto rules = state();
    const int count = static_cast<int>(rules.size());
    if (oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count)
        co_return;
    config::Rule moved = std::move(rules[oldIndex]);
    rules.erase(rules.begin() + oldIndex);
    // Taking the rule out shifts the later ones down by one. Moving index 0 to gap 3 in A, B, C, D
    // gives target 2 and the order B, C, A, D.
    const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
    rules.insert(rules.begin() + target, std::move(moved));
    // Must come before store(), which sorts by these numbers and would otherwise undo the move.
    for (std::size_t index = 0; index < rules.size(); ++index)
        rules[index].set_list_order(static_cast<quint32>(index));
    co_await store(std::move(rules));
}

QCoro::Task<> RulesNotifier::resetRules() {
    if (m_file.isEmpty() || !QFileInfo::exists(m_file))
        co_return;
    const Lifetime owner = lifetime();
    // No bytes means delete. This goes through the same single writer, so writes asked for earlier
    // finish first and cannot bring the file back.
    co_await changeFile(m_file, std::nullopt);
    if (owner.alive())
        setState({});
}

// Returns true once the list is replaced and false when the notifier has gone meanwhile.
// Unreadable payloads and failed writes are thrown, for the caller to report.
QCoro::Task<bool> RulesNotifier::importRules(QString payload) {
    // Texts and toasts are fetched before the first wait, so the success toast needs no ref()
    // afterwards.
    const auto t = ref().read(translationsProvider).requireValue();
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const Lifetime owner = lifetime();
    // A rule set near the bounds takes a tenth of a second or more to read: not on the UI thread.
    std::function<std::expected<config::RouteRule, QString>()> reading = [payload] {
        return RouteRuleCodec::fromPayload(payload);
    };
    const auto parsed = co_await onIoThread(std::move(reading));
    if (!parsed)
        throw std::runtime_error(parsed.error().toStdString());
    if (!owner.alive())
        co_return false;
    co_await replaceAll(rulesOf(*parsed));
    toasts->showSuccessToast(t->common.msg.import_.success());
    co_return true;
}

// Asks the user before anything is parsed or replaced. Declining gives false without a message,
// while errors from importRules() end in the log and a toast.
QCoro::Task<bool> RulesNotifier::importRulesFromDeepLink(QString payload) {
    const auto t = ref().read(translationsProvider).requireValue();
    const Lifetime owner = lifetime();
    std::optional<QString> error;
    try {
        const auto& texts = t->dialogs.confirmation.importRouteRuleByDeepLinkWarning;
        auto asking = ref().notifier(dialogNotifierProvider).showConfirmation(texts.title(), texts.message());
        if (!co_await std::move(asking) || !owner.alive())
            co_return false;
        auto importing = importRules(payload);
        co_return co_await std::move(importing);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    logger().warning(QStringLiteral("error importing route rules from deep link"), *error);
    // The controller is read only at this point, which is why the notifier must still be alive;
    // the clipboard and file imports hold theirs from the start.
    if (owner.alive())
        ref().read(inAppNotificationControllerProvider)->showErrorToast(t->common.msg.import_.failure());
    co_return false;
}

QCoro::Task<bool> RulesNotifier::importRulesFromClipboard() {
    const auto t = ref().read(translationsProvider).requireValue();
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const auto clipboard = ref().read(clipboardPortProvider);
    const Lifetime owner = lifetime();
    std::optional<QString> error;
    try {
        const std::optional<QString> text = co_await clipboard->text();
        if (!text || !owner.alive())
            co_return false;
        // Three outcomes: an error is thrown and shown as a toast, an empty optional ends quietly
        // with false, and a payload goes on to importRules().
        const auto payload = routeRulePayloadOfLink(*text);
        if (!payload)
            throw std::runtime_error(payload.error().toStdString());
        if (!*payload)
            co_return false;
        auto importing = importRules(**payload);
        co_return co_await std::move(importing);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    logger().warning(QStringLiteral("error importing route rules from clipboard"), *error);
    toasts->showErrorToast(t->common.msg.import_.failure());
    co_return false;
}

QCoro::Task<bool> RulesNotifier::importRulesFromJsonFile() {
    const auto t = ref().read(translationsProvider).requireValue();
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const auto dialogs = ref().read(fileDialogPortProvider);
    const Lifetime owner = lifetime();
    std::optional<QString> error;
    try {
        const std::optional<QString> path = co_await dialogs->openFile(jsonFileExtensions());
        // A cancelled dialog, or a path that is no regular file, ends quietly with false.
        if (!path || !owner.alive() || !QFileInfo(*path).isFile())
            co_return false;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        // One byte past the bound is enough to refuse a larger file without reading it whole.
        std::function<std::expected<config::RouteRule, QString>()> reading =
            [text = file.read(RouteRuleCodec::maxTextBytes + 1)] {
                return RouteRuleCodec::routeRuleFromTagJsonText(text);
            };
        // The bytes were already read when the closure was built, so only the parsing runs on the
        // other thread.
        const auto parsed = co_await onIoThread(std::move(reading));
        if (!parsed)
            throw std::runtime_error(parsed.error().toStdString());
        if (!owner.alive())
            co_return false;
        // Replaces the current list rather than adding to it. A failed write throws into the catch
        // below, so the success toast appears only after the file is written.
        co_await replaceAll(rulesOf(*parsed));
        toasts->showSuccessToast(t->common.msg.import_.success());
        co_return true;
    } catch (...) {
        error = errorText(std::current_exception());
    }
    logger().warning(QStringLiteral("error importing route rules from json file"), *error);
    toasts->showErrorToast(t->common.msg.import_.failure());
    co_return false;
}

// The link is made from the list as it is at the call; edits made while the export waits do not
// enter it.
QCoro::Task<bool> RulesNotifier::exportJsonToClipboard() {
    auto exporting = exportToClipboard(ref(), routeRuleLinkOf(state()), logger(),
                                       QStringLiteral("error exporting route rules to clipboard"));
    co_return co_await std::move(exporting);
}

// The exported file gets the same owner-only permissions as the rule file.
QCoro::Task<bool> RulesNotifier::saveRulesAsJsonFile() {
    auto exporting = exportToJsonFile(ref(), exportBytes(state()), QStringLiteral("route_rules.json"), ownerOnly,
                                      logger(), QStringLiteral("error exporting route rules to json file"));
    co_return co_await std::move(exporting);
}

} // namespace zelno

ZELNO_STATE_INSTANCES(, std::vector<config::Rule>)
ZELNO_NOTIFIER_PROVIDER_INSTANCES(, zelno::RulesNotifier)
