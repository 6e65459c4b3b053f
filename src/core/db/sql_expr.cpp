#include "core/db/sql_expr.h"

#include <QStringList>

namespace zelno {

SqlExpr SqlExpr::raw(QString sql, std::vector<SqlValue> args) {
    return SqlExpr(std::move(sql), std::move(args));
}

SqlExpr SqlExpr::value(SqlValue value) {
    return SqlExpr(QStringLiteral("?"), {std::move(value)});
}

SqlExpr SqlExpr::column(QStringView table, QStringView name) {
    if (table.isEmpty())
        return SqlExpr(quoted(name), {});
    return SqlExpr(quoted(table) + QLatin1Char('.') + quoted(name), {});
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

SqlExpr SqlExpr::isIn(const std::vector<SqlValue>& values) const {
    QStringList marks;
    auto args = m_args;
    for (const auto& item : values) {
        marks << QStringLiteral("?");
        args.push_back(item);
    }
    return SqlExpr(QLatin1Char('(') + m_sql + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) +
                       QStringLiteral("))"),
                   std::move(args));
}

SqlExpr SqlExpr::andAlso(const SqlExpr& other) const {
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    return binary(QStringLiteral(" AND "), other);
}

SqlExpr SqlExpr::orElse(const SqlExpr& other) const {
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    return binary(QStringLiteral(" OR "), other);
}

SqlExpr SqlExpr::negated() const {
    return SqlExpr(QStringLiteral("(NOT ") + m_sql + QLatin1Char(')'), m_args);
}

OrderingTerm SqlExpr::ascending() const {
    return OrderingTerm{*this, false};
}

OrderingTerm SqlExpr::descending() const {
    return OrderingTerm{*this, true};
}

SqlExpr SqlExpr::binary(const QString& op, const SqlExpr& other) const {
    auto args = m_args;
    args.insert(args.end(), other.m_args.begin(), other.m_args.end());
    return SqlExpr(QLatin1Char('(') + m_sql + op + other.m_sql + QLatin1Char(')'), std::move(args));
}

SqlExpr SqlExpr::suffixed(const QString& suffix) const {
    return SqlExpr(QLatin1Char('(') + m_sql + suffix + QLatin1Char(')'), m_args);
}

} // namespace zelno
