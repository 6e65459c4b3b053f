#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "state/text_form.h"

#include <concepts>
#include <variant>

namespace zelno {

// A presentable failure: a value (usually a closed std::variant family) with `present` and a text form, both found
// next to the type:
//
//   using ProfileFailure = std::variant<ProfileUnexpectedFailure, ProfileNotFoundFailure, ...>;
//   ErrorPair present(const ProfileFailure& failure, const TextLookup& t);
//   QString textOf(const ProfileFailure& failure);
template <typename F>
concept Failure = requires(const F& failure, const TextLookup& t) {
    { present(failure, t) } -> std::convertible_to<ErrorPair>;
    { textOf(failure) } -> std::convertible_to<QString>;
};

// The text form of a closed family: the text form of the case it holds.
template <typename... Cases>
requires(detail::HasTextOf<Cases>&&...) QString textOf(const std::variant<Cases...>& failure) {
    return std::visit([](const auto& active) { return textOf(active); }, failure);
}

// Marks for failure cases that follow from the user's situation rather than a fault; a case derives from one.
struct ExpectedFailure {
    friend bool operator==(const ExpectedFailure&, const ExpectedFailure&) = default;
};
struct ExpectedMeasuredFailure {
    friend bool operator==(const ExpectedMeasuredFailure&, const ExpectedMeasuredFailure&) = default;
};

} // namespace zelno
