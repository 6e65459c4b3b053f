/*
 * Runs one add at a time and turns its outcome into a state and a message. The public methods wrap
 * their work in a function and give it to `run`, which sets loading, awaits the guarded work and
 * publishes the result; the listener set up in `build` then tells the user. The work has to leave
 * its finding in m_unusable before it ends, because the listener reads that member when the
 * success is published.
 */
#include "features/profile/notifier/add_profile_notifier.h"

#include "core/links/link_parser.h"
#include "core/links/masked_link.h"
#include "core/links/safe_decode_base64.h"
#include "core/localization/locale_preferences.h"
#include "core/model/failure_error.h"
#include "core/utils/detach.h"
#include "features/common/data/dialog_notifier.h"
#include "features/profile/data/profile_data_providers.h"
#include "features/profile/notifier/profile_action.h"

namespace zelno {

AsyncValue<bool> AddProfileNotifier::build(Ref& ref) {
    ++m_generation;
    ref.listenSelf<AsyncValue<bool>>([this](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
        const auto t = this->ref().read(translationsProvider).requireValue();
        // Added, but it will not connect: said instead of the success, which would promise a working profile.
        if (next.isData() && *next.valueOrNull() && m_unusable) {
            const ErrorPair told = present(*m_unusable, *t);
            detach(this->ref().notifier(dialogNotifierProvider).showCustomAlertFromErr(told.type, told.message),
                   QStringLiteral("telling that no server of the added profile can be used"), m_logger);
            return;
        }
        ProfileAction::report(this->ref().container(), next, t->pages.profiles.msg.save.success(),
                              t->pages.profiles.msg.add.failure());
    });
    ref.onDispose([this] {
        m_logger.debug(QStringLiteral("disposing"));
        // The token stays set after an add ends, so this may also cancel one whose work is already
        // done.
        if (m_cancelToken && !m_cancelToken->isCancelled())
            m_cancelToken->cancel();
    });
    // The listener takes its unusable-servers branch only for data true, so this idle value never
    // raises that alert.
    return AsyncValue<bool>::data(false);
}

// The text is passed and captured by value, since the caller's string may be gone when the
// coroutine resumes.
QCoro::Task<> AddProfileNotifier::addClipboard(QString rawInput) {
    // Named before awaiting: GCC 12 destroys a lambda made inside a co_await expression twice.
    std::function<QCoro::Task<>()> body = [this, rawInput] { return addFromText(rawInput); };
    co_await run(std::move(body));
}

QCoro::Task<> AddProfileNotifier::addManual(QString url, UserOverride userOverride) {
    std::function<QCoro::Task<>()> body = [this, url, userOverride] { return addFromForm(url, userOverride); };
    co_await run(std::move(body));
}

QCoro::Task<> AddProfileNotifier::run(std::function<QCoro::Task<>()> body) {
    // There is no wait between this test and setting the loading state, so a second start cannot
    // slip in between.
    if (state().isLoading())
        co_return;
    // Both are taken before the wait. Afterwards `owner` is asked first, because m_generation may
    // be read only while the notifier lives. An add begun at generation 1 finds 2 after a rebuild
    // and drops its outcome.
    const Lifetime owner = lifetime();
    const int generation = m_generation;
    // Cleared before the new add starts; otherwise a finding of the previous add would replace
    // this one's success message.
    m_unusable.reset();
    setState(AsyncValue<bool>::loading());
    AsyncValue<bool> outcome = co_await ProfileAction::guard(std::move(body));
    // A rebuild (the sheet's Cancel) started afresh meanwhile; this add's outcome is nobody's business any more.
    if (owner.alive() && generation == m_generation)
        setState(std::move(outcome));
}

// Disposal may end the notifier while an add waits; after each wait only locals are used unless it is alive.
QCoro::Task<> AddProfileNotifier::addFromText(QString rawInput) {
    const Lifetime owner = lifetime();
    // A copy, since the lines after the waits log even when the notifier and its member are gone.
    const Logger logger = m_logger;
    const std::optional<ParsedLink> link = LinkParser::parse(rawInput);
    const CancelToken token;
    // Stored before the first wait, so disposal finds this add's token from the start.
    m_cancelToken = token;
    const auto repository = co_await ref().future(profileRepositoryProvider);
    std::expected<std::optional<UnusableServers>, ProfileFailure> added;
    if (!link) {
        logger.debug(QStringLiteral("adding profile, content"));
        added = co_await repository->addLocal(safeDecodeBase64(rawInput), token);
    } else {
        logger.debug(QStringLiteral("adding profile, url: [") + maskedLink(link->url) + u']');
        std::optional<UserOverride> userOverride;
        // A link without a name passes no override at all, because an override's name wins over
        // every other, even if it were empty.
        if (!link->name.isEmpty())
            userOverride = UserOverride{.version = 1, .name = link->name, .isAutoUpdateDisable = false};
        added = co_await repository->upsertRemote(link->url, userOverride, token);
    }
    if (!added) {
        logger.warning(QStringLiteral("failed to add profile"), textOf(added.error()));
        // Ends the work with an exception, which `guard` in `run` turns into the outcome, so
        // `*added` below is read only when it holds a value.
        throwFailure(added.error());
    }
    logger.info(QStringLiteral("successfully added profile"));
    if (owner.alive())
        noteUnusable(*added);
}

// Takes the link as given, without LinkParser, and passes the form's override on even when nothing
// in it is set. Otherwise it keeps the same order as addFromText: token first, then the waits,
// then the member only if still alive.
QCoro::Task<> AddProfileNotifier::addFromForm(QString url, UserOverride userOverride) {
    const Lifetime owner = lifetime();
    const Logger logger = m_logger;
    const CancelToken token;
    m_cancelToken = token;
    const auto repository = co_await ref().future(profileRepositoryProvider);
    const auto added = co_await repository->upsertRemote(url, userOverride, token);
    if (!added) {
        logger.warning(QStringLiteral("failed to add profile"), textOf(added.error()));
        throwFailure(added.error());
    }
    logger.info(QStringLiteral("successfully added profile, mark as active? [true]"));
    if (owner.alive())
        noteUnusable(*added);
}

// Writes a member, so callers check that the notifier is alive first.
void AddProfileNotifier::noteUnusable(const std::optional<UnusableServers>& unusable) {
    m_unusable = unusable;
    if (unusable)
        m_logger.warning(QStringLiteral("the engine can serve none of the added profile's servers: ") +
                         unusable->kinds);
}

} // namespace zelno
