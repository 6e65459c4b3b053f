#pragma once

#include "core/logger/logger.h"
#include "features/profile/data/profile_repository.h"
#include "features/profile/model/profile_details_state.h"
#include "state/providers.h"

#include <QString>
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

    // Both act on a loaded record only, also while a save runs.
    void setContent(QString content);
    void setUserOverride(UserOverride userOverride);
    // False without a loaded record, while another save runs, and when the save failed (after its alert closed).
    QCoro::Task<bool> save();
    // Runs `operation` with the record marked busy and puts back the record as it was at the start when it ends,
    // however it ends. None without a loaded record.
    template <typename T> QCoro::Task<std::optional<T>> doAsync(std::function<QCoro::Task<T>()> operation);

private:
    QCoro::Task<bool> write(ProfileDetailsState record);
    const ProfileDetailsState* loaded() const;
    void publish(ProfileDetailsState record);

    const Logger m_logger = Logger::forType<ProfileDetailsNotifier>();
};

inline const auto profileDetailsNotifierProvider =
    AsyncNotifierProvider<ProfileDetailsNotifier>::family<QString>("profileDetailsNotifierProvider").autoDispose();

template <typename T>
QCoro::Task<std::optional<T>> ProfileDetailsNotifier::doAsync(std::function<QCoro::Task<T>()> operation) {
    const ProfileDetailsState* current = loaded();
    if (!current)
        co_return std::nullopt;
    const ProfileDetailsState remembered = *current;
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
