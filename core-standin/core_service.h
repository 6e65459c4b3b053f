#pragma once

#include "call_script.h"
#include "proxy_core.h"
#include "qcore.grpc.pb.h"
#include "received_calls.h"

namespace zelno::standin {

// The streams are served by reactors that wake only when something happens; the other calls block a server thread.
// The streams read their requests themselves.
using CoreStreams =
    qcore::Core::WithRawCallbackMethod_CoreInfoListener<qcore::Core::WithRawCallbackMethod_OutboundsInfo<
        qcore::Core::WithRawCallbackMethod_MainOutboundsInfo<qcore::Core::WithRawCallbackMethod_GetSystemInfoStream<
            qcore::Core::WithRawCallbackMethod_LogListener<qcore::Core::Service>>>>>;

// qcore.Core over the core, with the scripted outcomes taking precedence. A stream call is recorded once it listens,
// so a test that sees the call recorded may rely on the listener.
class CoreService final : public CoreStreams {
public:
    CoreService(ProxyCore& core, CallScript& script, ReceivedCalls& received);

    grpc::Status Start(grpc::ServerContext* context, const qcore::StartRequest* request,
                       qcore::CoreInfoResponse* response) override;
    grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreInfoListener(grpc::CallbackServerContext* context,
                                                                 const grpc::ByteBuffer* request) override;
    grpc::ServerWriteReactor<grpc::ByteBuffer>* OutboundsInfo(grpc::CallbackServerContext* context,
                                                              const grpc::ByteBuffer* request) override;
    grpc::ServerWriteReactor<grpc::ByteBuffer>* MainOutboundsInfo(grpc::CallbackServerContext* context,
                                                                  const grpc::ByteBuffer* request) override;
    grpc::ServerWriteReactor<grpc::ByteBuffer>* GetSystemInfoStream(grpc::CallbackServerContext* context,
                                                                    const grpc::ByteBuffer* request) override;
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
    grpc::ServerWriteReactor<grpc::ByteBuffer>* LogListener(grpc::CallbackServerContext* context,
                                                            const grpc::ByteBuffer* request) override;
    grpc::Status GetLANIP(grpc::ServerContext* context, const qcommon::Empty* request,
                          qcore::LANIPResponse* response) override;

private:
    grpc::ServerWriteReactor<grpc::ByteBuffer>* groups(const char* method, bool mainView,
                                                       const grpc::ByteBuffer* request);
    // Subscribes once the scripted opening lets the stream go on, and records the call then.
    template <typename T>
    grpc::ServerWriteReactor<grpc::ByteBuffer>*
    serve(const char* method, std::function<std::shared_ptr<StreamQueue<T>>()> subscribe,
          std::function<void(qstandin::Received&)> record = {}, typename StreamWriter<T>::Keep keep = {});

    ProxyCore& core_;
    CallScript& script_;
    ReceivedCalls& received_;
};

} // namespace zelno::standin
