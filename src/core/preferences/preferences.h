/*
 * Declares the app's general settings as static providers, together with the functions that
 * convert their values to and from stored text. A provider's type names the value type first and
 * the stored type second; with a single type, the value is stored as it is. Code that includes
 * this header shares the template instances declared extern at the end instead of generating its
 * own.
 */
#pragma once

#include "core/preferences/actions_at_closing.h"
#include "core/preferences/per_app_proxy_mode.h"
#include "core/preferences/preference_conversions.h"
#include "core/preferences/preferences_notifier.h"
#include "core/utils/region.h"

#include <QDateTime>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace zelno {

// Stored forms of the general preferences. Reading a text that names no value fails, so the default is used.
ActionsAtClosing actionsAtClosingFromText(const QString& text);
// Has a text for each enumerator, so it returns a plain QString rather than an optional one.
QString actionsAtClosingToText(const ActionsAtClosing& action);
// Throws std::invalid_argument for an unknown name, the empty text included.
PerAppProxyMode perAppProxyModeFromText(const QString& text);
// The inverse of perAppProxyModeFromText for every enumerator.
QString perAppProxyModeToText(const PerAppProxyMode& mode);
// The empty text is none.
std::optional<Region> optionalRegionFromText(const QString& text);
// None gives the empty text, so unlike the two functions below it can be written.
QString optionalRegionToText(const std::optional<Region>& region);
// None has no stored form.
std::optional<QString> optionalOffsetToText(const std::optional<QPointF>& offset);
// Drops the zone: a time given in UTC is first converted to local time.
std::optional<QString> optionalDateTimeToText(const std::optional<QDateTime>& dateTime);

// The app's own settings, apart from the core's options.
class Preferences final {
public:
    // The class only groups static members and is not meant to be instantiated.
    Preferences() = delete;

    static const PreferencesNotifier<bool>::ProviderType introCompleted;
    static const PreferencesNotifier<bool>::ProviderType silentStart;
    // Defaults to true, so the switch counts as set until false is stored.
    static const PreferencesNotifier<bool>::ProviderType disableMemoryLimit;
    static const PreferencesNotifier<bool>::ProviderType startedByUser;
    static const PreferencesNotifier<bool>::ProviderType autoCheckIp;
    static const PreferencesNotifier<bool>::ProviderType psiphonConsentGiven;
    static const PreferencesNotifier<bool>::ProviderType warpConsentGiven;
    static const PreferencesNotifier<bool>::ProviderType showRouteGeneralOptions;
    static const PreferencesNotifier<bool>::ProviderType windowMaximized;
    // Stored as "width,height" text; 868 by 668 until a size has been saved.
    static const PreferencesNotifier<QSizeF, QString>::ProviderType windowSize;
    // None until a position has been saved, so users of the value must handle its absence.
    static const PreferencesNotifier<std::optional<QPointF>, QString>::ProviderType windowPosition;
    static const PreferencesNotifier<ActionsAtClosing, QString>::ProviderType actionAtClose;
    static const PreferencesNotifier<PerAppProxyMode, QString>::ProviderType perAppProxyMode;
    // None by default; none is also a value that can be stored, as the empty text.
    static const PreferencesNotifier<std::optional<Region>, QString>::ProviderType autoAppsSelectionRegion;
    // None when nothing is stored and also when the stored text is no date.
    static const PreferencesNotifier<std::optional<QDateTime>, QString>::ProviderType autoAppsSelectionLastUpdate;
    // A real number, so fractions are possible; the default is 1.0.
    static const PreferencesNotifier<double>::ProviderType autoAppsSelectionUpdateInterval;
};

} // namespace zelno

// These lines keep each including file from instantiating the templates itself; every pair needs
// its counterpart in preferences.cpp, or linking fails.
ZELNO_PREFERENCE_INSTANCES(extern, double, double)
ZELNO_PREFERENCE_INSTANCES(extern, QSizeF, QString)
ZELNO_PREFERENCE_INSTANCES(extern, std::optional<QPointF>, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::ActionsAtClosing, QString)
ZELNO_PREFERENCE_INSTANCES(extern, zelno::PerAppProxyMode, QString)
ZELNO_PREFERENCE_INSTANCES(extern, std::optional<zelno::Region>, QString)
ZELNO_PREFERENCE_INSTANCES(extern, std::optional<QDateTime>, QString)
ZELNO_STATE_INSTANCES(extern, QSizeF)
ZELNO_STATE_INSTANCES(extern, std::optional<QPointF>)
ZELNO_STATE_INSTANCES(extern, zelno::ActionsAtClosing)
ZELNO_STATE_INSTANCES(extern, zelno::PerAppProxyMode)
ZELNO_STATE_INSTANCES(extern, std::optional<zelno::Region>)
ZELNO_STATE_INSTANCES(extern, std::optional<QDateTime>)
