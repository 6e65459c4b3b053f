#pragma once

#include "core/localization/text_lookup.h"

#include <QAnyStringView>
#include <QString>
#include <QUtf8StringView>
#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

namespace zelno {

// One value of an option enumeration with its three outside forms. Empty views stand for "has none".
template <typename E> struct OptionEnumEntry {
    E value;
    std::string_view name;
    // Text kept in the preference store: the name itself for enumerations stored by name.
    std::string_view storedKey;
    // Word in the option record sent to the core.
    std::string_view wireWord;
    std::string_view labelKey;
    std::string_view shortLabelKey = {};
};

// Specialised next to each enumeration: typeName, storedByKey, sent, labelled and entries (declaration order).
template <typename E> struct OptionEnumTraits;

template <typename E>
concept OptionEnum = requires {
    { OptionEnumTraits<E>::typeName } -> std::convertible_to<std::string_view>;
    { OptionEnumTraits<E>::storedByKey } -> std::convertible_to<bool>;
    OptionEnumTraits<E>::entries.size();
};

// True when the table lists the values in declaration order, so a value's index is its position.
template <typename E, std::size_t N>
constexpr bool entriesInDeclarationOrder(const std::array<OptionEnumEntry<E>, N>& entries) {
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(entries[i].value) != i)
            return false;
    return true;
}

template <OptionEnum E> constexpr const OptionEnumEntry<E>& optionEntry(E value) {
    return OptionEnumTraits<E>::entries[static_cast<std::size_t>(value)];
}

// Every value in declaration order, the order pickers list them in.
template <OptionEnum E> constexpr auto optionValues() {
    constexpr auto& entries = OptionEnumTraits<E>::entries;
    std::array<E, entries.size()> values{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        values[i] = entries[i].value;
    return values;
}

template <OptionEnum E> constexpr std::string_view enumName(E value) {
    return optionEntry(value).name;
}

// The form under which the preference store keeps the value.
template <OptionEnum E> constexpr std::string_view storedForm(E value) {
    return OptionEnumTraits<E>::storedByKey ? optionEntry(value).storedKey : optionEntry(value).name;
}

template <OptionEnum E>
requires(OptionEnumTraits<E>::sent) constexpr std::string_view wireWord(E value) {
    return optionEntry(value).wireWord;
}

template <OptionEnum E>
requires(OptionEnumTraits<E>::labelled) constexpr std::string_view labelKey(E value) {
    return optionEntry(value).labelKey;
}

// The first value whose name equals the text exactly.
template <OptionEnum E> std::optional<E> fromName(QAnyStringView text) {
    for (const auto& entry : OptionEnumTraits<E>::entries)
        if (QAnyStringView::equal(QUtf8StringView(entry.name), text))
            return entry.value;
    return std::nullopt;
}

// The first value whose stored key equals the text exactly.
template <OptionEnum E>
requires(OptionEnumTraits<E>::storedByKey) std::optional<E> fromStoredKey(QAnyStringView text) {
    for (const auto& entry : OptionEnumTraits<E>::entries)
        if (QAnyStringView::equal(QUtf8StringView(entry.storedKey), text))
            return entry.value;
    return std::nullopt;
}

// Reads a stored form back with the lookup that matches how the enumeration is stored.
template <OptionEnum E> std::optional<E> fromStored(QAnyStringView text) {
    if constexpr (OptionEnumTraits<E>::storedByKey)
        return fromStoredKey<E>(text);
    else
        return fromName<E>(text);
}

// A stored form that names no value reads as the entry's default.
template <OptionEnum E> E fromStoredOr(QAnyStringView text, E fallback) {
    return fromStored<E>(text).value_or(fallback);
}

template <OptionEnum E>
requires(OptionEnumTraits<E>::sent) std::optional<E> fromWireWord(std::string_view word) {
    for (const auto& entry : OptionEnumTraits<E>::entries)
        if (entry.wireWord == word)
            return entry.value;
    return std::nullopt;
}

// Diagnostic text form: the enumeration's name, a point and the value's name.
template <OptionEnum E> QString enumText(E value) {
    return QString::fromUtf8(OptionEnumTraits<E>::typeName) + u'.' + QString::fromUtf8(enumName(value));
}

template <OptionEnum E>
requires(OptionEnumTraits<E>::labelled) QString presentLabel(E value, const TextLookup& texts) {
    return texts.text(QString::fromUtf8(labelKey(value)));
}

} // namespace zelno
