/*
 * Answers gsettings command lines from an in-memory map, so code that takes a CommandRunner can
 * read and change proxy settings without a process being started. A test hands out runner() and
 * afterwards finds the resulting settings in values and the argument lists, in the order they
 * came, in calls. Runners taken from one object share both, so a set through one shows in a get
 * through another.
 */
#pragma once

#include "platform/linux/desktop_system_proxy.h"

#include <QMap>
#include <QStringList>
#include <memory>
#include <vector>

namespace zelno::test {

// gsettings as far as the desktop proxy uses it, over values kept here: never the desktop's own.
class FakeGsettings final : public std::enable_shared_from_this<FakeGsettings> {
public:
    static constexpr auto kProgram = "/fake/bin/gsettings";

    // GNOME's defaults for the keys the desktop proxy touches, with a proxy of the user's own set.
    QMap<QString, QString> values{
        {QStringLiteral("org.gnome.system.proxy mode"), QStringLiteral("'auto'")},
        {QStringLiteral("org.gnome.system.proxy.http host"), QStringLiteral("'corp.example'")},
        {QStringLiteral("org.gnome.system.proxy.http port"), QStringLiteral("3128")},
        {QStringLiteral("org.gnome.system.proxy.https host"), QStringLiteral("''")},
        {QStringLiteral("org.gnome.system.proxy.https port"), QStringLiteral("0")},
        {QStringLiteral("org.gnome.system.proxy.socks host"), QStringLiteral("''")},
        {QStringLiteral("org.gnome.system.proxy.socks port"), QStringLiteral("0")},
    };
    std::vector<QStringList> calls;

    // The object must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr. The runner keeps the fake alive.
    CommandRunner runner() {
        return [self = shared_from_this()](QString program,
                                           QStringList arguments) -> QCoro::Task<std::optional<CommandResult>> {
            co_return self->answer(program, arguments);
        };
    }

private:
    std::optional<CommandResult> answer(const QString& program, const QStringList& arguments) {
        // Recorded before the checks, so refused commands appear in calls too.
        calls.push_back(arguments);
        if (program != QLatin1String(kProgram) || arguments.size() < 3)
            return CommandResult{.exitCode = 1, .output = {}};
        // The arguments "get", "org.gnome.system.proxy", "mode" look up "org.gnome.system.proxy
        // mode".
        const QString key = arguments[1] + u' ' + arguments[2];
        // Unknown keys fail for set as well, so a command never adds a key.
        if (!values.contains(key))
            return CommandResult{.exitCode = 1, .output = {}};
        if (arguments[0] == u"writable")
            return CommandResult{.exitCode = 0, .output = QStringLiteral("true\n")};
        if (arguments[0] == u"get")
            return CommandResult{.exitCode = 0, .output = values[key] + u'\n'};
        if (arguments[0] == u"set" && arguments.size() == 4) {
            values[key] = arguments[3];
            return CommandResult{.exitCode = 0, .output = {}};
        }
        return CommandResult{.exitCode = 1, .output = {}};
    }
};

} // namespace zelno::test
