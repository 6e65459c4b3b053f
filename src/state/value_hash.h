/*
 * Computes a hash from a value's contents, choosing the method by type at compile time and
 * recursing into optionals and vectors. The ValueHash functor makes this usable as the hasher of a
 * standard container.
 */
#pragma once

// Hashing of family arguments by value: anything std::hash knows, enums, optionals, vectors and Qt strings.

#include <QHashFunctions>
#include <QString>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace zelno {

template <typename T> std::size_t hashOf(const T& value);

namespace detail {
template <typename T>
concept StdHashable = requires(const T& value) {
    { std::hash<T>{}(value) } -> std::convertible_to<std::size_t>;
};
inline std::size_t combineHash(std::size_t seed, std::size_t value) {
    // Mixing in the shifted seed makes the result depend on order, so the vectors {1, 2} and {2,
    // 1} normally hash differently.
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
template <typename T> struct IsStdVector : std::false_type {};
template <typename T> struct IsStdVector<std::vector<T>> : std::true_type {};
template <typename T> struct IsStdOptional : std::false_type {};
template <typename T> struct IsStdOptional<std::optional<T>> : std::true_type {};
} // namespace detail

template <typename T> std::size_t hashOf(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return qHash(value);
    } else if constexpr (std::is_enum_v<T>) {
        return std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (detail::IsStdOptional<T>::value) {
        // Empty gives 0, while a present value is mixed with seed 1, so an optional holding a
        // value that hashes to 0 still differs from an empty one.
        return value ? detail::combineHash(1, hashOf(*value)) : 0;
    } else if constexpr (detail::IsStdVector<T>::value) {
        // Starting from the size lets the length count too; an empty vector hashes to 0.
        std::size_t seed = value.size();
        for (const auto& item : value)
            seed = detail::combineHash(seed, hashOf(item));
        return seed;
    } else {
        static_assert(detail::StdHashable<T>, "family argument needs std::hash or a hashOf overload");
        return std::hash<T>{}(value);
    }
}

struct ValueHash {
    template <typename T> std::size_t operator()(const T& value) const { return hashOf(value); }
};

} // namespace zelno
