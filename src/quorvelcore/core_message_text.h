#pragma once

// The one-line text form of the core's messages that the client logs, as protobuf's ShortDebugString() writes it,
// built without protobuf's reflection: the descriptors that reflection builds on first use read in a large part of
// the protobuf library and its heap, which a start otherwise never needs.

#include "hello.pb.h"
#include "qcore.pb.h"

#include <string>

namespace zelno {

std::string shortText(const hello::HelloResponse& response);
std::string shortText(const qcore::CoreInfoResponse& response);

} // namespace zelno
