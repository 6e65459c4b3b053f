#pragma once

#include "state/providers.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace zelno {

// A provider declared with RequiredOverride, and how to read it in a container.
struct DeclaredRequiredOverride {
    const ProviderBase* provider = nullptr;
    std::function<void(ProviderContainer&)> read;
};

// Every RequiredOverride of the program, so a test can prove that the app's root provides them all.
std::vector<DeclaredRequiredOverride> requiredOverrides();

namespace detail {
void rememberRequiredOverride(DeclaredRequiredOverride declared);
void forgetRequiredOverride(const ProviderBase* provider);
} // namespace detail

// A provider that only an override gives a value: the platform's ports and the adapters the app binds at its root.
// Read without one, its build fails with "override <name>".
//
//   inline const RequiredOverride<std::shared_ptr<WindowPort>> windowPortProvider("windowPortProvider");
template <typename T>
class RequiredOverride final : public detail::FunctionalProvider<T, ValueElement<T>, RequiredOverride<T>> {
    using Base = detail::FunctionalProvider<T, ValueElement<T>, RequiredOverride<T>>;

public:
    using Value = T;

    explicit RequiredOverride(const QString& name)
        : Base(name, [message = "override " + name.toStdString()](Ref&) -> T { throw std::logic_error(message); }) {
        detail::rememberRequiredOverride({this, [this](ProviderContainer& container) { container.read(*this); }});
    }
    RequiredOverride(const RequiredOverride&) = delete;
    RequiredOverride& operator=(const RequiredOverride&) = delete;
    ~RequiredOverride() override { detail::forgetRequiredOverride(this); }

    Override overrideWithValue(T value) const {
        return this->overrideWith([value](Ref&) { return value; });
    }
};

} // namespace zelno
