#pragma once

#include "core/localization/locale_preferences.h"
#include "state/providers.h"
#include "ui/list_tile.h"

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelno {

// A list tile of the general settings that shows the current value of a preference. Subclasses watch the providers
// they show from their constructor; the texts follow every language change.
class PreferenceTile : public ListTile {
    Q_OBJECT

public:
    PreferenceTile(ProviderContainer& container, Icon icon, QWidget* parent = nullptr);

protected:
    // Calls `onChange(value)` now and on every change of `provider`, for as long as the tile lives.
    template <typename P, typename F> void watch(const P& provider, F onChange) {
        auto subscription = m_container.listen(
            provider, [onChange](const auto*, const auto& next) { onChange(next); }, true);
        m_held.push_back(std::make_shared<decltype(subscription)>(std::move(subscription)));
    }
    // Calls `onChange(t)` with the loaded texts now and after each language change.
    void watchTexts(std::function<void(const Translations& t)> onChange);
    // The loaded texts; English until they load.
    std::shared_ptr<const Translations> texts() const;
    // Runs what a tap started with nobody awaiting it; a failure is logged as "error <what>".
    void act(QCoro::Task<> action, QString what) const;

    ProviderContainer& m_container;

private:
    std::vector<std::shared_ptr<void>> m_held;
};

} // namespace zelno
