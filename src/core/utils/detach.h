#pragma once

#include "core/logger/logger.h"
#include "core/model/error_text.h"

#include <QString>
#include <exception>
#include <qcoro/qcorotask.h>

namespace zelno {

// Lets `task` run on with nobody awaiting it, without losing its failure: whatever it throws is logged on `logger` as
// "error <what>" with the error's text. Nothing owns a detached task: it must keep alive what it uses itself
// (arguments by value, shared pointers) and check its owner's Lifetime after each co_await.
//
//   detach(connection->reconnectWithActiveProfile(), QStringLiteral("reconnecting after an option change"), logger);
template <typename T> void detach(QCoro::Task<T> task, QString what, Logger logger = Logger::app()) {
    [](QCoro::Task<T> running, QString context, Logger log) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            log.error(QStringLiteral("error ") + context, errorText(failure));
    }(std::move(task), std::move(what), std::move(logger));
}

} // namespace zelno
