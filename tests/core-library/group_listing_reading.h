#pragma once

#include "group_listing.h"
#include "qcore.pb.h"
#include "stream_queue.h"

#include <chrono>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <optional>

namespace zelno::test {

// The next group listing of a core's stream, read as a client reads it; none when nothing came within `wait`.
inline std::optional<qcore::OutboundGroupList> nextGroups(corelib::StreamQueue<corelib::GroupListing>& queue,
                                                          std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    auto item = queue.pop(wait);
    const auto* listing = std::get_if<corelib::GroupListing>(&item);
    if (listing == nullptr) {
        return std::nullopt;
    }
    auto serialized = listing->serialized();
    qcore::OutboundGroupList list;
    if (!grpc::SerializationTraits<qcore::OutboundGroupList>::Deserialize(&serialized, &list).ok()) {
        return std::nullopt;
    }
    return list;
}

} // namespace zelno::test
