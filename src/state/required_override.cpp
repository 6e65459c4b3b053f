#include "state/required_override.h"

#include <algorithm>

namespace zelno {

namespace {

// Filled while the program's variables are initialised, before main.
std::vector<DeclaredRequiredOverride>& declared() {
    static std::vector<DeclaredRequiredOverride> providers;
    return providers;
}

} // namespace

std::vector<DeclaredRequiredOverride> requiredOverrides() {
    return declared();
}

namespace detail {

void rememberRequiredOverride(DeclaredRequiredOverride declaredProvider) {
    declared().push_back(std::move(declaredProvider));
}

void forgetRequiredOverride(const ProviderBase* provider) {
    std::erase_if(declared(), [provider](const DeclaredRequiredOverride& entry) { return entry.provider == provider; });
}

} // namespace detail

} // namespace zelno
