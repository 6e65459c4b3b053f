/*
 * Turns values of widely differing types into readable text and compares two values of one type. A
 * single template picks the form at compile time from an ordered list of cases and calls itself
 * for the contents of optionals, vectors, expected values and variants, so nested types print as a
 * whole. A type's own textOf comes before the built-in cases, at each level of nesting.
 */
#pragma once

// The text form of any value, as provider observers and log lines print it. A type gets its own form by a
// `QString textOf(const T&)` function found by argument-dependent lookup (next to the type, in its namespace);
// types holding secrets mask them there. Everything else falls back to the common cases below; a shared service
// held by a std::shared_ptr prints as "Instance of '<class name>'".

#include "state/plain_type_name.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <concepts>
#include <exception>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace zelno {

// Gives "null" for an empty pointer, what() read as UTF-8 for a std::exception, a thrown QString
// as it is, and "unknown error" for the rest.
QString describeError(const std::exception_ptr& error);

template <typename T> QString describe(const T& value);

namespace detail {

// A type's textOf must be declared before describe is first used with that type, because the
// answer of a concept may not change later in the program.
template <typename T>
concept HasTextOf = requires(const T& value) {
    { textOf(value) } -> std::convertible_to<QString>;
};

template <typename T>
concept HasToString = requires(const T& value) {
    { value.toString() } -> std::convertible_to<QString>;
};

// The primary templates say no and the specialisations match exact types, so a class derived from
// std::vector does not count as a vector.
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {};
template <typename T> struct IsVector<QList<T>> : std::true_type {};
template <typename T> struct IsExpected : std::false_type {};
template <typename T, typename E> struct IsExpected<std::expected<T, E>> : std::true_type {};
template <typename T> struct IsDuration : std::false_type {};
template <typename R, typename P> struct IsDuration<std::chrono::duration<R, P>> : std::true_type {};
template <typename T> struct IsVariant : std::false_type {};
template <typename... Ts> struct IsVariant<std::variant<Ts...>> : std::true_type {};
template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

} // namespace detail

template <typename T> QString describe(const T& value) {
    // The first match wins, so the order matters: bool is also arithmetic and would print as 1 or
    // 0 if the number case came first.
    if constexpr (detail::HasTextOf<T>) {
        return textOf(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return QString::fromStdString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        // Floating-point values get Qt's default of six significant digits: 1234567.0 becomes
        // 1.23457e+06.
        return QString::number(value);
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        return QStringLiteral("null");
    } else if constexpr (detail::IsDuration<T>::value) {
        // Whole microseconds, cut toward zero: 2 ms gives 2000us and 1500 ns gives 1us.
        return QString::number(std::chrono::duration_cast<std::chrono::microseconds>(value).count()) +
               QStringLiteral("us");
    } else if constexpr (std::is_same_v<T, std::exception_ptr>) {
        return describeError(value);
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        if (!value)
            return QStringLiteral("null");
        // Names the pointer's declared element type, not the dynamic type of the object, so a
        // pointer to a base prints the base.
        return QStringLiteral("Instance of '") + plainTypeName(typeid(typename T::element_type)) + u'\'';
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? describe(*value) : QStringLiteral("null");
    } else if constexpr (detail::IsVector<T>::value) {
        QStringList parts;
        for (const auto& item : value)
            parts << describe(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    } else if constexpr (detail::IsExpected<T>::value) {
        if (value.has_value()) {
            // An expected of void holds no value that could be dereferenced and described.
            if constexpr (std::is_void_v<typename T::value_type>)
                return QStringLiteral("Right(null)");
            else
                return QStringLiteral("Right(") + describe(*value) + QLatin1Char(')');
        }
        return QStringLiteral("Left(") + describe(value.error()) + QLatin1Char(')');
    } else if constexpr (detail::IsVariant<T>::value) {
        // Shows the active alternative without its index. std::visit throws for a variant left
        // valueless by an exception.
        return std::visit([](const auto& alternative) { return describe(alternative); }, value);
    } else if constexpr (detail::HasToString<T>) {
        return value.toString();
    } else if constexpr (std::is_enum_v<T>) {
        return QString::number(static_cast<std::underlying_type_t<T>>(value));
    } else {
        return QStringLiteral("Instance of ") + QString::fromLatin1(typeid(T).name());
    }
}

// Equality where the type has it; values without equality always count as changed.
template <typename T> bool valuesEqual(const T& left, const T& right) {
    // A floating-point NaN is not equal to itself, so it also counts as changed.
    if constexpr (std::equality_comparable<T>)
        return left == right;
    else
        return false;
}

} // namespace zelno
