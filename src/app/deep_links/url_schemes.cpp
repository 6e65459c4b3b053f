#include "app/deep_links/url_schemes.h"

namespace zelno {

std::optional<QString> linkFromArguments(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const qsizetype colon = argument.indexOf(u':');
        if (colon > 0 && urlSchemes.contains(argument.left(colon), Qt::CaseInsensitive))
            return argument;
    }
    return std::nullopt;
}

} // namespace zelno
