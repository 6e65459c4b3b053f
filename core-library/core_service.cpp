/*
 * Answers the core's gRPC methods by recording each request, then letting the call script and the
 * core produce the reply. Blocking methods share one pattern: record, then hand script_.answer a
 * callable that does the core's work. The streaming methods do not have a handler each;
 * serveStreams registers them on a completion queue with a function that turns a raw request into
 * a plan: how the stream opens, what it subscribes to, what is recorded and which messages are
 * kept. Parse departs from the pattern to make a scripted delay cancellable from inside the
 * parsing.
 */
#include "core_service.h"

#include "option_check.h"

#include <chrono>
#include <utility>

namespace zelno::corelib {
namespace {

// Nothing when the request reads as a Request, else the failure the blocking calls answer with.
template <typename Request>
std::optional<grpc::Status> unreadable(const grpc::ByteBuffer* raw, Request* request = nullptr) {
    // Deserializing empties the buffer it reads, so it works on a copy and leaves the caller's
    // request intact. The result goes to `request` when given; otherwise it is parsed into a local
    // only to see whether it is readable.
    grpc::ByteBuffer copy(*raw);
    Request read;
    const auto status = grpc::SerializationTraits<Request>::Deserialize(&copy, request ? request : &read);
    return status.ok() ? std::nullopt : std::optional(status);
}

} // namespace

CoreService::CoreService(ProxyCore& core, CallScript& script, ReceivedCalls& received)
    : core_(core)
    , script_(script)
    , received_(received) {}

grpc::Status CoreService::Start(grpc::ServerContext* context, const qcore::StartRequest* request,
                                qcore::CoreInfoResponse* response) {
    // Recorded before the answer is worked out, so a call that fails or is scripted to fail still
    // shows among the received ones.
    received_.record("Start", [&](qstandin::Received& r) { *r.mutable_last_start() = *request; });
    // The core's work is passed as a callable, not as a result, so nothing has been started when
    // script_.answer takes over.
    return script_.answer(context, "Start", response, [&] { return core_.start(*request); });
}

// Describes one stream without subscribing yet: `subscribe` and `opened` are stored for the writer
// to call. The script is asked at once, so build a plan once for each request, not in advance.
// `method` is kept as a bare pointer and must outlive the plan; the callers pass string literals.
template <typename T>
CoreService::Plan<T> CoreService::serve(const char* method, std::function<std::shared_ptr<StreamQueue<T>>()> subscribe,
                                        std::function<void(qstandin::Received&)> record,
                                        typename StreamWriter<T>::Keep keep) {
    return Plan<T>{.opening = script_.openStream(method),
                   .subscribe = std::move(subscribe),
                   .opened =
                       [this, method, record = std::move(record)] {
                           // Without a `record` function only the method's name is noted, as for
                           // the streams whose request is empty.
                           if (record) {
                               received_.record(method, record);
                           } else {
                               received_.record(method);
                           }
                       },
                   .keep = std::move(keep)};
}

// Makes the answer function for streams that take an empty request. It is called again for each
// new stream, so it copies `subscribe` and `gate` into each plan and does not move them out.
template <typename T>
typename StreamWriter<T>::Answer CoreService::withoutRequest(const char* method,
                                                             std::function<std::shared_ptr<StreamQueue<T>>()> subscribe,
                                                             std::shared_ptr<WriteGate> gate) {
    return [this, method, subscribe = std::move(subscribe), gate = std::move(gate)](const grpc::ByteBuffer& request) {
        // The request arrives as raw bytes, so the check that gRPC makes for typed methods has to
        // be made here, before the script is asked for an outcome.
        if (const auto refusal = unreadable<qcommon::Empty>(&request)) {
            return StreamWriter<T>::refusal(*refusal);
        }
        auto plan = serve<T>(method, subscribe);
        plan.gate = gate;
        return plan;
    };
}

// Sets each of the five stream methods waiting for clients. The functions given here capture
// `this`, so the service must outlive the queue's use of them.
void CoreService::serveStreams(ServingQueue& queue) {
    using Writer = grpc::ServerAsyncWriter<grpc::ByteBuffer>;
    // Binds a generated Request method to this service. The one queue is passed twice, for the
    // events of the call and for the notice that a new call has arrived.
    const auto ask = [this](auto request) {
        return [this, request](grpc::ServerContext* context, grpc::ByteBuffer* raw, Writer* writer,
                               grpc::ServerCompletionQueue* cq,
                               void* tag) { (this->*request)(context, raw, writer, cq, cq, tag); };
    };
    StreamWriter<qcore::CoreInfoResponse>::await(
        ask(&CoreService::RequestCoreInfoListener),
        withoutRequest<qcore::CoreInfoResponse>("CoreInfoListener", [this] { return core_.watchStatus(); }), queue);
    // Both group streams are given the same gate, so their writes are governed together; they
    // differ only in the flag passed to watchGroups.
    StreamWriter<GroupListing>::await(ask(&CoreService::RequestOutboundsInfo),
                                      withoutRequest<GroupListing>(
                                          "OutboundsInfo", [this] { return core_.watchGroups(false); }, groupListings_),
                                      queue);
    StreamWriter<GroupListing>::await(
        ask(&CoreService::RequestMainOutboundsInfo),
        withoutRequest<GroupListing>(
            "MainOutboundsInfo", [this] { return core_.watchGroups(true); }, groupListings_),
        queue);
    StreamWriter<qcore::SystemInfo>::await(
        ask(&CoreService::RequestGetSystemInfoStream),
        withoutRequest<qcore::SystemInfo>("GetSystemInfoStream", [this] { return core_.watchSystemInfo(); }), queue);
    StreamWriter<qcore::LogMessage>::await(
        ask(&CoreService::RequestLogListener),
        [this](const grpc::ByteBuffer& raw) {
            // This stream has a request of its own, so it builds its plan here: the parsed request
            // is needed both for the record and for the filter.
            qcore::LogRequest request;
            if (const auto refusal = unreadable(&raw, &request)) {
                return StreamWriter<qcore::LogMessage>::refusal(*refusal);
            }
            return serve<qcore::LogMessage>(
                "LogListener", [this] { return core_.watchLogs(); },
                [request](qstandin::Received& r) { *r.mutable_last_log_request() = request; },
                [level = request.level()](const qcore::LogMessage& message) { return message.level() >= level; });
        },
        queue);
}

grpc::Status CoreService::Parse(grpc::ServerContext* context, const qcore::ParseRequest* request,
                                qcore::ParseResponse* response) {
    received_.record("Parse", [&](qstandin::Received& r) { *r.mutable_last_parse() = *request; });
    // Takes the outcome itself, once, because the hold must be known before parsing starts; the
    // same outcome is then passed to script_.answer.
    const auto outcome = script_.next("Parse");
    auto hold = std::chrono::milliseconds(outcome ? outcome->hold_ms() : 0);
    // Serves the scripted hold inside the first cancellation check. With a hold of 200 ms, the
    // first check waits up to 200 ms and sets the hold to 0, so later checks only look at the
    // context. The lambda refers to the local `hold` and must not be kept beyond this call.
    const CancelCheck cancelled = [context, &hold] {
        if (hold.count() > 0) {
            CallScript::waitUnlessCancelled(context, std::exchange(hold, std::chrono::milliseconds(0)));
        }
        return context->IsCancelled();
    };
    const auto status = script_.answer(context, outcome, response, [&] { return core_.parse(*request, cancelled); });
    // A cancelled call answers CANCELLED whatever the parse or the script came to, even when the
    // cancellation arrived after the work was done.
    if (context->IsCancelled()) {
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled");
    }
    return status;
}

grpc::Status CoreService::ChangeQuorvelSettings(grpc::ServerContext* context,
                                                const qcore::ChangeQuorvelSettingsRequest* request,
                                                qcore::CoreInfoResponse* response) {
    received_.record("ChangeQuorvelSettings", [&](qstandin::Received& r) {
        // Only the masked text enters the record, which can be read back from outside; the core
        // gets the original below.
        r.set_last_options_json(maskOptionSecrets(request->quorvelsettingsjson()));
    });
    return script_.answer(context, "ChangeQuorvelSettings", response,
                          [&] { return core_.changeOptions(request->quorvelsettingsjson()); });
}

grpc::Status CoreService::Stop(grpc::ServerContext* context, const qcommon::Empty*, qcore::CoreInfoResponse* response) {
    received_.record("Stop");
    return script_.answer(context, "Stop", response, [&] { return core_.stop(); });
}

grpc::Status CoreService::Restart(grpc::ServerContext* context, const qcore::StartRequest* request,
                                  qcore::CoreInfoResponse* response) {
    // Kept in a field apart from the last start, so a restart does not overwrite what Start
    // recorded.
    received_.record("Restart", [&](qstandin::Received& r) { *r.mutable_last_restart() = *request; });
    return script_.answer(context, "Restart", response, [&] { return core_.restart(*request); });
}

grpc::Status CoreService::SelectOutbound(grpc::ServerContext* context, const qcore::SelectOutboundRequest* request,
                                         qcommon::Response* response) {
    received_.record("SelectOutbound", [&](qstandin::Received& r) { *r.mutable_last_select_outbound() = *request; });
    // The lambda refers to the request, which gRPC keeps alive until this handler returns.
    return script_.answer(context, "SelectOutbound", response,
                          [&] { return core_.selectOutbound(request->grouptag(), request->outboundtag()); });
}

grpc::Status CoreService::UrlTest(grpc::ServerContext* context, const qcore::UrlTestRequest* request,
                                  qcommon::Response* response) {
    received_.record("UrlTest", [&](qstandin::Received& r) { *r.mutable_last_url_test() = *request; });
    return script_.answer(context, "UrlTest", response, [&] { return core_.urlTest(request->tag()); });
}

grpc::Status CoreService::GetLANIP(grpc::ServerContext* context, const qcommon::Empty*,
                                   qcore::LANIPResponse* response) {
    received_.record("GetLANIP");
    return script_.answer(context, "GetLANIP", response, [&] { return core_.lanIp(); });
}

} // namespace zelno::corelib
