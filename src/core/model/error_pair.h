#pragma once

#include <QString>
#include <optional>

namespace zelno {

// What every error presents itself as: a headline and optional details.
struct ErrorPair {
    QString type;
    std::optional<QString> message = std::nullopt;

    friend bool operator==(const ErrorPair&, const ErrorPair&) = default;
};

QString textOf(const ErrorPair& pair);

} // namespace zelno
