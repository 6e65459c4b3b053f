#pragma once

#include <QStringList>
#include <optional>

namespace zelno {

// The URL schemes through which other programs hand links to the app, in the order they are registered.
inline const QStringList urlSchemes{
    QStringLiteral("zelno"), QStringLiteral("v2ray"),     QStringLiteral("v2rayn"),   QStringLiteral("v2rayng"),
    QStringLiteral("clash"), QStringLiteral("clashmeta"), QStringLiteral("sing-box"),
};

// The first command-line argument that is a link of one of the app's schemes; `arguments` excludes the program.
std::optional<QString> linkFromArguments(const QStringList& arguments);

} // namespace zelno
