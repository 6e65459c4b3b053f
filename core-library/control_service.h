/*
 * Declares a gRPC service that lets a test steer a core server from outside through the same port
 * as the ordinary calls. Each handler works directly on the core, call script or call record that
 * the server's other services use, so what is set here shows in their answers and what they
 * receive can be read back here.
 */
#pragma once

#include "call_script.h"
#include "proxy_core.h"
#include "received_calls.h"
#include "test_control.grpc.pb.h"

namespace zelno::corelib {

// Test-only control of the core server: scripts outcomes, reads what the core received, drives the streams.
class ControlService final : public qstandin::Control::Service {
public:
    // Keeps references and takes no ownership: all three objects must outlive the service.
    ControlService(ProxyCore& core, CallScript& script, ReceivedCalls& received);

    grpc::Status Script(grpc::ServerContext* context, const qstandin::Outcome* request,
                        qcommon::Empty* response) override;
    grpc::Status Reset(grpc::ServerContext* context, const qcommon::Empty* request, qcommon::Empty* response) override;
    grpc::Status GetReceived(grpc::ServerContext* context, const qcommon::Empty* request,
                             qstandin::Received* response) override;
    grpc::Status EmitLogs(grpc::ServerContext* context, const qstandin::EmitLogsRequest* request,
                          qcommon::Empty* response) override;
    grpc::Status PushStatus(grpc::ServerContext* context, const qcore::CoreInfoResponse* request,
                            qcommon::Empty* response) override;
    grpc::Status SetTiming(grpc::ServerContext* context, const qstandin::Timing* request,
                           qcommon::Empty* response) override;
    grpc::Status EndStreams(grpc::ServerContext* context, const qstandin::EndStreamsRequest* request,
                            qcommon::Empty* response) override;
    grpc::Status SetDelayPlan(grpc::ServerContext* context, const qstandin::DelayPlan* request,
                              qcommon::Empty* response) override;
    grpc::Status SetLogRate(grpc::ServerContext* context, const qstandin::LogRate* request,
                            qcommon::Empty* response) override;

private:
    // The server's own parts, shared with its other services while calls run, not copies.
    ProxyCore& core_;
    CallScript& script_;
    ReceivedCalls& received_;
};

} // namespace zelno::corelib
