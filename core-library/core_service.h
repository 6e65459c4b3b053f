#pragma once

#include "call_script.h"
#include "proxy_core.h"
#include "qcore.grpc.pb.h"
#include "received_calls.h"
#include "serving_queue.h"
#include "stream_writer.h"

namespace zelno::corelib {

// The streams are served on a completion queue of their own and wake only when something happens; the other calls
// block a server thread. The streams read their requests themselves.
using CoreStreams = qcore::Core::WithRawMethod_CoreInfoListener<
    qcore::Core::WithRawMethod_OutboundsInfo<qcore::Core::WithRawMethod_MainOutboundsInfo<
        qcore::Core::WithRawMethod_GetSystemInfoStream<qcore::Core::WithRawMethod_LogListener<qcore::Core::Service>>>>>;

// qcore.Core over the core, with the scripted outcomes taking precedence. A stream call is recorded once it listens,
// so a test that sees the call recorded may rely on the listener.
class CoreService final : public CoreStreams {
public:
    CoreService(ProxyCore& core, CallScript& script, ReceivedCalls& received);

    // Serves the streams on `queue` from now on, until the server ends.
    void serveStreams(ServingQueue& queue);

    grpc::Status Start(grpc::ServerContext* context, const qcore::StartRequest* request,
                       qcore::CoreInfoResponse* response) override;
    grpc::Status Parse(grpc::ServerContext* context, const qcore::ParseRequest* request,
                       qcore::ParseResponse* response) override;
    grpc::Status ChangeQuorvelSettings(grpc::ServerContext* context, const qcore::ChangeQuorvelSettingsRequest* request,
                                       qcore::CoreInfoResponse* response) override;
    grpc::Status Stop(grpc::ServerContext* context, const qcommon::Empty* request,
                      qcore::CoreInfoResponse* response) override;
    grpc::Status Restart(grpc::ServerContext* context, const qcore::StartRequest* request,
                         qcore::CoreInfoResponse* response) override;
    grpc::Status SelectOutbound(grpc::ServerContext* context, const qcore::SelectOutboundRequest* request,
                                qcommon::Response* response) override;
    grpc::Status UrlTest(grpc::ServerContext* context, const qcore::UrlTestRequest* request,
                         qcommon::Response* response) override;
    grpc::Status GetLANIP(grpc::ServerContext* context, const qcommon::Empty* request,
                          qcore::LANIPResponse* response) override;

private:
    template <typename T> using Plan = typename StreamWriter<T>::Plan;

    // Serves a stream whose request is empty, refusing an unreadable one; through `gate` when it has one.
    template <typename T>
    typename StreamWriter<T>::Answer withoutRequest(const char* method,
                                                    std::function<std::shared_ptr<StreamQueue<T>>()> subscribe,
                                                    std::shared_ptr<WriteGate> gate = nullptr);
    // Subscribes once the scripted opening lets the stream go on, and records the call then.
    template <typename T>
    Plan<T> serve(const char* method, std::function<std::shared_ptr<StreamQueue<T>>()> subscribe,
                  std::function<void(qstandin::Received&)> record = {}, typename StreamWriter<T>::Keep keep = {});

    ProxyCore& core_;
    CallScript& script_;
    ReceivedCalls& received_;
    // The group listings of both views go out one at a time: each holds every outbound's names twice.
    const std::shared_ptr<WriteGate> groupListings_ = std::make_shared<WriteGate>();
};

} // namespace zelno::corelib
