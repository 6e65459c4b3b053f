#pragma once

#include "app/shell/composition.h"
#include "core/localization/app_locale.h"
#include "core/logger/logger.h"
#include "quorvelcore/quorvel_core_service.h"
#include "state/async_value.h"
#include "state/providers.h"
#include "ui/theme/app_theme_mode.h"
#include "ui/theme/theme_spec.h"

#include <QTranslator>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

namespace zelno {

class RootHost;
class WindowCloseHandler;

// What a return to the foreground runs: the core set-up again, not awaited (it reports its own failure).
inline const auto appResumeActionProvider = Provider<std::function<void()>>("appResumeActionProvider", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    return std::function<void()>([container] { container->read(quorvelCoreServiceProvider)->init(); });
});

// The root component, the window's content. It answers the window's close button while it is mounted, keeps the
// long-lived services alive (the periodic profile updater, the tray, and through the connection wrapper the connection
// and the option notifier that reconnects after option changes), applies the language (direction, font, the toolkit's
// own texts) and the theme, and sets the core up again whenever the app returns to the foreground.
class App final : public QWidget {
    Q_OBJECT

public:
    // `composition` gives the shell the features' pages, sheets and rail footer; without it each page shows its title.
    // How long a change of theme mode takes on screen, the old look fading into the new.
    static constexpr std::chrono::milliseconds themeFade{200};

    explicit App(ProviderContainer& scope, Composition composition = {}, QWidget* parent = nullptr);
    ~App() override;

    RootHost* root() const { return m_root; }
    // Whether the desktop prefers dark colours: ZELNO_COLOR_SCHEME ("dark" or "light") when set, else the lightness
    // of the desktop's own palette as the app started.
    static bool systemIsDark();

private:
    // `fade`: the theme mode changed, and the window on screen fades from the old look into the new.
    void applyTheme(bool fade);
    void applyLocale(AppLocale locale);
    void onApplicationState(Qt::ApplicationState state);

    ProviderContainer& m_scope;
    const Composition m_composition;
    RootHost* m_root;
    std::unique_ptr<WindowCloseHandler> m_windowClosing;
    QTranslator m_toolkitTexts;
    std::optional<AppLocale> m_locale;
    std::optional<ThemeSpec> m_appliedTheme;
    std::vector<std::shared_ptr<void>> m_subscriptions;
    const Logger m_logger = Logger::forType<App>();
};

} // namespace zelno
