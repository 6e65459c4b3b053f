#pragma once

#include <QString>
#include <optional>

namespace zelno {

// What the core's reason says the engine cannot serve when it can serve none of a profile's outbounds: "protocol
// hysteria2, transport grpc" of "no outbound the engine can serve (protocol hysteria2, transport grpc)". Nothing for
// any other reason.
std::optional<QString> unservedKinds(const QString& coreReason);

} // namespace zelno
