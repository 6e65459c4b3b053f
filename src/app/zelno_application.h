#pragma once

#include "app/app_binding.h"

#include <QApplication>

namespace zelno {

// The toolkit application. An error that escapes an event handler goes to the uncaught-error hook instead of ending
// the process.
class ZelnoApplication final : public QApplication {
    Q_OBJECT

public:
    ZelnoApplication(int& argc, char** argv);

    void setUncaughtErrorHook(AppBinding::UncaughtErrorHook hook);
    AppBinding::UncaughtErrorHook uncaughtErrorHook() const { return m_hook; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    AppBinding::UncaughtErrorHook m_hook;
};

} // namespace zelno
