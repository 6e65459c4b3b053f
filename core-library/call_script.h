#pragma once

#include "stream_writer.h"
#include "test_control.pb.h"

#include <chrono>
#include <deque>
#include <grpcpp/server_context.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zelno::corelib {

// Outcomes that tests queue per method: a delay, a gRPC failure or an answer in place of the simulated one.
class CallScript final {
public:
    // Nothing when queued, else why the outcome was refused.
    std::optional<std::string> add(const qstandin::Outcome& outcome);
    // Takes the outcome that applies to this call of the method, if any.
    std::optional<qstandin::Outcome> next(std::string_view method);
    void clear();

    // Runs a unary call: the scripted outcome when there is one, else the simulation.
    template <typename Response, typename Simulate>
    grpc::Status answer(grpc::ServerContext* context, std::string_view method, Response* response,
                        Simulate&& simulate) {
        return answer(context, next(method), response, std::forward<Simulate>(simulate));
    }

    // The same, with the outcome already taken.
    template <typename Response, typename Simulate>
    grpc::Status answer(grpc::ServerContext* context, const std::optional<qstandin::Outcome>& outcome,
                        Response* response, Simulate&& simulate) {
        if (outcome) {
            if (auto failure = delayOrFailure(context, *outcome)) {
                return *failure;
            }
            if (outcome->answer_case() != qstandin::Outcome::ANSWER_NOT_SET) {
                copyAnswer(*outcome, *response);
                return grpc::Status::OK;
            }
        }
        *response = simulate();
        return grpc::Status::OK;
    }

    // The scripted delay and failure of a stream that opens.
    StreamOpening openStream(std::string_view method);

    // Waits, waking up early when the call is cancelled; false then.
    static bool waitUnlessCancelled(grpc::ServerContext* context, std::chrono::milliseconds delay);

private:
    static std::optional<grpc::Status> delayOrFailure(grpc::ServerContext* context, const qstandin::Outcome& outcome);
    static void copyAnswer(const qstandin::Outcome& outcome, google::protobuf::Message& response);

    std::mutex mutex_;
    std::map<std::string, std::deque<qstandin::Outcome>, std::less<>> outcomes_;
};

} // namespace zelno::corelib
