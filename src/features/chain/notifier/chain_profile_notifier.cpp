#include "features/chain/notifier/chain_profile_notifier.h"

#include "core/logger/logger.h"
#include "features/chain/model/chain_options.h"
#include "features/profile/data/active_profile.h"
#include "features/profile/data/profile_data_providers.h"

namespace zelno {

QCoro::Task<std::optional<ProfileEntity>> ChainProfileNotifier::build(Ref& ref) {
    const auto& option = ChainOptions::profileId(arg());
    ref.watch(activeProfileProvider);
    const std::optional<QString> storedId = ref.watch(option);
    const Lifetime owner = ref.lifetime();
    const std::optional<ProfileEntity> active = co_await ref.future(activeProfileProvider);
    if (!owner.alive())
        co_return active;
    // Not awaited: the write rebuilds this notifier, which then finds the profile by its identifier. Without an
    // active profile there is no identifier to store, so a stale one is removed instead.
    auto storeActive = [&ref, &option, &active] {
        if (active)
            ref.notifier(option).update(std::optional<QString>(active->id()));
        else
            ref.notifier(option).reset();
    };
    if (!storedId) {
        if (active)
            storeActive();
        co_return active;
    }
    const auto repository = co_await ref.future(profileRepositoryProvider);
    const auto found = co_await repository->getById(*storedId);
    if (found && *found)
        co_return *found;
    if (!found) {
        // A stored profile that cannot be read (a damaged user override) is passed over as the lists pass it over,
        // instead of failing every start; the option keeps its identifier.
        Logger::forType<ChainProfileNotifier>().warning(QStringLiteral("the chain profile [") + *storedId +
                                                            QStringLiteral("] cannot be read, passed over"),
                                                        textOf(found.error()));
        co_return active;
    }
    if (owner.alive())
        storeActive();
    co_return active;
}

} // namespace zelno
