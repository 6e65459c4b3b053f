/*
 * Writes the log lines of a start-up step, called by the header's templates around the step's
 * work: starting first, then either initialized or failed.
 */
#include "app/step_runner.h"

namespace zelno {

void StepRunner::logStarting(const QString& name) {
    Logger::bootstrap().info(QStringLiteral("initializing [") + name + u']');
}

void StepRunner::logInitialized(const QString& name, SteadyTime started) {
    // `started` must come from the same scheduler clock, or the difference means nothing.
    const auto elapsed = std::chrono::duration_cast<Millis>(Scheduler::current().steadyNow() - started);
    Logger::bootstrap().debug(u'[' + name + QStringLiteral("] initialized in ") + QString::number(elapsed.count()) +
                              QStringLiteral("ms"));
}

void StepRunner::logFailed(const QString& name, const std::exception_ptr& error) {
    Logger::bootstrap().error(u'[' + name + QStringLiteral("] error initializing"), describeError(error));
}

} // namespace zelno
