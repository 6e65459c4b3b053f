#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <unistd.h>

namespace zelno::test {

// Starts the stand-alone core as user nobody on a free loopback port (the caller must be the superuser) and gives the
// address it serves on; empty when it did not come up, with the reason on the process's standard error.
inline QString startCoreAsNobody(QProcess& core) {
    core.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    core.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-core-standalone"),
               {QStringLiteral("127.0.0.1:0")});
    if (!core.waitForStarted(5000) || !core.waitForReadyRead(5000))
        return {};
    const auto line = QString::fromUtf8(core.readLine()).trimmed();
    return QRegularExpression(QStringLiteral(R"((127\.0\.0\.1:\d+)$)")).match(line).captured(1);
}

} // namespace zelno::test
