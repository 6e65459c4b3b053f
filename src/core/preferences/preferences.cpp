/*
 * Defines the app's general settings as static providers, each made from a key, a default and,
 * where the value is not stored as it is, a pair of conversion functions. The converters signal
 * unusable text by throwing or by yielding none, depending on the type. The template instances
 * that the header declares extern are listed at the end.
 */
#include "core/preferences/preferences.h"

#include <stdexcept>

namespace zelno {

namespace {

// Marked noreturn, so the functions that end in this call need no return after it.
[[noreturn]] void noValueNamed(const char* type, const QString& text) {
    throw std::invalid_argument(std::string("no ") + type + " named \"" + text.toStdString() + '"');
}

} // namespace

// A throw here is an expected path: PreferencesEntry::read catches it, logs a warning and returns
// the default.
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

// The empty text is checked before the lookup, because it is what optionalRegionToText writes for
// none; without the check, reading it back would throw.
std::optional<Region> optionalRegionFromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (const auto region = regionFromName(text))
        return region;
    noValueNamed("Region", text);
}

// None becomes a real stored text here, so a chosen region can be replaced by none with an
// ordinary write.
QString optionalRegionToText(const std::optional<Region>& region) {
    return region ? regionName(*region) : QString();
}

// For none there is no text, and PreferencesEntry::write then logs an error, stores nothing and
// yields false. Going back to no position takes a removal of the key.
std::optional<QString> optionalOffsetToText(const std::optional<QPointF>& offset) {
    return offset ? std::optional<QString>(formatOffset(*offset)) : std::nullopt;
}

// The text carries no zone mark, and parseDateTimeLeniently reads such a text as local time, so
// the value survives the round trip while the system's zone stays the same.
std::optional<QString> optionalDateTimeToText(const std::optional<QDateTime>& dateTime) {
    return dateTime ? std::optional<QString>(formatLocalDateTime(*dateTime)) : std::nullopt;
}

// The providers are initialised at program start in the order written here. Static initialisers in
// other translation units must not use them, as the order between units is not fixed. Each key is
// the name a value is stored under, so changing one drops what users have saved.
const PreferencesNotifier<bool>::ProviderType Preferences::introCompleted =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("intro_completed"), .defaultValue = false});
const PreferencesNotifier<bool>::ProviderType Preferences::silentStart =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("silent_start"), .defaultValue = false});
const PreferencesNotifier<bool>::ProviderType Preferences::disableMemoryLimit =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("disable_memory_limit"), .defaultValue = true});
const PreferencesNotifier<bool>::ProviderType Preferences::startedByUser =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("started_by_user"), .defaultValue = false});
const PreferencesNotifier<bool>::ProviderType Preferences::autoCheckIp =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("auto_check_ip"), .defaultValue = true});
// This key and the next two are spelled with hyphens, unlike the others; the spelling is part of
// the stored data and has to stay.
const PreferencesNotifier<bool>::ProviderType Preferences::psiphonConsentGiven =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("psiphon-consent-given"), .defaultValue = false});
const PreferencesNotifier<bool>::ProviderType Preferences::warpConsentGiven =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("warp-consent-given"), .defaultValue = false});
const PreferencesNotifier<bool>::ProviderType Preferences::showRouteGeneralOptions =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("show-route-general-options"), .defaultValue = true});
const PreferencesNotifier<bool>::ProviderType Preferences::windowMaximized =
    PreferencesNotifier<bool>::create({.key = QStringLiteral("window_maximized"), .defaultValue = false});
// A size of 1024.5 by 700 is stored as "1024.5,700.0" and parsed back from it; text with fewer
// than two numbers throws in parseSize.
const PreferencesNotifier<QSizeF, QString>::ProviderType Preferences::windowSize =
    PreferencesNotifier<QSizeF, QString>::create({
        .key = QStringLiteral("window_size"),
        .defaultValue = QSizeF(868, 668),
        .mapFrom = parseSize,
        .mapTo = formatSize,
    });
// parseOffset yields a plain QPointF, which converts to a filled optional, so a position read from
// the store is never none; none comes only from the default.
const PreferencesNotifier<std::optional<QPointF>, QString>::ProviderType Preferences::windowPosition =
    PreferencesNotifier<std::optional<QPointF>, QString>::create({
        .key = QStringLiteral("window_position"),
        .defaultValue = std::nullopt,
        .mapFrom = parseOffset,
        .mapTo = optionalOffsetToText,
    });
// Stored by name rather than by number, so the enumerators can be reordered without changing the
// meaning of saved values.
const PreferencesNotifier<ActionsAtClosing, QString>::ProviderType Preferences::actionAtClose =
    PreferencesNotifier<ActionsAtClosing, QString>::create({
        .key = QStringLiteral("action_at_close"),
        .defaultValue = ActionsAtClosing::ask,
        .mapFrom = actionsAtClosingFromText,
        .mapTo = actionsAtClosingToText,
    });
const PreferencesNotifier<PerAppProxyMode, QString>::ProviderType Preferences::perAppProxyMode =
    PreferencesNotifier<PerAppProxyMode, QString>::create({
        .key = QStringLiteral("per_app_proxy_mode"),
        .defaultValue = PerAppProxyMode::off,
        .mapFrom = perAppProxyModeFromText,
        .mapTo = perAppProxyModeToText,
    });
// None travels as the empty text in both directions, so "nothing stored" and "none stored" both
// read as none.
const PreferencesNotifier<std::optional<Region>, QString>::ProviderType Preferences::autoAppsSelectionRegion =
    PreferencesNotifier<std::optional<Region>, QString>::create({
        .key = QStringLiteral("auto_apps_selection_region"),
        .defaultValue = std::nullopt,
        .mapFrom = optionalRegionFromText,
        .mapTo = optionalRegionToText,
    });
// parseDateTimeLeniently does not throw: malformed text gives none, which equals the default, so a
// broken timestamp reads as if there had been no update.
const PreferencesNotifier<std::optional<QDateTime>, QString>::ProviderType Preferences::autoAppsSelectionLastUpdate =
    PreferencesNotifier<std::optional<QDateTime>, QString>::create({
        .key = QStringLiteral("auto_apps_selection_last_update"),
        .defaultValue = std::nullopt,
        .mapFrom = parseDateTimeLeniently,
        .mapTo = optionalDateTimeToText,
    });
// The literal is 1.0 because the value type is double; it is kept as a real number without
// converters.
const PreferencesNotifier<double>::ProviderType Preferences::autoAppsSelectionUpdateInterval =
    PreferencesNotifier<double>::create(
        {.key = QStringLiteral("auto_apps_selection_update_interval"), .defaultValue = 1.0});

} // namespace zelno

// The first macro argument is empty here where the header passes extern, so this is the one place
// that provides these instances. A setting with a new type pair needs a line here and a matching
// extern line in the header. The bool, QString and qint64 pairs appear only in this list, not in
// the header's.
ZELNO_PREFERENCE_INSTANCES(, bool, bool)
ZELNO_PREFERENCE_INSTANCES(, QString, QString)
ZELNO_PREFERENCE_INSTANCES(, qint64, qint64)
ZELNO_PREFERENCE_INSTANCES(, double, double)
ZELNO_PREFERENCE_INSTANCES(, QSizeF, QString)
ZELNO_PREFERENCE_INSTANCES(, std::optional<QPointF>, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::ActionsAtClosing, QString)
ZELNO_PREFERENCE_INSTANCES(, zelno::PerAppProxyMode, QString)
ZELNO_PREFERENCE_INSTANCES(, std::optional<zelno::Region>, QString)
ZELNO_PREFERENCE_INSTANCES(, std::optional<QDateTime>, QString)
ZELNO_STATE_INSTANCES(, QSizeF)
ZELNO_STATE_INSTANCES(, std::optional<QPointF>)
ZELNO_STATE_INSTANCES(, zelno::ActionsAtClosing)
ZELNO_STATE_INSTANCES(, zelno::PerAppProxyMode)
ZELNO_STATE_INSTANCES(, std::optional<zelno::Region>)
ZELNO_STATE_INSTANCES(, std::optional<QDateTime>)
