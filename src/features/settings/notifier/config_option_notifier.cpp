/*
 * Turns changes of the option record into reconnects of a running core, and exports, imports and
 * resets the options. build listens to the record; a change goes through onRecordChanged to
 * startReapply, or is marked as waiting for takeUpWaitingChange, which the guard timer, the end of
 * a re-apply and a rebuild while running can each call. The flags and the time stamp outlive
 * builds, because a re-apply can itself take the connection down and cause a build. Imports and
 * resets write the single preferences, and a record change they cause comes back through the same
 * listener.
 */
#include "features/settings/notifier/config_option_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/logger/logger.h"
#include "core/model/error_text.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/utils/bounded_json.h"
#include "core/utils/detach.h"
#include "features/common/data/json_export.h"
#include "features/connection/data/connection_data_providers.h"
#include "features/connection/notifier/connection_notifier.h"
#include "features/profile/data/active_profile.h"
#include "features/settings/data/config_options.h"
#include "platform/clipboard_port.h"
#include "platform/file_dialog_port.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <stdexcept>

namespace zelno {

namespace {

using namespace std::chrono_literals;

// No two re-applies come closer together than this.
constexpr std::chrono::microseconds reapplyGuard = 100ms;

const Logger& logger() {
    static const Logger instance = Logger::forType<ConfigOptionNotifier>();
    return instance;
}

// The member at `path` ("tls-tricks.fragment-size"), when every step of it is an object member.
template <typename Json> Json* findMember(Json& root, const QString& path) {
    // For "tls-tricks.fragment-size" this steps from the root to "tls-tricks" and then to
    // "fragment-size". The result points into `root`, so it is valid only while that document
    // lives unchanged.
    Json* current = &root;
    for (const QString& segment : path.split(u'.')) {
        if (!current->is_object())
            return nullptr;
        const auto found = current->find(segment.toStdString());
        if (found == current->end())
            return nullptr;
        current = &*found;
    }
    return current;
}

// Removes the member at `path`; its parent object stays, even when left empty.
void removeMember(nlohmann::ordered_json& root, const QString& path) {
    // "a.b.c" splits into the parent "a.b" and the key "c". Without a dot lastIndexOf gives -1, so
    // mid(0) takes the whole path as a key of the root.
    const qsizetype lastDot = path.lastIndexOf(u'.');
    nlohmann::ordered_json* parent = lastDot < 0 ? &root : findMember(root, path.left(lastDot));
    if (parent && parent->is_object())
        parent->erase(path.mid(lastDot + 1).toStdString());
}

QString readUtf8File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // Stateless makes a sequence cut off at the end of the file an error instead of input to be
    // continued. The decoding runs in the conversion to QString, so hasError has to be asked after
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("the file is not valid UTF-8");
    return text;
}

} // namespace

QCoro::Task<bool> ConfigOptionNotifier::build(Ref& ref) {
    // Watched, so each start or stop builds again; the last applied record is only read and stays
    // the snapshot of this build.
    const bool running = ref.watch(serviceRunningProvider);
    const std::optional<SingboxConfigOption> lastApplied = ref.read(connectionRepositoryProvider)->lastAppliedOption();
    m_running = running;
    // A stop during a re-apply is part of the restart, so the waiting change and its timer are
    // kept then.
    if (!running && !m_reapplying) {
        // Stopped: the next connect reads the options afresh.
        m_changeWaiting = false;
        m_guardEnd.cancel();
    }
    ref.listen(
        ConfigOptions::singboxConfigOptions,
        [this, running, lastApplied](const SingboxConfigOption* previous, const SingboxConfigOption& next) {
            onRecordChanged(running, lastApplied, previous, next);
        },
        true);
    if (running && m_changeWaiting) {
        // The connection is back after a re-apply restarted the core.
        const Lifetime owner = lifetime();
        // Deferred so that build returns before a re-apply can start; by then the notifier may be
        // gone, hence the check.
        Scheduler::current().defer([this, owner] {
            if (owner.alive())
                takeUpWaitingChange();
        });
    }
    co_return false;
}

void ConfigOptionNotifier::onRecordChanged(bool running, const std::optional<SingboxConfigOption>& lastApplied,
                                           const SingboxConfigOption* previous, const SingboxConfigOption& next) {
    // A re-apply restarts the core, so the connection is down for a moment while it runs: a change then still counts.
    if (!previous || (!running && !m_reapplying))
        return;
    if (next == *previous || (lastApplied && next == *lastApplied))
        return;
    const SteadyTime now = Scheduler::current().steadyNow();
    // The limit is inclusive: a change exactly 100 ms after the last one still waits. During a
    // re-apply takeUpWaitingChange returns at once, and the end of reapply calls it again.
    if (m_reapplying || (m_lastHandled && now - *m_lastHandled <= reapplyGuard)) {
        m_changeWaiting = true;
        takeUpWaitingChange();
        return;
    }
    startReapply(next);
}

void ConfigOptionNotifier::takeUpWaitingChange() {
    // When a re-apply runs or the connection is down, the mark stays set for a later call from
    // reapply or build.
    if (!m_changeWaiting || m_reapplying || !m_running)
        return;
    const SteadyTime now = Scheduler::current().steadyNow();
    if (m_lastHandled && now - *m_lastHandled <= reapplyGuard) {
        // With the last re-apply started 40.5 ms ago, 59.5 ms remain: ceil gives 60 and the extra
        // millisecond 61, so the timer fires past the inclusive limit and the call does not just
        // wait again.
        const Millis wait = std::chrono::ceil<Millis>(*m_lastHandled + reapplyGuard - now) + 1ms;
        m_guardEnd = Scheduler::current().schedule(wait, [this] { takeUpWaitingChange(); });
        return;
    }
    m_changeWaiting = false;
    // The newest record: later changes replaced the one that waited.
    const SingboxConfigOption next = ref().read(ConfigOptions::singboxConfigOptions);
    const std::optional<SingboxConfigOption> lastApplied =
        ref().read(connectionRepositoryProvider)->lastAppliedOption();
    if (lastApplied && next == *lastApplied)
        return;
    startReapply(next);
}

void ConfigOptionNotifier::startReapply(SingboxConfigOption next) {
    // Stamped before waiting, so a change arriving meanwhile sees it.
    m_lastHandled = Scheduler::current().steadyNow();
    // Set before the task exists: a QCoro task runs at once up to its first suspension, and a
    // build caused by the restart must find the flag, or it would drop a waiting change.
    m_reapplying = true;
    detach(reapply(std::move(next)), QStringLiteral("reconnecting for the changed options"), logger());
}

QCoro::Task<> ConfigOptionNotifier::reapply(SingboxConfigOption next) {
    const Lifetime owner = lifetime();
    // The failure is held back so that the flag is cleared and a waiting change taken up in either
    // case; thrown earlier, it would leave m_reapplying set and block later changes.
    std::exception_ptr failure;
    try {
        auto reconnecting = reconnectFor(std::move(next));
        co_await std::move(reconnecting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!owner.alive())
        co_return;
    m_reapplying = false;
    takeUpWaitingChange();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ConfigOptionNotifier::reconnectFor(SingboxConfigOption next) {
    const Lifetime owner = lifetime();
    const std::optional<SingboxConfigOption> lastApplied =
        ref().read(connectionRepositoryProvider)->lastAppliedOption();
    // `next` only chooses the way here and is not passed on. With no record applied yet, or a
    // different TUN switch, the connection is taken down and started again.
    if (lastApplied && lastApplied->enableTun == next.enableTun) {
        const std::optional<ProfileEntity> profile = co_await ref().future(activeProfileProvider);
        if (!owner.alive())
            co_return;
        auto reconnecting = ref().notifier(connectionNotifierProvider).reconnect(profile);
        co_await std::move(reconnecting);
        co_return;
    }
    logger().debug(QStringLiteral("tun option changed, reconnecting"));
    // startReapply is reached only while running, so the first toggle is the one that disconnects
    // and the second connects; the second has to wait for the first to complete.
    auto stopping = ref().notifier(connectionNotifierProvider).toggleConnection();
    co_await std::move(stopping);
    if (!owner.alive())
        co_return;
    auto starting = ref().notifier(connectionNotifierProvider).toggleConnection();
    co_await std::move(starting);
    if (owner.alive())
        setState(AsyncValue<bool>::data(false));
}

std::optional<QString> ConfigOptionNotifier::exportText(bool excludePrivate) {
    try {
        nlohmann::ordered_json map = ref().read(ConfigOptions::singboxConfigOptions).toJson();
        if (excludePrivate) {
            for (const QString& path : ConfigOptions::privatePreferencesKeys())
                removeMember(map, path);
        }
        return QString::fromStdString(map.dump(2));
    } catch (...) {
        logger().warning(QStringLiteral("error creating config options json"), errorText(std::current_exception()));
        return std::nullopt;
    }
}

QCoro::Task<bool> ConfigOptionNotifier::exportJsonFile(bool excludePrivate) {
    const std::optional<QString> text = exportText(excludePrivate);
    if (!text)
        co_return false;
    // Readable by the user alone: a full export holds secrets.
    auto exporting = exportToJsonFile(ref(), text->toUtf8(), QStringLiteral("options.json"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner, logger(),
                                      QStringLiteral("error exporting config options to json file"));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> ConfigOptionNotifier::exportJsonClipboard(bool excludePrivate) {
    const std::optional<QString> text = exportText(excludePrivate);
    if (!text)
        co_return false;
    auto exporting =
        exportToClipboard(ref(), *text, logger(), QStringLiteral("error exporting config options to clipboard"));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> ConfigOptionNotifier::importFromJsonFile() {
    // Held in locals before the first wait, so the toasts at the end need no ref() by then.
    const auto t = ref().read(translationsProvider).requireValue();
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const auto dialogs = ref().read(fileDialogPortProvider);
    const std::optional<QString> path = co_await dialogs->openFile(jsonFileExtensions());
    if (!path)
        co_return false;
    std::optional<QString> error;
    try {
        // A folder or a path that no longer exists ends like a cancelled dialog, without a toast.
        if (!QFileInfo(*path).isFile())
            co_return false;
        co_await importText(readUtf8File(*path));
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (error) {
        logger().warning(QStringLiteral("error importing config options from json file"), *error);
        toasts->showErrorToast(t->common.msg.import_.failure());
        co_return false;
    }
    toasts->showSuccessToast(t->common.msg.import_.success());
    co_return true;
}

QCoro::Task<bool> ConfigOptionNotifier::importFromClipboard() {
    const auto t = ref().read(translationsProvider).requireValue();
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const auto clipboard = ref().read(clipboardPortProvider);
    std::optional<QString> error;
    try {
        const std::optional<QString> text = co_await clipboard->text();
        if (!text)
            co_return false;
        co_await importText(*text);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (error) {
        logger().warning(QStringLiteral("error importing config options from clipboard"), *error);
        toasts->showErrorToast(t->common.msg.import_.failure());
        co_return false;
    }
    toasts->showSuccessToast(t->common.msg.import_.success());
    co_return true;
}

QCoro::Task<> ConfigOptionNotifier::importText(QString text) {
    const auto parsed = parseBoundedJson(text.toStdString());
    if (!parsed)
        throw std::runtime_error("invalid JSON " + parsed.error());
    const nlohmann::json& json = *parsed;
    if (!json.is_object())
        co_return;
    const Lifetime owner = lifetime();
    ProviderContainer& container = ref().container();
    // Walks the catalogue, not the document, so unknown members are ignored. `value` points into
    // `parsed`, which the coroutine frame keeps across the waits.
    for (const OptionPreference& preference : ConfigOptions::preferences()) {
        const nlohmann::json* value = findMember(json, preference.path());
        if (!value || value->is_null())
            continue;
        // A value that is refused skips only its own option; the loop goes on, and options already
        // written stay written.
        try {
            co_await preference.updateRaw(container, *value);
        } catch (...) {
            logger().debug(QStringLiteral("error updating [") + preference.path() + QStringLiteral("]: ") +
                           errorText(std::current_exception()));
        }
        if (!owner.alive())
            co_return;
    }
}

QCoro::Task<> ConfigOptionNotifier::resetOption() {
    const Lifetime owner = lifetime();
    ProviderContainer& container = ref().container();
    // While connected, a write can change the record, and the guard gathers such a run of changes
    // into fewer re-applies.
    for (const OptionPreference& preference : ConfigOptions::preferences()) {
        co_await preference.reset(container);
        if (!owner.alive())
            co_return;
    }
    ref().invalidateSelf();
}

} // namespace zelno
