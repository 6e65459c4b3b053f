/*
 * Builds, without touching the registry, the values that tie a scheme to the executable: a display
 * name, a protocol marker and the open command. For the command, quoteArgument() turns the "%s"
 * placeholder from arguments() into "%1", which Windows replaces with the link.
 */
#include "app/deep_links/windows_protocol_handler.h"

namespace zelno {

namespace {

QString quoteArgument(QString argument) {
    argument.replace(QStringLiteral("%s"), QStringLiteral("%1"));
    argument.replace(u'"', QStringLiteral("\\\""));
    return u'"' + argument + u'"';
}

} // namespace

QString WindowsProtocolHandler::displayName(const QString& scheme) {
    if (scheme.isEmpty())
        return QStringLiteral("URL:");
    return QStringLiteral("URL:") + scheme.left(1).toUpper() + scheme.mid(1);
}

QString WindowsProtocolHandler::command(const QString& executablePath) {
    QStringList parts{u'"' + executablePath + u'"'};
    for (const QString& argument : arguments())
        parts << quoteArgument(argument);
    return parts.join(u' ');
}

std::vector<WindowsProtocolHandler::StringValue> WindowsProtocolHandler::values(const QString& scheme,
                                                                                const QString& executablePath) {
    const QString key = QStringLiteral("SOFTWARE\\Classes\\") + scheme;
    // A value without a name is the key's default value. Windows looks for "URL Protocol" by its
    // presence, so that one carries no data.
    return {
        {key, QString(), displayName(scheme)},
        {key, QStringLiteral("URL Protocol"), QString()},
        {key + QStringLiteral("\\shell\\open\\command"), QString(), command(executablePath)},
    };
}

} // namespace zelno
