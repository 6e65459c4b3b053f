#pragma once

// One column of a companion: absent (left out of the statement), a plain value, or an SQL expression (for example
// flags computed from the stored flags). For a nullable column T is std::optional<...>, so "present but none" is
// a value of its own.

#include "core/db/sql_expr.h"
#include "core/db/table_layout.h"

#include <QString>
#include <concepts>
#include <optional>
#include <type_traits>
#include <vector>

namespace zelno {

template <typename T> class ColumnValue {
public:
    ColumnValue() = default;
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, ColumnValue> && std::constructible_from<T, U>) ColumnValue(U&& value)
        : m_value(T(std::forward<U>(value))) {}

    static ColumnValue absent() { return ColumnValue(); }
    static ColumnValue expression(SqlExpr expression) {
        ColumnValue result;
        result.m_expression = std::move(expression);
        return result;
    }

    bool isPresent() const { return m_value.has_value() || m_expression.has_value(); }
    bool isExpression() const { return m_expression.has_value(); }
    // Only for a present plain value.
    const T& value() const { return *m_value; }
    const SqlExpr& sqlExpression() const { return *m_expression; }

    // "Value(...)" or "Value.absent()", the plain value written by `valueText`.
    template <typename F> QString text(F valueText) const {
        if (m_expression)
            return QStringLiteral("Value(") + m_expression->sql() + QLatin1Char(')');
        if (m_value)
            return QStringLiteral("Value(") + valueText(*m_value) + QLatin1Char(')');
        return QStringLiteral("Value.absent()");
    }

    bool operator==(const ColumnValue&) const = default;

private:
    std::optional<T> m_value;
    std::optional<SqlExpr> m_expression;
};

// Adds the column `name` when `value` is present: an expression as it is, a plain value through `encode`.
template <typename T, typename F>
void appendColumn(std::vector<ColumnAssignment>& columns, const char* name, const ColumnValue<T>& value, F encode) {
    if (!value.isPresent())
        return;
    if (value.isExpression())
        columns.push_back({QString::fromLatin1(name), value.sqlExpression()});
    else
        columns.push_back({QString::fromLatin1(name), encode(value.value())});
}

} // namespace zelno
