#include "quorvelcore/grpc_call.h"

namespace zelno {

GrpcError grpcErrorOf(const grpc::Status& status) {
    const auto& message = status.error_message();
    return GrpcError(static_cast<int>(status.error_code()),
                     message.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(message)));
}

} // namespace zelno
