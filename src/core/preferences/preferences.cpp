#include "core/preferences/preferences.h"

#include <stdexcept>

namespace zelno {

namespace {

[[noreturn]] void noValueNamed(const char* type, const QString& text) {
    throw std::invalid_argument(std::string("no ") + type + " named \"" + text.toStdString() + '"');
}

} // namespace

ActionsAtClosing actionsAtClosingFromText(const QString& text) {
    if (const auto action = actionsAtClosingByName(text))
        return *action;
    noValueNamed("ActionsAtClosing", text);
}

QString actionsAtClosingToText(const ActionsAtClosing& action) {
    return nameOf(action);
}

PerAppProxyMode perAppProxyModeFromText(const QString& text) {
    if (const auto mode = perAppProxyModeByName(text))
        return *mode;
    noValueNamed("PerAppProxyMode", text);
}

QString perAppProxyModeToText(const PerAppProxyMode& mode) {
    return nameOf(mode);
}

std::optional<Region> optionalRegionFromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (const auto region = regionFromName(text))
        return region;
    noValueNamed("Region", text);
}

QString optionalRegionToText(const std::optional<Region>& region) {
    return region ? regionName(*region) : QString();
}

std::optional<QString> optionalOffsetToText(const std::optional<QPointF>& offset) {
    return offset ? std::optional<QString>(formatOffset(*offset)) : std::nullopt;
}

std::optional<QString> optionalDateTimeToText(const std::optional<QDateTime>& dateTime) {
    return dateTime ? std::optional<QString>(formatLocalDateTime(*dateTime)) : std::nullopt;
}

} // namespace zelno
