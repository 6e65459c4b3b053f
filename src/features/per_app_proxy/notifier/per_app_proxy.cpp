/*
 * Follows one per-app list as a live stream of application flags and carries out the changes to
 * it. build asks for the installed packages and then relays their watched rows, while the other
 * operations write through the same data source. Exports gather both lists into a backup; imports
 * read one, ask the user and hand it to the data source. Operations that concern automatic
 * selection also update its stored region or time, after the list itself has been written.
 */
#include "features/per_app_proxy/notifier/per_app_proxy.h"

#include "core/localization/locale_preferences.h"
#include "core/model/error_text.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/preferences/preferences.h"
#include "core/utils/byte_formatter.h"
#include "features/common/data/dialog_notifier.h"
#include "features/common/data/json_export.h"
#include "features/per_app_proxy/data/app_proxy_data_providers.h"
#include "features/per_app_proxy/data/auto_selection_repository.h"
#include "features/per_app_proxy/data/installed_apps_source.h"
#include "features/settings/data/config_options.h"
#include "platform/clipboard_port.h"
#include "platform/file_dialog_port.h"
#include "state/scheduler.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace zelno {

namespace {

using namespace std::chrono_literals;

const QString kBackupFileName = QStringLiteral("per-app proxy.json");

// What the user reads when an import failed. A text that holds no backup, or one past a bound, is named as such, since
// it changed nothing.
QString importFailureText(const Translations& t, const std::exception_ptr& error) {
    const auto& texts = t.pages.settings.routing.generalOptions.perAppProxy.options.import_;
    // Rethrowing is how the type behind an exception_ptr is told apart; `error` must not be null
    // here. Other failures, such as a file that cannot be opened or a clipboard without text, get
    // the general text.
    try {
        std::rethrow_exception(error);
    } catch (const PerAppProxyBackup::NotABackup&) {
        return texts.notBackup();
    } catch (const PerAppProxyBackup::TooLarge& tooLarge) {
        return texts.tooLarge(ByteFormatter::size(tooLarge.bytes()), ByteFormatter::size(PerAppProxyBackup::maxBytes));
    } catch (const PerAppProxyBackup::TooManyNames& tooMany) {
        return texts.tooManyApps(QString::number(tooMany.names()), QString::number(PerAppProxyBackup::maxNames));
    } catch (...) {
        return t.common.msg.import_.failure();
    }
}

QCoro::Task<std::optional<PerAppProxyBackup>> clipboardBackup(std::shared_ptr<ClipboardPort> clipboard) {
    const std::optional<QString> text = co_await clipboard->text();
    if (!text)
        throw std::runtime_error("the clipboard holds no text");
    co_return PerAppProxyBackup::fromJsonText(*text);
}

// The backup in the file the user chooses; none when they choose none.
QCoro::Task<std::optional<PerAppProxyBackup>> fileBackup(std::shared_ptr<FileDialogPort> dialogs) {
    const std::optional<QString> path = co_await dialogs->openFile(jsonFileExtensions());
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!QFileInfo(*path).isFile())
        throw std::runtime_error(("File does not exist: path = " + *path).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // The size on disk is enough to refuse a long file before any of it is read into memory.
    if (file.size() > PerAppProxyBackup::maxFileBytes)
        throw PerAppProxyBackup::TooLarge("the file", file.size(), PerAppProxyBackup::maxFileBytes);
    // One byte past the bound is enough to refuse a file that grew meanwhile without reading it whole.
    co_return PerAppProxyBackup::fromFileBytes(file.read(PerAppProxyBackup::maxFileBytes + 1));
}

PerAppSelection selectionOf(const std::vector<AppProxyEntry>& rows) {
    PerAppSelection selection;
    for (const AppProxyEntry& row : rows)
        selection.emplace(row.pkgName, row.flags);
    return selection;
}

// Asks for the installed packages once, then follows their rows in `mode`.
QCoro::Task<> followInstalled(std::shared_ptr<InstalledAppsSource> source, std::shared_ptr<AppProxyDao> dao,
                              AppProxyMode mode, StreamSink<PerAppSelection> sink, std::shared_ptr<Subscription> rows,
                              std::shared_ptr<bool> cancelled) {
    // The parameters are taken by value because this coroutine can outlive the call in build; its
    // frame keeps them until it ends.
    QSet<QString> names;
    try {
        const std::vector<AppPackageInfo> apps = co_await source->getApps(true);
        for (const AppPackageInfo& app : apps)
            names.insert(app.packageName);
    } catch (...) {
        // A listener that has gone gets no error. Otherwise the failure goes into the stream,
        // since build does not await this task and could not catch it.
        if (!*cancelled)
            sink.addError(std::current_exception());
        co_return;
    }
    // The stream may have been cancelled while the packages were on their way. Its cleanup has
    // then already run, so a subscription made now would have nothing left to cancel it.
    if (*cancelled)
        co_return;
    *rows = dao->watchFilterForDisplay(mode, std::move(names))
                .listen([sink](const std::vector<AppProxyEntry>& entries) { sink.add(selectionOf(entries)); },
                        [sink](ErrorPtr error) { sink.addError(error); }, [sink] { sink.close(); });
}

} // namespace

Stream<PerAppSelection> PerAppProxy::build(Ref& ref) {
    if (!arg())
        return Stream<PerAppSelection>::value({});
    const AppProxyMode mode = *arg();
    const auto source = ref.watch(installedAppsSourceProvider);
    const auto dao = ref.watch(appProxyDataSourceProvider);
    return Stream<PerAppSelection>::create([source, dao, mode](StreamSink<PerAppSelection> sink) -> Cleanup {
        // Shared by the coroutine and the cleanup, since either may finish first: before the
        // packages arrive, `cancelled` stops followInstalled from subscribing; afterwards `rows`
        // holds the subscription to cancel.
        auto rows = std::make_shared<Subscription>();
        auto cancelled = std::make_shared<bool>(false);
        followInstalled(source, dao, mode, sink, rows, cancelled);
        return [rows, cancelled] {
            *cancelled = true;
            rows->cancel();
        };
    });
}

AppProxyMode PerAppProxy::requireMode() const {
    if (!arg())
        throw std::logic_error("per-app proxy is off: there is no list to change");
    return *arg();
}

QCoro::Task<> PerAppProxy::updatePkg(QString pkgName) {
    m_logger.info(QStringLiteral("Updationg ") + pkgName + QStringLiteral(" status"));
    const AppProxyMode mode = requireMode();
    auto updating = ref().read(appProxyDataSourceProvider)->updatePkg(mode, pkgName);
    co_await std::move(updating);
}

QCoro::Task<> PerAppProxy::clearAutoSelected() {
    m_logger.info(QStringLiteral("Clearing auto selected"));
    const AppProxyMode mode = requireMode();
    // Taken before the first wait, so the steps after it need neither ref() nor a member of this
    // notifier, which is disposed of automatically once it is no longer used.
    ProviderContainer& container = ref().container();
    auto clearing = ref().read(appProxyDataSourceProvider)->clearAutoSelected(mode);
    co_await std::move(clearing);
    // The region goes after the entries: if clearing them throws, it stays, and the sheet still
    // shows the automatic selection as on.
    auto forgetRegion = container.notifier(Preferences::autoAppsSelectionRegion).update(std::nullopt);
    co_await std::move(forgetRegion);
    // The time's stored form has no "none": removing it leaves the default, none.
    auto forgetTime = container.notifier(Preferences::autoAppsSelectionLastUpdate).reset();
    co_await std::move(forgetTime);
}

QCoro::Task<> PerAppProxy::clearAll() {
    m_logger.info(QStringLiteral("Clearing all items"));
    const AppProxyMode mode = requireMode();
    ProviderContainer& container = ref().container();
    auto clearing = ref().read(appProxyDataSourceProvider)->clearAll(mode);
    co_await std::move(clearing);
    auto forgetRegion = container.notifier(Preferences::autoAppsSelectionRegion).update(std::nullopt);
    co_await std::move(forgetRegion);
}

QCoro::Task<> PerAppProxy::revertForceDeselection() {
    m_logger.info(QStringLiteral("Reverting force deselection"));
    const AppProxyMode mode = requireMode();
    auto reverting = ref().read(appProxyDataSourceProvider)->revertForceDeselection(mode);
    co_await std::move(reverting);
}

QCoro::Task<bool> PerAppProxy::applyAutoSelection() {
    m_logger.info(QStringLiteral("Performming auto selection"));
    // Watched: once it has run, a change of any of them builds the state anew.
    const auto t = ref().watch(translationsProvider).requireValue();
    // Read before the request, so the region stored below is the one the option held when the
    // request began, even if it changes meanwhile.
    const Region region = ref().watch(ConfigOptions::region);
    const auto repository = ref().watch(autoSelectionRepoProvider);
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const auto dao = ref().read(appProxyDataSourceProvider);
    ProviderContainer& container = ref().container();
    auto asking = repository->getByAppProxyMode(arg());
    const AutoSelection selection = co_await std::move(asking);
    switch (selection.second) {
    case AutoSelectionResult::success: {
        // Checked only now, yet before any write: without a mode the request still runs, and a
        // successful answer ends in the exception with list and preferences untouched.
        const AppProxyMode mode = requireMode();
        if (!selection.first)
            throw std::logic_error("a successful automatic selection without packages");
        // Entries first, then region, then time: a failure while applying leaves the region unset
        // or at its earlier value, so no selection is recorded that was not applied.
        auto applying = dao->applyAutoSelection(*selection.first, mode);
        co_await std::move(applying);
        auto storeRegion = container.notifier(Preferences::autoAppsSelectionRegion).update(region);
        co_await std::move(storeRegion);
        auto storeTime =
            container.notifier(Preferences::autoAppsSelectionLastUpdate).update(Scheduler::current().wallNow());
        co_await std::move(storeTime);
        co_return true;
    }
    // Neither this outcome nor notFound throws: the user gets a toast, and the list, region and
    // time stay as they were.
    case AutoSelectionResult::failure:
        toasts->showErrorToast(t->pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.failure());
        co_return false;
    case AutoSelectionResult::notFound:
        toasts->showInfoToast(
            t->pages.settings.routing.generalOptions.perAppProxy.autoSelection.toast.regionNotFound(regionName(region)),
            5s);
        co_return false;
    }
    co_return false;
}

QCoro::Task<bool> PerAppProxy::shareOnGithub() {
    co_return false;
}

QCoro::Task<PerAppProxyBackup> PerAppProxy::exportBackup() {
    const auto dao = ref().read(appProxyDataSourceProvider);
    PerAppProxyBackup backup;
    // Entries are asked for by the user's two flags, for both lists whatever arg() is, so a backup
    // can be made with the mode off. The autoSelection flag is not asked for.
    backup.include.selected = co_await dao->getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::include);
    backup.include.deselected = co_await dao->getPkgsByFlag(PkgFlag::forceDeselection, AppProxyMode::include);
    backup.exclude.selected = co_await dao->getPkgsByFlag(PkgFlag::userSelection, AppProxyMode::exclude);
    backup.exclude.deselected = co_await dao->getPkgsByFlag(PkgFlag::forceDeselection, AppProxyMode::exclude);
    co_return backup;
}

QCoro::Task<bool> PerAppProxy::exportClipboard() {
    // A coroutine lambda without captures: the task comes in as a parameter and lives in the
    // coroutine's frame, whereas captures would be gone with the lambda object. A failed read is
    // kept in the returned task until that is awaited.
    auto text = [](QCoro::Task<PerAppProxyBackup> reading) -> QCoro::Task<QString> {
        const PerAppProxyBackup backup = co_await std::move(reading);
        co_return backup.toJsonText();
    };
    auto exporting =
        exportToClipboard(ref(), text(exportBackup()), m_logger, QStringLiteral("error exporting to clipboard"));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> PerAppProxy::exportFile() {
    // The same shape as in exportClipboard, but yielding the bytes of the wrapped text; the
    // permissions passed below give access to the file's owner alone.
    auto bytes = [](QCoro::Task<PerAppProxyBackup> reading) -> QCoro::Task<QByteArray> {
        const PerAppProxyBackup backup = co_await std::move(reading);
        co_return backup.toFileBytes();
    };
    auto exporting = exportToJsonFile(ref(), bytes(exportBackup()), kBackupFileName,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner, m_logger,
                                      QStringLiteral("error exporting config options to json file"));
    co_return co_await std::move(exporting);
}

QCoro::Task<bool> PerAppProxy::importClipboard() {
    // The read begins with this call, as a QCoro task runs at once, but an exception from it waits
    // in the task until importBackup awaits it inside its try.
    auto importing = importBackup(clipboardBackup(ref().read(clipboardPortProvider)),
                                  QStringLiteral("error importing from clipboard"));
    co_return co_await std::move(importing);
}

QCoro::Task<bool> PerAppProxy::importFile() {
    auto importing = importBackup(fileBackup(ref().read(fileDialogPortProvider)),
                                  QStringLiteral("error importing config options from json file"));
    co_return co_await std::move(importing);
}

QCoro::Task<bool> PerAppProxy::importBackup(QCoro::Task<std::optional<PerAppProxyBackup>> reading, QString failureLog) {
    // What is needed later is collected before the first wait, the logger as a copy, so that the
    // rest runs without touching the notifier, even if it is disposed of while the file dialog or
    // the question is open.
    const auto t = ref().read(translationsProvider).requireValue();
    const auto toasts = ref().read(inAppNotificationControllerProvider);
    const auto dao = ref().read(appProxyDataSourceProvider);
    ProviderContainer& container = ref().container();
    const Logger logger = m_logger;
    std::exception_ptr error;
    try {
        const std::optional<PerAppProxyBackup> backup = co_await std::move(reading);
        if (!backup)
            co_return false;
        auto asking =
            container.notifier(dialogNotifierProvider)
                .showConfirmation(t->common.msg.import_.confirm(), t->dialogs.confirmation.perAppProxy.import_.msg());
        if (!co_await std::move(asking))
            co_return false;
        // Both lists are handed over at once; arg() plays no part, so an import also works with
        // the mode off.
        auto importing = dao->importPkgs(*backup);
        co_await std::move(importing);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        logger.warning(failureLog, errorText(error));
        toasts->showErrorToast(importFailureText(*t, error));
        co_return false;
    }
    toasts->showSuccessToast(t->common.msg.import_.success());
    co_return true;
}

} // namespace zelno
