#pragma once

#include "platform/auto_start_port.h"

#include <QStringList>
#include <exception>

namespace zelno::test {

// Launch at login held in memory; `failure` makes enable and disable fail.
class FakeAutoStart final : public AutoStartPort {
public:
    void setup(const QString& appName, const QString& executablePath) override {
        name = appName;
        executable = executablePath;
    }
    QCoro::Task<bool> isEnabled() override {
        ++reads;
        co_return enabled;
    }
    QCoro::Task<> enable() override;
    QCoro::Task<> disable() override;

    bool enabled = false;
    int reads = 0;
    QString name;
    QString executable;
    std::exception_ptr failure;
};

} // namespace zelno::test
