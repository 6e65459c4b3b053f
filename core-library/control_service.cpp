/*
 * Turns the calls of the gRPC control service into operations on three objects of one core server:
 * the core, the script of prepared outcomes and the record of received calls. The handlers keep no
 * state of their own. Script and EndStreams can refuse a request with INVALID_ARGUMENT; the others
 * answer OK. A static initializer at the end registers a maker with CoreServer, so a server built
 * after that gets a ControlService over its own parts.
 */
#include "control_service.h"

#include "core_server.h"
#include "method_table.h"

namespace zelno::corelib {

ControlService::ControlService(ProxyCore& core, CallScript& script, ReceivedCalls& received)
    : core_(core)
    , script_(script)
    , received_(received) {}

grpc::Status ControlService::Script(grpc::ServerContext*, const qstandin::Outcome* request, qcommon::Empty*) {
    if (const auto refusal = script_.add(*request)) {
        return {grpc::StatusCode::INVALID_ARGUMENT, *refusal};
    }
    return grpc::Status::OK;
}

// The script, the record and the core each hold state that would otherwise carry over from one
// test to the next on the same server.
grpc::Status ControlService::Reset(grpc::ServerContext*, const qcommon::Empty*, qcommon::Empty*) {
    script_.clear();
    received_.clear();
    core_.reset();
    return grpc::Status::OK;
}

grpc::Status ControlService::GetReceived(grpc::ServerContext*, const qcommon::Empty*, qstandin::Received* response) {
    *response = received_.snapshot();
    return grpc::Status::OK;
}

grpc::Status ControlService::EmitLogs(grpc::ServerContext*, const qstandin::EmitLogsRequest* request, qcommon::Empty*) {
    for (const auto& message : request->messages()) {
        core_.emitLog(message);
    }
    return grpc::Status::OK;
}

grpc::Status ControlService::PushStatus(grpc::ServerContext*, const qcore::CoreInfoResponse* request, qcommon::Empty*) {
    core_.pushStatus(*request);
    return grpc::Status::OK;
}

grpc::Status ControlService::EndStreams(grpc::ServerContext*, const qstandin::EndStreamsRequest* request,
                                        qcommon::Empty*) {
    // Checked before the cast below: the defined codes run from OK (0) to UNAUTHENTICATED (16), so
    // 14 passes as UNAVAILABLE while 17 or -1 is refused.
    if (request->status_code() < 0 || request->status_code() > grpc::StatusCode::UNAUTHENTICATED) {
        return {grpc::StatusCode::INVALID_ARGUMENT, "no gRPC status code"};
    }
    const grpc::Status end(static_cast<grpc::StatusCode>(request->status_code()), request->status_message());
    if (request->method().empty()) {
        core_.endAllStreams(end);
        return grpc::Status::OK;
    }
    // An unknown name and a known method that is no stream are refused alike, so the dereference
    // of the stream below has a value.
    const auto* method = findMethod(request->method());
    if (method == nullptr || !method->stream) {
        return {grpc::StatusCode::INVALID_ARGUMENT, "\"" + request->method() + "\" is no stream method"};
    }
    core_.endStreams(*method->stream, end);
    return grpc::Status::OK;
}

// Builds a new Timing instead of changing the current one, so no value set by an earlier call
// carries over.
grpc::Status ControlService::SetTiming(grpc::ServerContext*, const qstandin::Timing* request, qcommon::Empty*) {
    core_.setTiming(ProxyCore::Timing{
        .start = std::chrono::milliseconds(request->start_ms()),
        .stop = std::chrono::milliseconds(request->stop_ms()),
        .restartPause = std::chrono::milliseconds(request->restart_pause_ms()),
    });
    return grpc::Status::OK;
}

grpc::Status ControlService::SetDelayPlan(grpc::ServerContext*, const qstandin::DelayPlan* request, qcommon::Empty*) {
    DelayPlan plan;
    plan.delays.insert(request->delays().begin(), request->delays().end());
    plan.spread = std::chrono::milliseconds(request->spread_ms());
    core_.setDelayPlan(std::move(plan));
    return grpc::Status::OK;
}

grpc::Status ControlService::SetLogRate(grpc::ServerContext*, const qstandin::LogRate* request, qcommon::Empty*) {
    // An absent level goes on as nullopt, which keeps it apart from a level whose number is 0.
    core_.setLogRate(request->per_second(),
                     request->has_level() ? std::optional<qcore::LogLevel>(request->level()) : std::nullopt);
    return grpc::Status::OK;
}

namespace {

// Linked into a process, this library has every core server of it serve the control service from the start.
const bool controlServed = [] {
    // Runs during static initialization; the bool exists only to give this call a place to run.
    CoreServer::serveAlso([](ProxyCore& core, CallScript& script, ReceivedCalls& received) {
        return std::unique_ptr<grpc::Service>(std::make_unique<ControlService>(core, script, received));
    });
    return true;
}();

} // namespace

} // namespace zelno::corelib
