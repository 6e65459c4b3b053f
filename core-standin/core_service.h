#pragma once

#include "call_script.h"
#include "proxy_core.h"
#include "qcore.grpc.pb.h"
#include "received_calls.h"

namespace zelno::standin {

// qcore.Core over the simulated core, with the scripted outcomes taking precedence. A stream call is recorded once it
// listens, so a test that sees the call recorded may rely on the listener.
class CoreService final : public qcore::Core::Service {
public:
    CoreService(ProxyCore& core, CallScript& script, ReceivedCalls& received);

    grpc::Status Start(grpc::ServerContext* context, const qcore::StartRequest* request,
                       qcore::CoreInfoResponse* response) override;
    grpc::Status CoreInfoListener(grpc::ServerContext* context, const qcommon::Empty* request,
                                  grpc::ServerWriter<qcore::CoreInfoResponse>* writer) override;
    grpc::Status OutboundsInfo(grpc::ServerContext* context, const qcommon::Empty* request,
                               grpc::ServerWriter<qcore::OutboundGroupList>* writer) override;
    grpc::Status MainOutboundsInfo(grpc::ServerContext* context, const qcommon::Empty* request,
                                   grpc::ServerWriter<qcore::OutboundGroupList>* writer) override;
    grpc::Status GetSystemInfoStream(grpc::ServerContext* context, const qcommon::Empty* request,
                                     grpc::ServerWriter<qcore::SystemInfo>* writer) override;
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
    grpc::Status LogListener(grpc::ServerContext* context, const qcore::LogRequest* request,
                             grpc::ServerWriter<qcore::LogMessage>* writer) override;
    grpc::Status GetLANIP(grpc::ServerContext* context, const qcommon::Empty* request,
                          qcore::LANIPResponse* response) override;

private:
    grpc::Status groups(grpc::ServerContext* context, const char* method, bool mainView,
                        grpc::ServerWriter<qcore::OutboundGroupList>* writer);

    ProxyCore& core_;
    CallScript& script_;
    ReceivedCalls& received_;
};

} // namespace zelno::standin
