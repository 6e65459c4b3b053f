/*
 * Keeps a queue of scripted outcomes per method name and hands them to calls as they arrive. add()
 * checks an outcome against the method table before queueing it, and the later steps rely on those
 * checks. next() returns a copy taken under the mutex, so a scripted delay runs without the lock
 * and holds up no other call. Unary calls then go through delayOrFailure() and copyAnswer(),
 * streams through openStream().
 */
#include "call_script.h"

#include "method_table.h"

#include <thread>

namespace zelno::corelib {
namespace {

constexpr std::chrono::milliseconds kCancelCheck{10};
constexpr int kLastStatusCode = grpc::StatusCode::UNAUTHENTICATED;

// Null when no answer is set; otherwise the pointer is into `outcome` and lives no longer than it.
const google::protobuf::Message* answerOf(const qstandin::Outcome& outcome) {
    const auto* oneof = outcome.GetDescriptor()->FindOneofByName("answer");
    const auto* field = outcome.GetReflection()->GetOneofFieldDescriptor(outcome, oneof);
    return field == nullptr ? nullptr : &outcome.GetReflection()->GetMessage(outcome, field);
}

// Code 0 is OK, so no failure; the cast relies on add() refusing codes outside gRPC's range.
std::optional<grpc::Status> failureOf(const qstandin::Outcome& outcome) {
    if (outcome.status_code() == 0) {
        return std::nullopt;
    }
    return grpc::Status(static_cast<grpc::StatusCode>(outcome.status_code()), outcome.status_message());
}

} // namespace

std::optional<std::string> CallScript::add(const qstandin::Outcome& outcome) {
    const auto* method = findMethod(outcome.method());
    if (method == nullptr) {
        return "unknown method \"" + outcome.method() + "\"";
    }
    if (outcome.status_code() < 0 || outcome.status_code() > kLastStatusCode) {
        return "status code " + std::to_string(outcome.status_code()) + " is no gRPC status code";
    }
    if (const auto* answer = answerOf(outcome)) {
        if (method->stream) {
            return "method \"" + outcome.method() + "\" streams and takes no scripted answer";
        }
        if (answer->GetDescriptor() != method->response) {
            return "method \"" + outcome.method() + "\" answers " + method->response->full_name() + ", not " +
                   answer->GetDescriptor()->full_name();
        }
    }
    std::lock_guard lock(mutex_);
    outcomes_[outcome.method()].push_back(outcome);
    return std::nullopt;
}

std::optional<qstandin::Outcome> CallScript::next(std::string_view method) {
    std::lock_guard lock(mutex_);
    const auto it = outcomes_.find(method);
    if (it == outcomes_.end() || it->second.empty()) {
        return std::nullopt;
    }
    auto& front = it->second.front();
    auto outcome = front;
    // With times 2, the first call leaves 1 and the second removes the entry. With times 0 it
    // stays in front, hiding later ones until clear().
    if (front.times() > 0) {
        front.set_times(front.times() - 1);
        if (front.times() == 0) {
            it->second.pop_front();
        }
    }
    return outcome;
}

void CallScript::clear() {
    std::lock_guard lock(mutex_);
    outcomes_.clear();
}

StreamOpening CallScript::openStream(std::string_view method) {
    const auto outcome = next(method);
    if (!outcome) {
        return {};
    }
    return {.delay = std::chrono::milliseconds(outcome->delay_ms()), .failure = failureOf(*outcome)};
}

bool CallScript::waitUnlessCancelled(grpc::ServerContext* context, std::chrono::milliseconds delay) {
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) {
        if (context->IsCancelled()) {
            return false;
        }
        // The last sleep is cut to what remains: a delay of 25 ms sleeps about 10, 10 and 5.
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(kCancelCheck, until - std::chrono::steady_clock::now()));
    }
    // Also reached with no delay, so an already cancelled call is still noticed.
    return !context->IsCancelled();
}

std::optional<grpc::Status> CallScript::delayOrFailure(grpc::ServerContext* context, const qstandin::Outcome& outcome) {
    if (!waitUnlessCancelled(context, std::chrono::milliseconds(outcome.delay_ms()))) {
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled");
    }
    return failureOf(outcome);
}

// Needs an answer to be set, and of the response's type, which add() has checked: CopyFrom()
// aborts on another type.
void CallScript::copyAnswer(const qstandin::Outcome& outcome, google::protobuf::Message& response) {
    response.CopyFrom(*answerOf(outcome));
}

} // namespace zelno::corelib
