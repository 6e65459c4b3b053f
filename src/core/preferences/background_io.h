#pragma once

#include "state/completion.h"
#include "state/scheduler.h"

#include <QThreadPool>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// Runs blocking file work on a pool thread and resumes the caller on the UI thread with its result or error.
template <typename T> QCoro::Task<T> onIoThread(std::function<T()> work) {
    auto done = std::make_shared<Completion<T>>();
    QThreadPool::globalInstance()->start([work = std::move(work), done] {
        try {
            T result = work();
            postToUiThread([done, result] { done->complete(result); });
        } catch (...) {
            postToUiThread([done, error = std::current_exception()] { done->fail(error); });
        }
    });
    co_return co_await done->wait();
}

} // namespace zelno
