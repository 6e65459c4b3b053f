#include "core_service.h"

#include "option_check.h"

namespace zelno::standin {
namespace {

constexpr std::chrono::milliseconds kPoll{20};
constexpr std::chrono::seconds kSystemInfoPeriod{1};

// Writes the queue's values to the stream until the queue ends, the client leaves or the server stops.
template <typename T, typename Keep, typename OnIdle>
grpc::Status pump(grpc::ServerContext* context, StreamQueue<T>& queue, grpc::ServerWriter<T>* writer, Keep&& keep,
                  OnIdle&& onIdle) {
    for (;;) {
        if (context->IsCancelled()) {
            return grpc::Status::CANCELLED;
        }
        auto item = queue.pop(kPoll);
        if (auto* value = std::get_if<T>(&item)) {
            if (keep(*value) && !writer->Write(*value)) {
                return grpc::Status::CANCELLED;
            }
        } else if (auto* end = std::get_if<grpc::Status>(&item)) {
            return *end;
        } else if (!onIdle()) {
            return grpc::Status::CANCELLED;
        }
    }
}

template <typename T>
grpc::Status pumpAll(grpc::ServerContext* context, StreamQueue<T>& queue, grpc::ServerWriter<T>* writer) {
    return pump(
        context, queue, writer, [](const T&) { return true; }, [] { return true; });
}

} // namespace

CoreService::CoreService(ProxyCore& core, CallScript& script, ReceivedCalls& received)
    : core_(core)
    , script_(script)
    , received_(received) {}

grpc::Status CoreService::Start(grpc::ServerContext* context, const qcore::StartRequest* request,
                                qcore::CoreInfoResponse* response) {
    received_.record("Start", [&](qstandin::Received& r) { *r.mutable_last_start() = *request; });
    return script_.answer(context, "Start", response, [&] { return core_.start(*request); });
}

grpc::Status CoreService::CoreInfoListener(grpc::ServerContext* context, const qcommon::Empty*,
                                           grpc::ServerWriter<qcore::CoreInfoResponse>* writer) {
    const auto failure = script_.openStream(context, "CoreInfoListener");
    const auto queue = failure ? nullptr : core_.watchStatus();
    received_.record("CoreInfoListener");
    return failure ? *failure : pumpAll(context, *queue, writer);
}

grpc::Status CoreService::OutboundsInfo(grpc::ServerContext* context, const qcommon::Empty*,
                                        grpc::ServerWriter<qcore::OutboundGroupList>* writer) {
    return groups(context, "OutboundsInfo", false, writer);
}

grpc::Status CoreService::MainOutboundsInfo(grpc::ServerContext* context, const qcommon::Empty*,
                                            grpc::ServerWriter<qcore::OutboundGroupList>* writer) {
    return groups(context, "MainOutboundsInfo", true, writer);
}

grpc::Status CoreService::groups(grpc::ServerContext* context, const char* method, bool mainView,
                                 grpc::ServerWriter<qcore::OutboundGroupList>* writer) {
    const auto failure = script_.openStream(context, method);
    const auto queue = failure ? nullptr : core_.watchGroups(mainView);
    received_.record(method);
    return failure ? *failure : pumpAll(context, *queue, writer);
}

grpc::Status CoreService::GetSystemInfoStream(grpc::ServerContext* context, const qcommon::Empty*,
                                              grpc::ServerWriter<qcore::SystemInfo>* writer) {
    const auto failure = script_.openStream(context, "GetSystemInfoStream");
    const auto queue = failure ? nullptr : core_.watchSystemInfo();
    received_.record("GetSystemInfoStream");
    if (failure) {
        return *failure;
    }
    auto due = std::chrono::steady_clock::now();
    const auto sendWhenDue = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now < due) {
            return true;
        }
        due = now + kSystemInfoPeriod;
        const auto info = core_.systemInfo();
        return !info || writer->Write(*info);
    };
    if (!sendWhenDue()) {
        return grpc::Status::CANCELLED;
    }
    return pump(
        context, *queue, writer, [](const qcore::SystemInfo&) { return true; }, sendWhenDue);
}

grpc::Status CoreService::Parse(grpc::ServerContext* context, const qcore::ParseRequest* request,
                                qcore::ParseResponse* response) {
    received_.record("Parse", [&](qstandin::Received& r) { *r.mutable_last_parse() = *request; });
    return script_.answer(context, "Parse", response, [&] { return core_.parse(*request); });
}

grpc::Status CoreService::ChangeQuorvelSettings(grpc::ServerContext* context,
                                                const qcore::ChangeQuorvelSettingsRequest* request,
                                                qcore::CoreInfoResponse* response) {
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

grpc::Status CoreService::LogListener(grpc::ServerContext* context, const qcore::LogRequest* request,
                                      grpc::ServerWriter<qcore::LogMessage>* writer) {
    const auto failure = script_.openStream(context, "LogListener");
    const auto queue = failure ? nullptr : core_.watchLogs();
    received_.record("LogListener", [&](qstandin::Received& r) { *r.mutable_last_log_request() = *request; });
    if (failure) {
        return *failure;
    }
    const auto level = request->level();
    return pump(
        context, *queue, writer, [level](const qcore::LogMessage& message) { return message.level() >= level; },
        [] { return true; });
}

grpc::Status CoreService::GetLANIP(grpc::ServerContext* context, const qcommon::Empty*,
                                   qcore::LANIPResponse* response) {
    received_.record("GetLANIP");
    return script_.answer(context, "GetLANIP", response, [&] { return core_.lanIp(); });
}

} // namespace zelno::standin
