#pragma once

#include "outbound_entry.h"

#include <chrono>
#include <cstdint>
#include <google/protobuf/timestamp.pb.h>
#include <grpcpp/impl/serialization_traits.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/status.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelno::corelib {

// The two groups of a started core.
inline constexpr char kSelectGroupTag[] = "select";
inline constexpr char kAutoGroupTag[] = "auto";

// A time as the core's protocol carries it.
google::protobuf::Timestamp timestampOf(std::chrono::system_clock::time_point time);

// The outbound groups of a started core as one of its views lists them (an OutboundGroupList, the selector group
// "select" and the group "auto" that follows the best delay, each of every outbound): what they were when published,
// serialized only once a stream takes the listing, straight into the message without a tree of it first. A listing
// holds every outbound's names twice, which may be megabytes: long names go out as the outbounds' own bytes, and no
// listing is made for a stream that has a newer one waiting.
class GroupListing final {
public:
    // An outbound as published: shared with the core, and its delay of the moment.
    struct Row {
        std::shared_ptr<const OutboundEntry> entry;
        std::int32_t delay = 0;
        std::optional<std::chrono::system_clock::time_point> testedAt;
    };
    using Rows = std::shared_ptr<const std::vector<Row>>;

    // A stopped core's listing, without groups.
    GroupListing() = default;
    // The main view puts each group's selected outbound first.
    GroupListing(Rows rows, std::string selected, std::string best, bool mainView);

    grpc::ByteBuffer serialized() const;

private:
    Rows rows_;
    std::string selected_;
    std::string best_;
    bool mainView_ = false;
};

} // namespace zelno::corelib

template <> class grpc::SerializationTraits<zelno::corelib::GroupListing> {
public:
    static grpc::Status Serialize(const zelno::corelib::GroupListing& listing, grpc::ByteBuffer* buffer,
                                  bool* ownBuffer) {
        *buffer = listing.serialized();
        *ownBuffer = true;
        return grpc::Status::OK;
    }
};
