#pragma once

#include "state/provider_container.h"

#include <QtGlobal>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelno {

// What the window's close button does while the root component is mounted: exit, hide, or ask which of the two
// (with "remember"), as the close action says. It hides the window while no root navigator can show the question.
// Registers itself with the window controller for as long as it lives.
class WindowCloseHandler final {
public:
    explicit WindowCloseHandler(ProviderContainer& scope);
    ~WindowCloseHandler();
    Q_DISABLE_COPY_MOVE(WindowCloseHandler)

    // Acts on one press of the close button; completes when the closing question, if one was asked, has closed.
    QCoro::Task<> onClose();

private:
    ProviderContainer& m_scope;
    // Set while the closing question is on screen, so a second press does not ask again. Shared with a question
    // that is still open when the handler goes.
    std::shared_ptr<bool> m_asking = std::make_shared<bool>(false);
};

} // namespace zelno
