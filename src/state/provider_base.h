#pragma once

#include "state/scheduler.h"

#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace zelno {

class ElementBase;
class ProviderContainer;

// Identity and options of one provider (or one member of a family). Providers are declared once, as `inline const`
// variables next to the feature that owns them; their address is their identity.
class ProviderBase {
public:
    ProviderBase() = default;
    explicit ProviderBase(QString name)
        : m_name(std::move(name)) {}
    virtual ~ProviderBase() = default;

    const QString& name() const { return m_name; }
    bool isAutoDispose() const { return m_autoDispose; }
    std::optional<Millis> disposeDelayValue() const { return m_disposeDelay; }
    bool isSecret() const { return m_secret; }
    // The family this provider belongs to, or nullptr.
    const void* family() const { return m_family; }
    const std::any& familyArgument() const { return m_familyArgument; }

    virtual std::shared_ptr<ElementBase> createElement(ProviderContainer& container) const = 0;

protected:
    QString m_name;
    bool m_autoDispose = false;
    std::optional<Millis> m_disposeDelay;
    bool m_secret = false;
    const void* m_family = nullptr;
    std::any m_familyArgument;

    template <typename P, typename Arg> friend class ProviderFamily;
    template <typename D> friend class ProviderOptions;
};

// Replaces how a provider (or every member of a family) is built inside one container.
struct Override {
    const void* target = nullptr;
    std::function<std::shared_ptr<ElementBase>(ProviderContainer&, const ProviderBase&)> createElement;
};

// Builder options shared by every provider kind; each returns a changed copy, for use in the declaration.
template <typename Derived> class ProviderOptions {
public:
    // Disposed once nothing listens any more.
    Derived autoDispose() const {
        Derived copy = self();
        copy.m_autoDispose = true;
        return copy;
    }
    // Never disposed while the container lives (the default).
    Derived keepAlive() const {
        Derived copy = self();
        copy.m_autoDispose = false;
        return copy;
    }
    // Auto-dispose, but only after nothing listened for `delay`.
    Derived disposeDelay(Millis delay) const {
        Derived copy = self();
        copy.m_autoDispose = true;
        copy.m_disposeDelay = delay;
        return copy;
    }
    // Observers print a mask instead of the value.
    Derived secret() const {
        Derived copy = self();
        copy.m_secret = true;
        return copy;
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

} // namespace zelno
