/*
 * Looks up a method's response descriptor and stream kind by its exact name, in a table built on
 * the first call.
 */
#include "method_table.h"

#include "hello.pb.h"

#include <algorithm>
#include <vector>

namespace zelno::corelib {

const MethodInfo* findMethod(std::string_view name) {
    // Static and const, so a returned pointer stays valid for later calls and must not be freed.
    // Start and CoreInfoListener answer with the same type; only the stream field tells them
    // apart, and nullopt there marks a method without a stream kind.
    static const std::vector<MethodInfo> methods{
        {"Start", qcore::CoreInfoResponse::descriptor(), std::nullopt},
        {"CoreInfoListener", qcore::CoreInfoResponse::descriptor(), StreamKind::Status},
        {"OutboundsInfo", qcore::OutboundGroupList::descriptor(), StreamKind::Outbounds},
        {"MainOutboundsInfo", qcore::OutboundGroupList::descriptor(), StreamKind::MainOutbounds},
        {"GetSystemInfoStream", qcore::SystemInfo::descriptor(), StreamKind::SystemInfo},
        {"Parse", qcore::ParseResponse::descriptor(), std::nullopt},
        {"ChangeQuorvelSettings", qcore::CoreInfoResponse::descriptor(), std::nullopt},
        {"Stop", qcore::CoreInfoResponse::descriptor(), std::nullopt},
        {"Restart", qcore::CoreInfoResponse::descriptor(), std::nullopt},
        {"SelectOutbound", qcommon::Response::descriptor(), std::nullopt},
        {"UrlTest", qcommon::Response::descriptor(), std::nullopt},
        {"LogListener", qcore::LogMessage::descriptor(), StreamKind::Logs},
        {"GetLANIP", qcore::LANIPResponse::descriptor(), std::nullopt},
        {"SayHello", hello::HelloResponse::descriptor(), std::nullopt},
    };
    const auto it = std::ranges::find(methods, name, &MethodInfo::name);
    // An unknown name gives null, which callers must check; case counts, so "urltest" does not
    // find "UrlTest".
    return it == methods.end() ? nullptr : &*it;
}

} // namespace zelno::corelib
