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
QString actionsAtClosingToText(const ActionsAtClosing& action);
PerAppProxyMode perAppProxyModeFromText(const QString& text);
QString perAppProxyModeToText(const PerAppProxyMode& mode);
// The empty text is none.
std::optional<Region> optionalRegionFromText(const QString& text);
QString optionalRegionToText(const std::optional<Region>& region);
// None has no stored form.
std::optional<QString> optionalOffsetToText(const std::optional<QPointF>& offset);
std::optional<QString> optionalDateTimeToText(const std::optional<QDateTime>& dateTime);

// The app's own settings, apart from the core's options.
class Preferences final {
public:
    Preferences() = delete;

    static inline const auto introCompleted =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("intro_completed"), .defaultValue = false});
    static inline const auto silentStart =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("silent_start"), .defaultValue = false});
    static inline const auto disableMemoryLimit =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("disable_memory_limit"), .defaultValue = true});
    static inline const auto startedByUser =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("started_by_user"), .defaultValue = false});
    static inline const auto autoCheckIp =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("auto_check_ip"), .defaultValue = true});
    static inline const auto psiphonConsentGiven =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("psiphon-consent-given"), .defaultValue = false});
    static inline const auto warpConsentGiven =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("warp-consent-given"), .defaultValue = false});
    static inline const auto showRouteGeneralOptions =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("show-route-general-options"), .defaultValue = true});
    static inline const auto windowMaximized =
        PreferencesNotifier<bool>::create({.key = QStringLiteral("window_maximized"), .defaultValue = false});
    static inline const auto windowSize = PreferencesNotifier<QSizeF, QString>::create({
        .key = QStringLiteral("window_size"),
        .defaultValue = QSizeF(868, 668),
        .mapFrom = parseSize,
        .mapTo = formatSize,
    });
    static inline const auto windowPosition = PreferencesNotifier<std::optional<QPointF>, QString>::create({
        .key = QStringLiteral("window_position"),
        .defaultValue = std::nullopt,
        .mapFrom = parseOffset,
        .mapTo = optionalOffsetToText,
    });
    static inline const auto actionAtClose = PreferencesNotifier<ActionsAtClosing, QString>::create({
        .key = QStringLiteral("action_at_close"),
        .defaultValue = ActionsAtClosing::ask,
        .mapFrom = actionsAtClosingFromText,
        .mapTo = actionsAtClosingToText,
    });
    static inline const auto perAppProxyMode = PreferencesNotifier<PerAppProxyMode, QString>::create({
        .key = QStringLiteral("per_app_proxy_mode"),
        .defaultValue = PerAppProxyMode::off,
        .mapFrom = perAppProxyModeFromText,
        .mapTo = perAppProxyModeToText,
    });
    static inline const auto autoAppsSelectionRegion = PreferencesNotifier<std::optional<Region>, QString>::create({
        .key = QStringLiteral("auto_apps_selection_region"),
        .defaultValue = std::nullopt,
        .mapFrom = optionalRegionFromText,
        .mapTo = optionalRegionToText,
    });
    static inline const auto autoAppsSelectionLastUpdate =
        PreferencesNotifier<std::optional<QDateTime>, QString>::create({
            .key = QStringLiteral("auto_apps_selection_last_update"),
            .defaultValue = std::nullopt,
            .mapFrom = parseDateTimeLeniently,
            .mapTo = optionalDateTimeToText,
        });
    static inline const auto autoAppsSelectionUpdateInterval = PreferencesNotifier<double>::create(
        {.key = QStringLiteral("auto_apps_selection_update_interval"), .defaultValue = 1.0});
};

} // namespace zelno
