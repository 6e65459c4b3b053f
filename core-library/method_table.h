#pragma once

#include "proxy_core.h"

#include <google/protobuf/descriptor.h>
#include <optional>
#include <string_view>

namespace zelno::corelib {

// A method of qcore.Core or hello.Hello as the control service names it.
struct MethodInfo {
    std::string_view name;
    const google::protobuf::Descriptor* response;
    std::optional<StreamKind> stream;
};

const MethodInfo* findMethod(std::string_view name);

} // namespace zelno::corelib
