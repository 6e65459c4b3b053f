/*
 * Answers the core's gRPC calls: `core_` does the work, `received_` notes the calls, and `script_`
 * stands between so that a scripted outcome can take the place of the core's. The blocking calls
 * record first, then hand the core call to the script as a lambda. The streams get raw bytes,
 * which are parsed here; an unreadable request is refused without being recorded or subscribed,
 * and the others go through `serve`, which opens the stream by the script and leaves subscribing
 * and recording to StreamWriter callbacks.
 */
#include "core_service.h"

#include "option_check.h"

namespace zelno::standin {
namespace {

// Nothing when the request reads as a Request, else the failure the blocking calls answer with.
template <typename Request>
std::optional<grpc::Status> unreadable(const grpc::ByteBuffer* raw, Request* request = nullptr) {
    // Deserialize empties the buffer it reads, and `raw` is const, so a copy is parsed. Without a
    // `request` to fill, the result lands in the local `read` and only the status counts.
    grpc::ByteBuffer copy(*raw);
    Request read;
    const auto status = grpc::SerializationTraits<Request>::Deserialize(&copy, request ? request : &read);
    return status.ok() ? std::nullopt : std::optional(status);
}

} // namespace

// Only references are kept, and the stream callbacks capture `this`, so the core, the script, the
// record and the service itself must outlive the streams.
CoreService::CoreService(ProxyCore& core, CallScript& script, ReceivedCalls& received)
    : core_(core)
    , script_(script)
    , received_(received) {}

grpc::Status CoreService::Start(grpc::ServerContext* context, const qcore::StartRequest* request,
                                qcore::CoreInfoResponse* response) {
    // Recorded before the script is asked, so a call that ends with a scripted outcome still shows
    // up in the record with its full request.
    received_.record("Start", [&](qstandin::Received& r) { *r.mutable_last_start() = *request; });
    return script_.answer(context, "Start", response, [&] { return core_.start(*request); });
}

// The recording callback keeps `method` as a bare pointer and may run after this function has
// returned, so callers pass string literals, whose storage lasts as long as the program.
template <typename T>
grpc::ServerWriteReactor<grpc::ByteBuffer>*
CoreService::serve(const char* method, std::function<std::shared_ptr<StreamQueue<T>>()> subscribe,
                   std::function<void(qstandin::Received&)> record, typename StreamWriter<T>::Keep keep) {
    return StreamWriter<T>::serve(
        script_.openStream(method), std::move(subscribe),
        [this, method, record = std::move(record)] {
            // Calling an empty std::function throws, so a stream that came without a `record`
            // callback is recorded by name alone.
            if (record) {
                received_.record(method, record);
            } else {
                received_.record(method);
            }
        },
        std::move(keep));
}

grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreService::CoreInfoListener(grpc::CallbackServerContext*,
                                                                          const grpc::ByteBuffer* request) {
    // Raw methods get their bytes undecoded, so gRPC has not parsed them. Even an Empty is parsed
    // here, so that a malformed request fails as it would in the blocking calls.
    if (const auto refusal = unreadable<qcommon::Empty>(request)) {
        return StreamWriter<qcore::CoreInfoResponse>::refuse(*refusal);
    }
    return serve<qcore::CoreInfoResponse>("CoreInfoListener", [this] { return core_.watchStatus(); });
}

grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreService::OutboundsInfo(grpc::CallbackServerContext*,
                                                                       const grpc::ByteBuffer* request) {
    return groups("OutboundsInfo", false, request);
}

grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreService::MainOutboundsInfo(grpc::CallbackServerContext*,
                                                                           const grpc::ByteBuffer* request) {
    return groups("MainOutboundsInfo", true, request);
}

grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreService::groups(const char* method, bool mainView,
                                                                const grpc::ByteBuffer* request) {
    if (const auto refusal = unreadable<qcommon::Empty>(request)) {
        return StreamWriter<qcore::OutboundGroupList>::refuse(*refusal);
    }
    // `mainView` is captured by value because the subscription may be made after this function has
    // returned.
    return serve<qcore::OutboundGroupList>(method, [this, mainView] { return core_.watchGroups(mainView); });
}

grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreService::GetSystemInfoStream(grpc::CallbackServerContext*,
                                                                             const grpc::ByteBuffer* request) {
    if (const auto refusal = unreadable<qcommon::Empty>(request)) {
        return StreamWriter<qcore::SystemInfo>::refuse(*refusal);
    }
    return serve<qcore::SystemInfo>("GetSystemInfoStream", [this] { return core_.watchSystemInfo(); });
}

grpc::Status CoreService::Parse(grpc::ServerContext* context, const qcore::ParseRequest* request,
                                qcore::ParseResponse* response) {
    received_.record("Parse", [&](qstandin::Received& r) { *r.mutable_last_parse() = *request; });
    const CancelCheck cancelled = [context] { return context->IsCancelled(); };
    const auto status = script_.answer(context, "Parse", response, [&] { return core_.parse(*request, cancelled); });
    // Cancellation wins over whatever the script or the core answered, so a parse that gave up
    // early because of it cannot pass for a result.
    if (context->IsCancelled()) {
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled");
    }
    return status;
}

grpc::Status CoreService::ChangeQuorvelSettings(grpc::ServerContext* context,
                                                const qcore::ChangeQuorvelSettingsRequest* request,
                                                qcore::CoreInfoResponse* response) {
    // The record gets the text as maskOptionSecrets returns it, while the core below gets the
    // client's text unchanged.
    received_.record("ChangeQuorvelSettings", [&](qstandin::Received& r) {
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
    received_.record("Restart", [&](qstandin::Received& r) { *r.mutable_last_restart() = *request; });
    return script_.answer(context, "Restart", response, [&] { return core_.restart(*request); });
}

grpc::Status CoreService::SelectOutbound(grpc::ServerContext* context, const qcore::SelectOutboundRequest* request,
                                         qcommon::Response* response) {
    received_.record("SelectOutbound", [&](qstandin::Received& r) { *r.mutable_last_select_outbound() = *request; });
    return script_.answer(context, "SelectOutbound", response,
                          [&] { return core_.selectOutbound(request->grouptag(), request->outboundtag()); });
}

grpc::Status CoreService::UrlTest(grpc::ServerContext* context, const qcore::UrlTestRequest* request,
                                  qcommon::Response* response) {
    received_.record("UrlTest", [&](qstandin::Received& r) { *r.mutable_last_url_test() = *request; });
    return script_.answer(context, "UrlTest", response, [&] { return core_.urlTest(request->tag()); });
}

grpc::ServerWriteReactor<grpc::ByteBuffer>* CoreService::LogListener(grpc::CallbackServerContext*,
                                                                     const grpc::ByteBuffer* raw) {
    qcore::LogRequest request;
    if (const auto refusal = unreadable(raw, &request)) {
        return StreamWriter<qcore::LogMessage>::refuse(*refusal);
    }
    // `request` is a local, so the recording callback copies it and the filter copies its level;
    // references would dangle once the reactor is returned. The filter compares enum numbers: a
    // request for INFO lets INFO and higher levels through and drops messages with a lower number.
    return serve<qcore::LogMessage>(
        "LogListener", [this] { return core_.watchLogs(); },
        [request](qstandin::Received& r) { *r.mutable_last_log_request() = request; },
        [level = request.level()](const qcore::LogMessage& message) { return message.level() >= level; });
}

grpc::Status CoreService::GetLANIP(grpc::ServerContext* context, const qcommon::Empty*,
                                   qcore::LANIPResponse* response) {
    received_.record("GetLANIP");
    return script_.answer(context, "GetLANIP", response, [&] { return core_.lanIp(); });
}

} // namespace zelno::standin
