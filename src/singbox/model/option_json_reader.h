#pragma once

#include "core/utils/optional_range.h"
#include "singbox/model/json_map.h"
#include "singbox/model/option_enum.h"

#include <QString>
#include <chrono>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zelno {

// Strict reader of one object of the option record. The first member of the wrong shape throws Error, which
// `decode` turns into the failed result, so no partial record ever escapes.
class OptionJsonReader {
public:
    struct Error {
        QString message;
    };

    explicit OptionJsonReader(const nlohmann::ordered_json& object);

    QString text(std::string_view key) const;
    // Absent or null reads as no value.
    std::optional<QString> nullableText(std::string_view key) const;
    bool boolean(std::string_view key) const;
    // Any JSON number, truncated toward zero.
    qint64 integer(std::string_view key) const;
    // Any JSON number of seconds, truncated to whole seconds.
    std::chrono::microseconds seconds(std::string_view key) const;
    // A text, the empty text allowed.
    OptionalRange range(std::string_view key) const;
    JsonMap map(std::string_view key) const;

    template <OptionEnum E> E word(std::string_view key) const {
        const auto& value = member(key);
        if (value.is_string()) {
            if (const auto found = fromWireWord<E>(value.get_ref<const std::string&>()))
                return *found;
        }
        fail(key, QStringLiteral("names no ") + QString::fromUtf8(OptionEnumTraits<E>::typeName));
    }

    // A nested record read by its own fromJson.
    template <typename T> T record(std::string_view key) const {
        const auto& value = member(key);
        auto result = T::fromJson(value);
        if (!result)
            fail(key, result.error());
        return std::move(*result);
    }

    template <typename T, typename Read>
    static std::expected<T, QString> decode(const nlohmann::ordered_json& json, Read read) {
        try {
            return read(OptionJsonReader(json));
        } catch (const Error& error) {
            return std::unexpected(error.message);
        }
    }

private:
    const nlohmann::ordered_json& member(std::string_view key) const;
    [[noreturn]] static void fail(std::string_view key, const QString& problem);

    const nlohmann::ordered_json& object_;
};

// The writing side of `nullableText`: no value writes null.
nlohmann::ordered_json nullableTextJson(const std::optional<QString>& text);

} // namespace zelno
