#pragma once

#include "core/http_client/cancel_token.h"
#include "qcore.grpc.pb.h"
#include "state/stream.h"

#include <chrono>
#include <grpcpp/channel.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelno {

// Client of the core's qcore.Core service: one operation per method. Unary operations yield the answer or fail with
// a GrpcError; streams deliver each answer and end when the core ends them, or fail with a GrpcError. Everything is
// delivered on the UI thread.
class CoreClient final {
public:
    explicit CoreClient(const std::shared_ptr<grpc::Channel>& channel);

    QCoro::Task<qcore::CoreInfoResponse> start(qcore::StartRequest request);
    Stream<qcore::CoreInfoResponse> coreInfoListener(qcommon::Empty request);
    // Shared: the listing of a large profile is too large to copy for each listener.
    Stream<std::shared_ptr<const qcore::OutboundGroupList>> outboundsInfo(qcommon::Empty request);
    Stream<qcore::OutboundGroupList> mainOutboundsInfo(qcommon::Empty request);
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
    std::shared_ptr<qcore::Core::Stub> m_stub;
};

} // namespace zelno
