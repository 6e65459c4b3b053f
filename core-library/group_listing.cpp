#include "group_listing.h"

#include "qcore.pb.h"

#include <algorithm>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>
#include <numeric>
#include <string_view>
#include <utility>

namespace zelno::corelib {
namespace {

using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::io::StringOutputStream;

constexpr std::uint32_t kGroupTag =
    WireFormatLite::MakeTag(qcore::OutboundGroupList::kItemsFieldNumber, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
constexpr std::uint32_t kItemTag =
    WireFormatLite::MakeTag(qcore::OutboundGroup::kItemsFieldNumber, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);

// Names at least this long go out as slices of the outbound's own strings instead of copies: a listing holds every
// outbound twice, so a profile of long names would cost its size twice more for each listing on its way.
constexpr std::size_t kSharedLength = 1024;

// The bytes of a listing as slices: copied bytes gathered into slices of up to 64 KiB, and long names shared.
class Slices final {
public:
    void copy(std::string_view bytes) { pending_.append(bytes); }

    void share(const std::shared_ptr<const OutboundEntry>& entry, const std::string& text) {
        flush();
        auto* owner = new std::shared_ptr<const OutboundEntry>(entry);
        slices_.emplace_back(
            const_cast<char*>(text.data()), text.size(),
            [](void* held) { delete static_cast<std::shared_ptr<const OutboundEntry>*>(held); }, owner);
    }

    grpc::ByteBuffer take() {
        flush();
        return slices_.empty() ? grpc::ByteBuffer() : grpc::ByteBuffer(slices_.data(), slices_.size());
    }

    void flushWhenFull() {
        if (pending_.size() >= 64 * 1024) {
            flush();
        }
    }

private:
    void flush() {
        if (!pending_.empty()) {
            slices_.emplace_back(pending_);
            pending_.clear();
        }
    }

    std::string pending_;
    std::vector<grpc::Slice> slices_;
};

// One outbound as an OutboundInfo, its fields in the order a serialized message has them; the long names are left
// for `Slices` to share, the rest is copied.
class Info final {
public:
    Info(const GroupListing::Row& row, const std::string& selected)
        : row_(row) {
        const auto& entry = *row.entry;
        string(1, entry.tag);
        string(2, entry.type);
        if (row.testedAt) {
            std::string stamp;
            timestampOf(*row.testedAt).SerializeToString(&stamp);
            string(3, stamp);
        }
        if (row.delay != 0) {
            small([&](CodedOutputStream& out) { WireFormatLite::WriteInt32(4, row.delay, &out); });
        }
        if (entry.tag == selected) {
            small([](CodedOutputStream& out) { WireFormatLite::WriteBool(6, true, &out); });
        }
        small([](CodedOutputStream& out) { WireFormatLite::WriteBool(9, true, &out); });
        if (entry.port != 0) {
            small([&](CodedOutputStream& out) { WireFormatLite::WriteUInt32(10, entry.port, &out); });
        }
        string(11, entry.host);
        string(12, entry.tag);
    }

    std::size_t size() const { return copied_.size() + sharedLength_; }

    void writeTo(Slices& slices) const {
        std::size_t copied = 0;
        for (const auto& [at, shared] : shared_) {
            slices.copy(std::string_view(copied_).substr(copied, at - copied));
            slices.share(row_.entry, *shared);
            copied = at;
        }
        slices.copy(std::string_view(copied_).substr(copied));
        slices.flushWhenFull();
    }

private:
    template <typename Write> void small(Write write) {
        StringOutputStream sink(&copied_);
        CodedOutputStream out(&sink);
        write(out);
    }

    void string(int field, const std::string& text) {
        if (text.empty()) {
            return;
        }
        small([&](CodedOutputStream& out) {
            out.WriteTag(WireFormatLite::MakeTag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED));
            out.WriteVarint32(static_cast<std::uint32_t>(text.size()));
        });
        if (text.size() >= kSharedLength) {
            sharedLength_ += text.size();
            shared_.emplace_back(copied_.size(), &text);
        } else {
            copied_.append(text);
        }
    }

    const GroupListing::Row& row_;
    std::string copied_;
    // Where in the copied bytes each shared name goes.
    std::vector<std::pair<std::size_t, const std::string*>> shared_;
    std::size_t sharedLength_ = 0;
};

// One group as it is serialized: its details (the fields before its items), and the order of its rows.
struct Group {
    qcore::OutboundGroup details;
    std::vector<std::size_t> order;
    std::size_t size = 0;
};

Group groupOf(const std::vector<GroupListing::Row>& rows, const char* tag, const char* type,
              const std::string& selected, bool selectable, bool mainView) {
    Group group;
    group.details.set_tag(tag);
    group.details.set_type(type);
    group.details.set_selected(selected);
    group.details.set_selectable(selectable);
    group.details.set_is_expand(true);
    group.order.resize(rows.size());
    std::iota(group.order.begin(), group.order.end(), std::size_t{0});
    if (mainView) {
        std::ranges::stable_partition(group.order,
                                      [&](std::size_t index) { return rows[index].entry->tag == selected; });
    }
    // Each item made once to be measured here and once more to be written: never all at once.
    group.size = group.details.ByteSizeLong();
    for (const auto& row : rows) {
        group.size +=
            CodedOutputStream::VarintSize32(kItemTag) + WireFormatLite::LengthDelimitedSize(Info(row, selected).size());
    }
    return group;
}

} // namespace

google::protobuf::Timestamp timestampOf(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    google::protobuf::Timestamp stamp;
    stamp.set_seconds(sinceEpoch.count() / 1'000'000'000);
    stamp.set_nanos(static_cast<std::int32_t>(sinceEpoch.count() % 1'000'000'000));
    return stamp;
}

GroupListing::GroupListing(Rows rows, std::string selected, std::string best, bool mainView)
    : rows_(std::move(rows))
    , selected_(std::move(selected))
    , best_(std::move(best))
    , mainView_(mainView) {}

grpc::ByteBuffer GroupListing::serialized() const {
    if (!rows_) {
        grpc::Slice nothing;
        return grpc::ByteBuffer(&nothing, 1);
    }
    const auto& rows = *rows_;
    const Group groups[] = {
        groupOf(rows, kSelectGroupTag, "selector", selected_, true, mainView_),
        groupOf(rows, kAutoGroupTag, "urltest", best_, false, mainView_),
    };
    Slices slices;
    const auto small = [&slices](auto write) {
        std::string bytes;
        {
            StringOutputStream sink(&bytes);
            CodedOutputStream output(&sink);
            write(output);
        }
        slices.copy(bytes);
    };
    for (const auto& group : groups) {
        small([&](CodedOutputStream& output) {
            output.WriteTag(kGroupTag);
            output.WriteVarint32(static_cast<std::uint32_t>(group.size));
            // The details are the fields before the items, which come last: written as the whole group would write
            // them.
            group.details.SerializeWithCachedSizes(&output);
        });
        for (const auto index : group.order) {
            const Info info(rows[index], group.details.selected());
            small([&](CodedOutputStream& output) {
                output.WriteTag(kItemTag);
                output.WriteVarint32(static_cast<std::uint32_t>(info.size()));
            });
            info.writeTo(slices);
        }
    }
    return slices.take();
}

} // namespace zelno::corelib
