#include "quorvelcore/core_client.h"

#include "quorvelcore/grpc_call.h"

namespace zelno {

namespace {

using Stub = qcore::Core::Stub;

// Binds one unary method of the stub's asynchronous interface.
template <typename Request, typename Response>
auto unary(const std::shared_ptr<Stub>& stub,
           std::unique_ptr<grpc::ClientAsyncResponseReader<Response>> (Stub::*method)(grpc::ClientContext*,
                                                                                      const Request&,
                                                                                      grpc::CompletionQueue*)) {
    return [raw = stub.get(), method](grpc::ClientContext* context, const Request& request,
                                      grpc::CompletionQueue* queue) { return (raw->*method)(context, request, queue); };
}

template <typename Request, typename Response>
auto streaming(const std::shared_ptr<Stub>& stub,
               std::unique_ptr<grpc::ClientAsyncReader<Response>> (Stub::*method)(grpc::ClientContext*, const Request&,
                                                                                  grpc::CompletionQueue*)) {
    return [raw = stub.get(), method](grpc::ClientContext* context, const Request& request,
                                      grpc::CompletionQueue* queue) { return (raw->*method)(context, request, queue); };
}

} // namespace

CoreClient::CoreClient(const std::shared_ptr<grpc::Channel>& channel)
    : m_stub(qcore::Core::NewStub(channel)) {}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::start(qcore::StartRequest request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncStart), std::move(request));
}

Stream<qcore::CoreInfoResponse> CoreClient::coreInfoListener(qcommon::Empty request) {
    return openServerStream<qcore::CoreInfoResponse>(m_stub, streaming(m_stub, &Stub::PrepareAsyncCoreInfoListener),
                                                     std::move(request));
}

Stream<std::shared_ptr<const qcore::OutboundGroupList>> CoreClient::outboundsInfo(qcommon::Empty request) {
    using List = qcore::OutboundGroupList;
    auto begin = streaming(m_stub, &Stub::PrepareAsyncOutboundsInfo);
    return openServerStream<List, qcommon::Empty, decltype(begin), std::shared_ptr<const List>>(
        m_stub, std::move(begin), std::move(request));
}

Stream<qcore::OutboundGroupList> CoreClient::mainOutboundsInfo(qcommon::Empty request) {
    return openServerStream<qcore::OutboundGroupList>(m_stub, streaming(m_stub, &Stub::PrepareAsyncMainOutboundsInfo),
                                                      std::move(request));
}

Stream<qcore::SystemInfo> CoreClient::getSystemInfoStream(qcommon::Empty request) {
    return openServerStream<qcore::SystemInfo>(m_stub, streaming(m_stub, &Stub::PrepareAsyncGetSystemInfoStream),
                                               std::move(request));
}

QCoro::Task<qcore::ParseResponse> CoreClient::parse(qcore::ParseRequest request,
                                                    std::optional<CancelToken> cancelToken) {
    return callUnary<qcore::ParseResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncParse), std::move(request),
                                           std::nullopt, std::move(cancelToken));
}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::changeQuorvelSettings(qcore::ChangeQuorvelSettingsRequest request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncChangeQuorvelSettings),
                                              std::move(request));
}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::stop(qcommon::Empty request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncStop), std::move(request));
}

QCoro::Task<qcore::CoreInfoResponse> CoreClient::restart(qcore::StartRequest request) {
    return callUnary<qcore::CoreInfoResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncRestart), std::move(request));
}

QCoro::Task<qcommon::Response> CoreClient::selectOutbound(qcore::SelectOutboundRequest request,
                                                          std::optional<std::chrono::milliseconds> deadline) {
    return callUnary<qcommon::Response>(m_stub, unary(m_stub, &Stub::PrepareAsyncSelectOutbound), std::move(request),
                                        deadline);
}

QCoro::Task<qcommon::Response> CoreClient::urlTest(qcore::UrlTestRequest request) {
    return callUnary<qcommon::Response>(m_stub, unary(m_stub, &Stub::PrepareAsyncUrlTest), std::move(request));
}

Stream<qcore::LogMessage> CoreClient::logListener(qcore::LogRequest request) {
    return openServerStream<qcore::LogMessage>(m_stub, streaming(m_stub, &Stub::PrepareAsyncLogListener),
                                               std::move(request));
}

QCoro::Task<qcore::LANIPResponse> CoreClient::getLANIP(qcommon::Empty request) {
    return callUnary<qcore::LANIPResponse>(m_stub, unary(m_stub, &Stub::PrepareAsyncGetLANIP), std::move(request));
}

} // namespace zelno
