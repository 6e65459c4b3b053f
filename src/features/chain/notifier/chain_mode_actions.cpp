/*
 * Builds the mode menu of a chain level and carries out what is picked from it. What counts as
 * current depends on two pieces of state: the chain status shared by both levels, and the level's
 * own mode option. The menu and label functions compute only from the values passed in, while the
 * coroutines read and write options through the container, which therefore has to outlive them.
 */
#include "features/chain/notifier/chain_mode_actions.h"

#include "core/localization/locale_preferences.h"
#include "features/chain/model/chain_options.h"
#include "features/chain/notifier/chain_profile_notifier.h"
#include "features/common/data/dialog_notifier.h"

namespace zelno {

std::vector<ChainModeMenuEntry> ChainModeActions::menuEntries(bool showConfiguration) {
    using Kind = ChainModeMenuEntry::Kind;
    std::vector<ChainModeMenuEntry> entries{{.kind = Kind::disable}};
    for (const ChainMode mode : {ChainMode::psiphon, ChainMode::warp, ChainMode::profile})
        entries.push_back({.kind = Kind::mode, .mode = mode});
    if (showConfiguration) {
        // The divider belongs to the last mode entry, so back() has to be marked before the
        // configuration entry is appended.
        entries.back().dividerAfter = true;
        entries.push_back({.kind = Kind::configuration});
    }
    return entries;
}

bool ChainModeActions::isCurrent(const ChainModeMenuEntry& entry, ChainType type, ChainStatus status, ChainMode mode) {
    switch (entry.kind) {
    case ChainModeMenuEntry::Kind::disable:
        return isDisable(type, status);
    case ChainModeMenuEntry::Kind::mode:
        // A level keeps its stored mode while it is off, so the status is tested too; otherwise
        // both "Disable" and that mode would show as current.
        return isEnable(type, status) && entry.mode == mode;
    case ChainModeMenuEntry::Kind::configuration:
        return false;
    }
    return false;
}

QString ChainModeActions::chipLabel(ChainType type, ChainStatus status, ChainMode mode, const TextLookup& t) {
    return isDisable(type, status) ? t.text(QStringLiteral("common.disable")) : present(mode, t);
}

QCoro::Task<> ChainModeActions::disable(ProviderContainer& container, ChainType type) {
    // The status is shared, so writing off without this test would also switch off the other
    // level.
    if (isEnable(type, container.read(ConfigOptions::chainStatus)))
        co_await container.notifier(ConfigOptions::chainStatus).update(ChainStatus::off);
}

QCoro::Task<> ChainModeActions::choose(ProviderContainer& container, ChainType type, ChainMode mode) {
    ProviderContainer* scope = &container;
    // The mode first: a running core is reconnected at the first write, and with the level switched on first it would
    // run, and ask the consent of, the mode the level had before.
    co_await scope->notifier(ChainOptions::mode(type)).update(mode);
    co_await scope->notifier(ConfigOptions::chainStatus).update(statusOf(type));
}

QCoro::Task<> ChainModeActions::chooseProfile(ProviderContainer& container, ChainType type,
                                              std::vector<ProfileEntity> profiles) {
    ProviderContainer* scope = &container;
    const auto t = co_await scope->future(translationsProvider);
    const auto chosen = scope->read(chainProfileNotifierProvider(type));
    // The pointer is null when the provider has no value to give, and the optional behind it is
    // empty when there is no profile. In both cases the picker gets an empty identifier as its
    // selection.
    const auto* current = chosen.valueOrNull();
    SettingPickerOptions<QString> picker{
        .title = t->pages.settings.chain.profile.selectProfile(),
        .selected = current && *current ? (*current)->id() : QString(),
        .getTitle = {},
        .onReset = [scope, type] { return scope->notifier(ChainOptions::profileId(type)).reset(); },
    };
    QHash<QString, QString> names;
    for (const ProfileEntity& profile : profiles) {
        picker.options << profile.id();
        names.insert(profile.id(), profile.name());
    }
    // Set after the loop because the lambda copies the names; captured earlier, the map would
    // still be empty.
    picker.getTitle = [names](const QString& id) { return names.value(id); };
    auto shown = scope->notifier(dialogNotifierProvider).showSettingPicker(std::move(picker));
    const std::optional<QString> id = co_await std::move(shown);
    // Without a returned identifier nothing is written here; the reset action clears the option
    // through its own callback.
    if (id)
        co_await scope->notifier(ChainOptions::profileId(type)).update(std::optional<QString>(*id));
}

} // namespace zelno
