#pragma once

#include <QString>
#include <typeinfo>

namespace zelno {

// Demangled name of `type` without namespaces, e.g. "PreferencesEntry<bool, bool>" for a zelno::PreferencesEntry.
QString plainTypeName(const std::type_info& type);
// Same, cut before the template argument list: "PreferencesEntry" for any PreferencesEntry<...>.
QString plainTemplateName(const std::type_info& type);

} // namespace zelno
