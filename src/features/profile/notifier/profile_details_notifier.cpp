/*
 * Loads one stored profile with an editable text of its configuration, and writes the edits back.
 * A change copies the loaded record, alters the copy and publishes it; without a loaded record it
 * does nothing. Text may also arrive late from a task: m_contentNumber decides whether it still
 * counts, and m_contentTaken lets save wait for it. save then hands a snapshot to write, and
 * whileBusy publishes that snapshot again afterwards. Coroutines that touch the state after a
 * co_await ask their Lifetime first, because the provider may be gone by then.
 */
#include "features/profile/notifier/profile_details_notifier.h"

#include "core/localization/locale_preferences.h"
#include "core/model/error_presenter.h"
#include "core/model/failure_error.h"
#include "core/notification/in_app_notification_controller.h"
#include "features/common/data/dialog_notifier.h"
#include "features/profile/data/profile_data_providers.h"

#include <QUuid>

namespace zelno {

namespace {

// Only a stored profile's identifier, which names its configuration file, gets as far as a path.
bool isProfileId(const QString& id) {
    // 36 characters are 32 hex digits and 4 hyphens. The length check refuses the 38-character
    // form in braces, which QUuid::fromString accepts too.
    return id.size() == 36 && !QUuid::fromString(id).isNull();
}

// Falls back from the generated configuration to the raw one, then to an empty text, so a profile
// whose configuration cannot be generated still loads.
QCoro::Task<QString> generatedConfig(std::shared_ptr<ProfileRepository> repository, QString id, Logger logger) {
    const auto generated = co_await repository->generateConfig(id);
    if (generated) {
        QString text = *generated;
        co_return text;
    }
    logger.error(QStringLiteral("Error generating config for profile ") + id,
                 QStringLiteral("Failed to generate config: ") + textOf(generated.error()));
    const auto raw = co_await repository->getRawConfig(id);
    QString text = raw ? *raw : QString();
    co_return text;
}

} // namespace

QCoro::Task<ProfileDetailsState> ProfileDetailsNotifier::build(Ref& ref) {
    // The identifier and the logger are copied into the coroutine frame, so the code after a
    // co_await reads neither from the notifier.
    const QString id = arg();
    const Logger logger = m_logger;
    const auto notFound = [&logger, &id] {
        logger.warning(QStringLiteral("profile with id: [") + id + QStringLiteral("] does not exist"));
        throwFailure(ProfileFailure(ProfileNotFoundFailure{}));
    };
    // notFound throws, so a malformed identifier ends the build before the repository is asked,
    // with the same failure as an absent profile.
    if (!isProfileId(id))
        notFound();
    const std::shared_ptr<ProfileRepository> repository = co_await ref.future(profileRepositoryProvider);
    // The result has two layers: the outer one holds an error when the lookup failed, the inner
    // one is empty when there is no such profile.
    const auto found = co_await repository->getById(id);
    if (!found)
        throwFailure(found.error());
    if (!*found)
        notFound();
    const QString generated = co_await generatedConfig(repository, id, logger);
    // A text that cannot be reduced is kept whole, and the error is only logged.
    auto reduced = reduceProfileContent(generated);
    if (!reduced)
        logger.error(QStringLiteral("Error parsing profile-content JSON"), reduced.error());
    ProfileDetailsState state{.profile = **found, .configContent = reduced ? *reduced : generated};
    co_return state;
}

// The pointer goes into the current state, so callers copy the record before they publish a new
// one.
const ProfileDetailsState* ProfileDetailsNotifier::loaded() const {
    return state().isData() ? state().valueOrNull() : nullptr;
}

void ProfileDetailsNotifier::publish(ProfileDetailsState record) {
    setState(AsyncValue<ProfileDetailsState>::data(std::move(record)));
}

void ProfileDetailsNotifier::setContent(QString content) {
    const ProfileDetailsState* current = loaded();
    if (!current)
        return;
    // The new number outdates any text still being written, and dropping m_contentTaken keeps save
    // from waiting for it.
    ++m_contentNumber;
    m_contentTaken.reset();
    ProfileDetailsState next = *current;
    next.configContent = std::move(content);
    next.isDetailsChanged = true;
    publish(std::move(next));
}

void ProfileDetailsNotifier::setContent(QCoro::Task<QString> content) {
    const ProfileDetailsState* current = loaded();
    if (!current)
        return;
    if (!current->isDetailsChanged) {
        ProfileDetailsState next = *current;
        next.isDetailsChanged = true;
        publish(std::move(next));
    }
    // Set before takeContent is called, because a QCoro task runs at once up to its first
    // suspension and may take a ready text within that call.
    auto taken = std::make_shared<Completion<void>>();
    m_contentTaken = taken;
    takeContent(std::move(content), ++m_contentNumber, std::move(taken));
}

// A text that fails with a std::exception is logged and leaves the earlier content in place; the
// record stays marked as changed.
QCoro::Task<> ProfileDetailsNotifier::takeContent(QCoro::Task<QString> content, std::uint64_t number,
                                                  std::shared_ptr<Completion<void>> taken) {
    const Lifetime owner = lifetime();
    std::optional<QString> text;
    try {
        text = co_await std::move(content);
    } catch (const std::exception& error) {
        if (owner.alive())
            m_logger.error(QStringLiteral("Error writing the edited content"), QString::fromUtf8(error.what()));
    }
    // With edits 1 and 2 both being written, the text of 1 finds m_contentNumber at 2 and is
    // dropped. m_contentTaken then belongs to edit 2 and must stay.
    if (owner.alive() && number == m_contentNumber) {
        m_contentTaken.reset();
        if (text)
            setContent(std::move(*text));
    }
    // Completed for outdated and failed texts too, since save may be waiting on any of them, and
    // last, so that save finds the new content in place.
    taken->complete();
}

void ProfileDetailsNotifier::setUserOverride(UserOverride userOverride) {
    const ProfileDetailsState* current = loaded();
    if (!current)
        return;
    ProfileDetailsState next = *current;
    // Works for each kind of profile in the variant, so each must have a userOverride member.
    std::visit([&userOverride](auto& profile) { profile.userOverride = userOverride; }, next.profile.variant());
    next.isDetailsChanged = true;
    publish(std::move(next));
}

QCoro::Task<bool> ProfileDetailsNotifier::save() {
    const ProfileDetailsState* current = loaded();
    if (!current || current->loadingState.isLoading())
        co_return false;
    // Kept for the snapshot below; one taken from the busy record would be put back as busy when
    // the save ends.
    const AsyncValue<std::monostate> idle = current->loadingState;
    // Busy at once, also while the last edit's text is written, so that a second save is refused meanwhile.
    ProfileDetailsState busy = *current;
    busy.loadingState = AsyncValue<std::monostate>::loading();
    publish(std::move(busy));
    const Lifetime owner = lifetime();
    // Read again after each wait, because a newer edit may have begun meanwhile. The loop ends
    // once no text is outstanding.
    for (auto taken = m_contentTaken; taken; taken = m_contentTaken) {
        co_await taken->wait();
        if (!owner.alive())
            co_return false;
    }
    // The earlier pointer belongs to a state replaced since, and the content may have changed
    // during the wait.
    current = loaded();
    if (!current)
        co_return false;
    // The record saved and put back holds the text taken meanwhile; marking it busy again changes nothing.
    ProfileDetailsState started = *current;
    started.loadingState = idle;
    std::function<QCoro::Task<bool>()> operation = [this, record = started] { return write(record); };
    auto running = whileBusy(started, std::move(operation));
    const std::optional<bool> saved = co_await std::move(running);
    co_return saved.value_or(false);
}

QCoro::Task<bool> ProfileDetailsNotifier::write(ProfileDetailsState record) {
    const Lifetime owner = lifetime();
    const auto t = ref().read(translationsProvider).requireValue();
    // Until the lifetime check below, only locals and the record passed by value are used, so the
    // update goes through even if the page closes meanwhile.
    const std::shared_ptr<ProfileRepository> repository = co_await ref().future(profileRepositoryProvider);
    const auto updated = co_await repository->offlineUpdate(record.profile, record.configContent);
    // The page that asked went away: nobody is left to tell.
    if (!owner.alive())
        co_return updated.has_value();
    if (updated) {
        ref().read(inAppNotificationControllerProvider)->showSuccessToast(t->pages.profiles.msg.update.success());
        co_return true;
    }
    const ErrorPair alert =
        presentError(*t, updated.error(), t->pages.profiles.msg.update.failureNamed(record.profile.name()));
    auto closed = ref().notifier(dialogNotifierProvider).showCustomAlertFromErr(alert.type, alert.message);
    // Awaiting the alert keeps the record busy until the user has closed it, since whileBusy waits
    // for this task.
    co_await std::move(closed);
    co_return false;
}

} // namespace zelno
