#pragma once

#include "core/logger/logger.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/model/profile_details_state.h"
#include "state/completion.h"
#include "state/providers.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// The state behind the profile details page, one per profile identifier: loads the profile and the proxy part of
// its generated configuration, keeps the user's unsaved edits and saves them through the repository's offline
// update. The edits are dropped with the provider when the page goes.
class ProfileDetailsNotifier : public AsyncNotifier<ProfileDetailsState, QString> {
public:
    QCoro::Task<ProfileDetailsState> build(Ref& ref) override;

    // These act on a loaded record only, also while a save runs.
    void setContent(QString content);
    // An edit whose text is still being written: the record counts as changed at once and takes the text when it
    // comes, unless a later content was set first.
    void setContent(QCoro::Task<QString> content);
    void setUserOverride(UserOverride userOverride);
    // Waits, marked busy, for the last edit's text, then saves. False without a loaded record, while another save
    // runs, and when the save failed (after its alert closed).
    QCoro::Task<bool> save();
    // Runs `operation` with the record marked busy and puts back the record as it was at the start when it ends,
    // however it ends. None without a loaded record.
    template <typename T> QCoro::Task<std::optional<T>> doAsync(std::function<QCoro::Task<T>()> operation);

private:
    // doAsync, putting back `remembered`.
    template <typename T>
    QCoro::Task<std::optional<T>> whileBusy(ProfileDetailsState remembered, std::function<QCoro::Task<T>()> operation);
    QCoro::Task<> takeContent(QCoro::Task<QString> content, std::uint64_t number,
                              std::shared_ptr<Completion<void>> taken);
    QCoro::Task<bool> write(ProfileDetailsState record);
    const ProfileDetailsState* loaded() const;
    void publish(ProfileDetailsState record);

    const Logger m_logger = Logger::forType<ProfileDetailsNotifier>();
    // Numbers the contents set, so that a text written for an older edit never replaces a newer content.
    std::uint64_t m_contentNumber = 0;
    // Done when the last edit's text is taken; none while no text is being written.
    std::shared_ptr<Completion<void>> m_contentTaken;
};

inline const auto profileDetailsNotifierProvider =
    AsyncNotifierProvider<ProfileDetailsNotifier>::family<QString>("profileDetailsNotifierProvider").autoDispose();

template <typename T>
QCoro::Task<std::optional<T>> ProfileDetailsNotifier::doAsync(std::function<QCoro::Task<T>()> operation) {
    const ProfileDetailsState* current = loaded();
    if (!current)
        co_return std::nullopt;
    auto running = whileBusy(*current, std::move(operation));
    co_return co_await std::move(running);
}

template <typename T>
QCoro::Task<std::optional<T>> ProfileDetailsNotifier::whileBusy(ProfileDetailsState remembered,
                                                                std::function<QCoro::Task<T>()> operation) {
    ProfileDetailsState busy = remembered;
    busy.loadingState = AsyncValue<std::monostate>::loading();
    publish(std::move(busy));
    const Lifetime owner = lifetime();
    std::optional<T> result;
    try {
        result = co_await operation();
    } catch (...) {
        if (owner.alive())
            publish(remembered);
        throw;
    }
    if (owner.alive())
        publish(remembered);
    co_return result;
}

} // namespace zelno
