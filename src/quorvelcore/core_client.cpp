/*
 * Makes the calls to the core's gRPC service: a public method binds one remote method and hands
 * it, with the request, to `callUnary` or `openServerStream`. The two group listings take their
 * own path, because parsing them whole would cost much memory. They are bound by method name
 * through `readingAs`, and `readMainGroups` and `readFirstGroup` build the reduced answers from
 * the received bytes. Both rely on `readGroups`, which walks the wire format group by group and
 * frees the input as it goes.
 */
#include "quorvelcore/core_client.h"

#include "quorvelcore/grpc_call.h"

#include <cstdint>
#include <functional>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>
#include <grpcpp/impl/codegen/proto_utils.h>
#include <string>
#include <vector>

namespace zelno {

namespace {

using Stub = qcore::Core::Stub;

// Binds one unary method of the stub's asynchronous interface.
template <typename Request, typename Response>
auto unary(const std::shared_ptr<Stub>& stub,
           std::unique_ptr<grpc::ClientAsyncResponseReader<Response>> (Stub::*method)(grpc::ClientContext*,
                                                                                      const Request&,
                                                                                      grpc::CompletionQueue*)) {
    // Holds only a raw pointer, so something else must keep the stub alive while this can run; the
    // callers here also pass `m_stub` itself to the call.
    return [raw = stub.get(), method](grpc::ClientContext* context, const Request& request,
                                      grpc::CompletionQueue* queue) { return (raw->*method)(context, request, queue); };
}

// The same binding for methods that answer with a stream. The bound `PrepareAsync` methods create
// a call without starting it, so whoever receives the reader has to start it.
template <typename Request, typename Response>
auto streaming(const std::shared_ptr<Stub>& stub,
               std::unique_ptr<grpc::ClientAsyncReader<Response>> (Stub::*method)(grpc::ClientContext*, const Request&,
                                                                                  grpc::CompletionQueue*)) {
    return [raw = stub.get(), method](grpc::ClientContext* context, const Request& request,
                                      grpc::CompletionQueue* queue) { return (raw->*method)(context, request, queue); };
}

// The group listings' methods, read through readingAs.
constexpr char kOutboundsInfo[] = "/qcore.Core/OutboundsInfo";
constexpr char kMainOutboundsInfo[] = "/qcore.Core/MainOutboundsInfo";

// Binds a server-streaming method of qcore.Core whose answers are read as `Answer` instead of the message the stub
// would parse them into whole.
template <typename Answer> auto readingAs(const std::shared_ptr<grpc::Channel>& channel, const char* method) {
    // No stub is involved, so the lambda keeps the channel alive itself. `RpcMethod` stores the
    // pointer to the name and not a copy, so `method` must be a string that outlives the call, as
    // the constants above do.
    return [channel, method = grpc::internal::RpcMethod(method, grpc::internal::RpcMethod::SERVER_STREAMING, channel)](
               grpc::ClientContext* context, const qcommon::Empty& request, grpc::CompletionQueue* queue) {
        // The `false` leaves the call unstarted, as the stub's `PrepareAsync` methods do, and the
        // null tag goes with that.
        return std::unique_ptr<grpc::ClientAsyncReader<Answer>>(
            grpc::internal::ClientAsyncReaderFactory<Answer>::Create(channel.get(), queue, method, context, request,
                                                                     false, nullptr));
    };
}

using google::protobuf::internal::WireFormatLite;
namespace io = google::protobuf::io;

// From this size on, the memory a listing was received in goes back to the system once it is read.
constexpr std::int64_t kLargeListing = 1024 * 1024;

// The bytes of a received answer, each part let go once it has been read past: a listing of tens of megabytes is
// not held whole beside what is made of it.
class ReleasingInput final : public io::ZeroCopyInputStream {
public:
    explicit ReleasingInput(std::vector<grpc::Slice> parts)
        : m_parts(std::move(parts)) {}

    bool Next(const void** data, int* size) override {
        // Bytes given back are the tail of the part handed out last, which is why that part is
        // still held. With 30 bytes backed up in a part of 100, this serves bytes 70 to 99 again.
        if (m_backedUp > 0) {
            const auto& part = m_parts[m_next - 1];
            *data = part.begin() + part.size() - m_backedUp;
            *size = m_backedUp;
            m_count += m_backedUp;
            m_backedUp = 0;
            return true;
        }
        // Asking for more ends the caller's use of the previous pointer, so only now may that part
        // be let go.
        if (m_next > 0)
            m_parts[m_next - 1] = grpc::Slice();
        // Empty parts are passed over, so a successful call always hands out at least one byte.
        while (m_next < m_parts.size() && m_parts[m_next].size() == 0)
            ++m_next;
        if (m_next == m_parts.size())
            return false;
        const auto& part = m_parts[m_next++];
        *data = part.begin();
        *size = static_cast<int>(part.size());
        m_count += *size;
        return true;
    }

    // Relies on the stream contract: called right after `Next`, with at most the size it gave. The
    // count is assigned and not added, which also holds for a tail served twice: if 30 bytes were
    // served again and 10 come back, the last 10 of the part remain.
    void BackUp(int count) override {
        m_backedUp = count;
        m_count -= count;
    }

    // Skipping 50 bytes over parts of 40 and 100 takes the first part whole, then gives 90 bytes
    // of the second back. False when the input ends before `count` bytes are passed.
    bool Skip(int count) override {
        const void* data = nullptr;
        int size = 0;
        while (count > 0) {
            if (!Next(&data, &size))
                return false;
            if (size > count) {
                BackUp(size - count);
                return true;
            }
            count -= size;
        }
        return true;
    }

    std::int64_t ByteCount() const override { return m_count; }

private:
    std::vector<grpc::Slice> m_parts;
    // Index of the part to hand out next; the one before it is the part the caller may still be
    // reading.
    std::size_t m_next = 0;
    // How many bytes at the end of part `m_next - 1` are to be served again.
    int m_backedUp = 0;
    std::int64_t m_count = 0;
};

// Hands each group of the serialized listing in `buffer` to `read`, with `input` limited to that group and the rest
// of it skipped afterwards, and clears the buffer; false when the listing cannot be read.
bool readGroups(grpc::ByteBuffer* buffer, const std::function<bool(io::CodedInputStream& input)>& read) {
    std::vector<grpc::Slice> parts;
    bool readable = buffer->Dump(&parts).ok();
    // The slices can share the buffer's memory, so while the buffer still held its references,
    // letting the parts go one by one would free nothing.
    buffer->Clear();
    ReleasingInput reader(std::move(parts));
    io::CodedInputStream input(&reader);
    constexpr auto kGroupTag =
        WireFormatLite::MakeTag(qcore::OutboundGroupList::kItemsFieldNumber, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    while (readable) {
        const std::uint32_t tag = input.ReadTag();
        // A zero tag means either the end of the input or a tag that cannot be read;
        // `ConsumedEntireMessage` tells the two apart.
        if (tag == 0) {
            readable = input.ConsumedEntireMessage();
            break;
        }
        // Other fields are stepped over and not refused, so a listing that carries more than
        // groups can still be read.
        if (tag != kGroupTag) {
            readable = WireFormatLite::SkipField(&input, tag);
            continue;
        }
        int length = 0;
        if (!input.ReadVarintSizeAsInt(&length)) {
            readable = false;
            break;
        }
        // Within the limit, `input` seems to end at the group's last byte. `read` may stop early:
        // if it took 120 bytes of a group of 500, the skip passes the other 380 and the next tag
        // is read from the right place. A length that runs past the data makes the skip fail.
        const auto limit = input.PushLimit(length);
        readable = read(input) && input.Skip(input.BytesUntilLimit());
        input.PopLimit(limit);
    }
    // A large listing's received bytes are gone now.
    if (reader.ByteCount() >= kLargeListing)
        detail::releaseFreedMemory();
    return readable;
}

// Copies the fields of the message `input` is limited to into `output`, but no value of the repeated field `field`
// after its first.
bool copyWithFirstOf(io::CodedInputStream& input, io::CodedOutputStream& output, int field) {
    // Works on the encoded fields without parsing them: `SkipField` with an output copies the
    // field, without one it drops it. With `field` 2 and the fields 1, 2, 2, 3 in the input, the
    // output gets 1, the first 2, and 3.
    bool taken = false;
    while (const std::uint32_t tag = input.ReadTag()) {
        const bool repeated = WireFormatLite::GetTagFieldNumber(tag) == field;
        if (!(repeated && taken ? WireFormatLite::SkipField(&input, tag)
                                : WireFormatLite::SkipField(&input, tag, &output)))
            return false;
        taken = taken || repeated;
    }
    return input.ConsumedEntireMessage();
}

grpc::Status unreadableListing() {
    return grpc::Status(grpc::StatusCode::INTERNAL, "the core's group listing cannot be read");
}

} // namespace

grpc::Status readMainGroups(grpc::ByteBuffer* buffer, MainGroups* groups) {
    // An answer object used again must not keep the groups of an earlier listing. After a failure
    // it may hold the groups read until then, so the status has to be checked first.
    groups->groups.clear();
    const bool readable = readGroups(buffer, [groups](io::CodedInputStream& input) {
        // A group's fields but its outbounds after the first, parsed as a group.
        std::string kept;
        {
            // The inner block ends both streams before `kept` is parsed: the coded stream gives
            // its unused space back to the string only when it is destroyed.
            io::StringOutputStream sink(&kept);
            io::CodedOutputStream output(&sink);
            if (!copyWithFirstOf(input, output, qcore::OutboundGroup::kItemsFieldNumber))
                return false;
        }
        qcore::OutboundGroup group;
        if (!group.ParseFromString(kept))
            return false;
        groups->groups.append(std::move(group));
        return true;
    });
    return readable ? grpc::Status::OK : unreadableListing();
}

grpc::Status readFirstGroup(grpc::ByteBuffer* buffer, FirstGroup* group) {
    auto arena = detail::makeAnswerArena();
    qcore::OutboundGroup* first = nullptr;
    const bool readable = readGroups(buffer, [&](io::CodedInputStream& input) {
        // Later groups are left unread for `readGroups` to skip. The walk still goes to the end,
        // so damage to the listing's structure after the first group is reported too.
        if (first != nullptr)
            return true;
        first = google::protobuf::Arena::CreateMessage<qcore::OutboundGroup>(arena.get());
        return first->MergePartialFromCodedStream(&input);
    });
    // The pointer points at the group but owns the arena the group was created in, so the arena
    // lives as long as any copy of it. A listing without groups gives null together with an OK
    // status.
    group->group = first != nullptr ? std::shared_ptr<const qcore::OutboundGroup>(std::move(arena), first) : nullptr;
    return readable ? grpc::Status::OK : unreadableListing();
}

// The channel is kept beside the stub because `readingAs` makes its calls on the channel directly.
CoreClient::CoreClient(const std::shared_ptr<grpc::Channel>& channel)
    : m_channel(channel)
    , m_stub(qcore::Core::NewStub(channel)) {}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::start(qcore::StartRequest request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncStart), std::move(request));
}

Stream<qcore::CoreInfoResponse> CoreClient::coreInfoListener(qcommon::Empty request) {
    return openServerStream<qcore::CoreInfoResponse>(m_stub, streaming(m_stub, &Stub::PrepareAsyncCoreInfoListener),
                                                     std::move(request));
}

Stream<FirstGroup> CoreClient::outboundsInfo(qcommon::Empty request) {
    return openServerStream<FirstGroup>(m_stub, readingAs<FirstGroup>(m_channel, kOutboundsInfo), std::move(request));
}

Stream<MainGroups> CoreClient::mainOutboundsInfo(qcommon::Empty request) {
    return openServerStream<MainGroups>(m_stub, readingAs<MainGroups>(m_channel, kMainOutboundsInfo),
                                        std::move(request));
}

Stream<qcore::SystemInfo> CoreClient::getSystemInfoStream(qcommon::Empty request) {
    return openServerStream<qcore::SystemInfo>(m_stub, streaming(m_stub, &Stub::PrepareAsyncGetSystemInfoStream),
                                               std::move(request));
}

// The `nullopt` fills the place where `selectOutbound` passes its deadline, so that the token
// lands in the parameter after it.
QCoro::Task<qcore::ParseResponse> CoreClient::parse(qcore::ParseRequest request,
                                                    std::optional<CancelToken> cancelToken) {
    return callUnary<qcore::ParseResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncParse), std::move(request),
                                           std::nullopt, std::move(cancelToken));
}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::changeQuorvelSettings(qcore::ChangeQuorvelSettingsRequest request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncChangeQuorvelSettings),
                                              std::move(request));
}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::stop(qcommon::Empty request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncStop), std::move(request));
}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::restart(qcore::StartRequest request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncRestart), std::move(request));
}

QCoro::Task<qcommon::Response> CoreClient::selectOutbound(qcore::SelectOutboundRequest request,
                                                          std::optional<std::chrono::milliseconds> deadline) {
    return callUnary<qcommon::Response>(m_stub, unary(m_stub, &Stub::PrepareAsyncSelectOutbound), std::move(request),
                                        deadline);
}

QCoro::Task<qcommon::Response> CoreClient::urlTest(qcore::UrlTestRequest request) {
    return callUnary<qcommon::Response>(m_stub, unary(m_stub, &Stub::PrepareAsyncUrlTest), std::move(request));
}

// Log messages go through the stub and are parsed whole, unlike the group listings.
Stream<qcore::LogMessage> CoreClient::logListener(qcore::LogRequest request) {
    return openServerStream<qcore::LogMessage>(m_stub, streaming(m_stub, &Stub::PrepareAsyncLogListener),
                                               std::move(request));
}

QCoro::Task<qcore::LANIPResponse> CoreClient::getLANIP(qcommon::Empty request) {
    return callUnary<qcore::LANIPResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncGetLANIP), std::move(request));
}

} // namespace zelno
