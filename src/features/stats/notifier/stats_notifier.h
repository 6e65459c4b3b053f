#pragma once

#include "qcore.pb.h"
#include "state/providers.h"

#include <chrono>

namespace zelno {

// The traffic figures while connected; the empty record (every figure zero) while not connected and after a stream
// error, until the connection changes.
class StatsNotifier : public StreamNotifier<qcore::SystemInfo> {
public:
    Stream<qcore::SystemInfo> build(Ref& ref) override;
};

// Kept for 10 s after the sidebar hides, so showing it again keeps the stream.
inline const auto statsNotifierProvider =
    StreamNotifierProvider<StatsNotifier>("statsNotifierProvider").disposeDelay(std::chrono::seconds(10));

} // namespace zelno
