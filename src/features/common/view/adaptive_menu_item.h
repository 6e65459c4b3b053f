#pragma once

#include "ui/theme/icons.h"

#include <QHash>
#include <QString>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelno {

template <typename T> class MenuAction;

// Anything callable without arguments, other than a MenuAction itself.
template <typename F, typename T>
concept MenuOperation = std::invocable<F&> && !std::same_as<std::decay_t<F>, MenuAction<T>>;

// The operation of a menu entry. Two are equal only when they are the same operation (copies of one another).
template <typename T> class MenuAction {
public:
    MenuAction() = default;
    // Implicit, so an item's action can be written as a lambda.
    template <MenuOperation<T> F>
    MenuAction(F run)
        : m_run(std::make_shared<const std::function<T()>>(std::move(run))) {}

    explicit operator bool() const { return m_run != nullptr; }
    T operator()() const { return (*m_run)(); }
    const void* identity() const { return m_run.get(); }
    bool operator==(const MenuAction&) const = default;

private:
    std::shared_ptr<const std::function<T()>> m_run;
};

// One entry of an AdaptiveMenu: a plain entry that runs its action, or, with sub-items, a sub-menu. A divider
// follows it when `separatorAfter` is set. An entry that is one of the menu's choices says whether it is the current
// one in `current`.
template <typename T = void> struct AdaptiveMenuItem {
    QString title{};
    std::optional<Icon> leadingIcon{};
    std::optional<Icon> trailingIcon{};
    bool separatorAfter = false;
    std::optional<bool> current{};
    MenuAction<T> action{};
    std::vector<AdaptiveMenuItem> subItems{};

    bool operator==(const AdaptiveMenuItem&) const = default;
};

template <typename T> size_t qHash(const AdaptiveMenuItem<T>& item, size_t seed = 0) {
    const auto iconKey = [](const std::optional<Icon>& icon) { return icon ? int(*icon) : -1; };
    size_t hash = qHashMulti(seed, item.title, iconKey(item.leadingIcon), iconKey(item.trailingIcon),
                             item.separatorAfter, item.current ? int(*item.current) : -1, item.action.identity());
    for (const AdaptiveMenuItem<T>& sub : item.subItems)
        hash = qHash(sub, hash);
    return hash;
}

} // namespace zelno
