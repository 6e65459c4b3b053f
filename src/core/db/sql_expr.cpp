/*
 * Builds SQL pieces and quotes names, turning a"b into "a""b" so an inner quote cannot end the
 * name. raw does not check the "?" count against the values.
 */
#include "core/db/sql_expr.h"

namespace zelno {

SqlExpr SqlExpr::raw(QString sql, std::vector<SqlValue> args) {
    return SqlExpr(std::move(sql), std::move(args));
}

QString SqlExpr::quoted(QStringView name) {
    QString text;
    text.reserve(name.size() + 2);
    text += QLatin1Char('"');
    for (const QChar character : name) {
        text += character;
        if (character == QLatin1Char('"'))
            text += character;
    }
    text += QLatin1Char('"');
    return text;
}

} // namespace zelno
