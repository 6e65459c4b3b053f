/*
 * Holds one database value in a variant whose first alternative is the empty state, so a
 * default-built value is null. The constructors are implicit, which lets callers pass plain values
 * and optionals, and each accessor returns null unless the value is of exactly that kind.
 */
#pragma once

// One value as SQLite stores it: null, a 64-bit integer, a real, a text or a blob. Truth values go in as 1 and 0.

#include <QByteArray>
#include <QString>
#include <concepts>
#include <optional>
#include <variant>

namespace zelno {

class SqlValue {
public:
    using Storage = std::variant<std::monostate, qint64, double, QString, QByteArray>;

    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    SqlValue(bool value)
        : m_storage(qint64(value ? 1 : 0)) {}
    // Without this overload an int would be ambiguous between the bool and double constructors.
    template <std::integral I>
    requires(!std::same_as<I, bool>) SqlValue(I value)
        : m_storage(qint64(value)) {}
    SqlValue(double value)
        : m_storage(value) {}
    SqlValue(QString value)
        : m_storage(std::move(value)) {}
    // Without this overload a string literal would convert to bool and be stored as 1.
    SqlValue(const char* value)
        : m_storage(QString::fromUtf8(value)) {}
    SqlValue(QByteArray value)
        : m_storage(std::move(value)) {}
    template <typename T> SqlValue(const std::optional<T>& value) {
        if (value)
            *this = SqlValue(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_storage); }
    // The pointer refers into this value, so it must not be used after the value is reassigned or
    // destroyed.
    const qint64* integer() const { return std::get_if<qint64>(&m_storage); }
    const double* real() const { return std::get_if<double>(&m_storage); }
    const QString* text() const { return std::get_if<QString>(&m_storage); }
    const QByteArray* blob() const { return std::get_if<QByteArray>(&m_storage); }

    bool operator==(const SqlValue&) const = default;

private:
    Storage m_storage;
};

} // namespace zelno
