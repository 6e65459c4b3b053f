#pragma once

#include "core/http_client/cancel_token.h"
#include "qcore.grpc.pb.h"
#include "state/stream.h"

#include <QList>
#include <chrono>
#include <grpcpp/channel.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// What the app reads of the core's group listings, which hold every outbound twice, each with all its names: only
// what it shows, read from the serialized answer on gRPC's thread, so a listing of thousands of outbounds is neither
// parsed nor kept whole, nor freed on the UI thread. An unreadable listing fails the stream as one that cannot be
// parsed does.

// The main groups as the home page reads them: each group with only its first outbound, the active one.
struct MainGroups {
    QList<qcore::OutboundGroup> groups;
};

// The group the proxies page shows: the first of the listing, in an arena of its own; none when the listing has none.
struct FirstGroup {
    std::shared_ptr<const qcore::OutboundGroup> group;
};

// Each reads a serialized OutboundGroupList and clears `buffer`; a failure when it cannot be read.
grpc::Status readMainGroups(grpc::ByteBuffer* buffer, MainGroups* groups);
grpc::Status readFirstGroup(grpc::ByteBuffer* buffer, FirstGroup* group);

// Client of the core's qcore.Core service: one operation per method. Unary operations yield the answer or fail with
// a GrpcError; streams deliver each answer and end when the core ends them, or fail with a GrpcError. Everything is
// delivered on the UI thread.
class CoreClient final {
public:
    explicit CoreClient(const std::shared_ptr<grpc::Channel>& channel);

    QCoro::Task<qcore::CoreInfoResponse> start(qcore::StartRequest request);
    Stream<qcore::CoreInfoResponse> coreInfoListener(qcommon::Empty request);
    Stream<FirstGroup> outboundsInfo(qcommon::Empty request);
    Stream<MainGroups> mainOutboundsInfo(qcommon::Empty request);
    Stream<qcore::SystemInfo> getSystemInfoStream(qcommon::Empty request);
    // A cancelled token stops the core's parse; the call then fails with CANCELLED.
    QCoro::Task<qcore::ParseResponse> parse(qcore::ParseRequest request,
                                            std::optional<CancelToken> cancelToken = std::nullopt);
    QCoro::Task<qcore::CoreInfoResponse> changeQuorvelSettings(qcore::ChangeQuorvelSettingsRequest request);
    QCoro::Task<qcore::CoreInfoResponse> stop(qcommon::Empty request);
    QCoro::Task<qcore::CoreInfoResponse> restart(qcore::StartRequest request);
    QCoro::Task<qcommon::Response> selectOutbound(qcore::SelectOutboundRequest request,
                                                  std::optional<std::chrono::milliseconds> deadline = std::nullopt);
    QCoro::Task<qcommon::Response> urlTest(qcore::UrlTestRequest request);
    Stream<qcore::LogMessage> logListener(qcore::LogRequest request);
    QCoro::Task<qcore::LANIPResponse> getLANIP(qcommon::Empty request);

private:
    std::shared_ptr<grpc::Channel> m_channel;
    std::shared_ptr<qcore::Core::Stub> m_stub;
};

} // namespace zelno

// How gRPC reads them from the core's answers.
template <> class grpc::SerializationTraits<zelno::MainGroups> {
public:
    static grpc::Status Deserialize(grpc::ByteBuffer* buffer, zelno::MainGroups* groups) {
        return zelno::readMainGroups(buffer, groups);
    }
};

template <> class grpc::SerializationTraits<zelno::FirstGroup> {
public:
    static grpc::Status Deserialize(grpc::ByteBuffer* buffer, zelno::FirstGroup* group) {
        return zelno::readFirstGroup(buffer, group);
    }
};
