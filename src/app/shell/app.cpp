/*
 * The root widget of the app: it creates the page host and the window and shortcut handlers, then
 * binds app-wide settings to Qt. The subscriptions in m_subscriptions last as long as the widget
 * and carry language, theme and proxy port changes to the translator, the stylesheet and the HTTP
 * client. Several of them fire while the constructor runs, so what they use must be created first.
 * Language and theme changes both end in applyTheme(), which skips a spec that is already applied.
 */
#include "app/shell/app.h"

#include "app/shell/root_host.h"
#include "core/app_info/app_title.h"
#include "core/http_client/http_client_provider.h"
#include "core/localization/locale_preferences.h"
#include "features/connection/view/connection_wrapper.h"
#include "features/profile/notifier/foreground_profiles_update_notifier.h"
#include "features/settings/data/config_options.h"
#include "features/shortcut/view/shortcut_wrapper.h"
#include "features/system_tray/notifier/system_tray_notifier.h"
#include "features/window/notifier/window_close_handler.h"
#include "ui/reading_direction.h"
#include "ui/return_keys.h"
#include "ui/snapshot_fade.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_highlight.h"
#include "ui/theme/theme_preferences.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QVBoxLayout>

namespace zelno {

namespace {

// Keeps a provider subscription for as long as the root lives.
template <typename S> std::shared_ptr<void> hold(ProviderSubscription<S> subscription) {
    // Erasing the type lets one list hold subscriptions to different states; the shared pointer
    // still destroys the real type.
    return std::make_shared<ProviderSubscription<S>>(std::move(subscription));
}

QString stateName(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("AppLifecycleState.resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case Qt::ApplicationHidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case Qt::ApplicationSuspended:
        return QStringLiteral("AppLifecycleState.paused");
    }
    return QStringLiteral("AppLifecycleState.detached");
}

} // namespace

bool App::systemIsDark() {
    // Computed at the first call and kept for the whole run, so a later palette change has no
    // effect on it.
    static const bool dark = [] {
        const QByteArray forced = qgetenv("ZELNO_COLOR_SCHEME");
        // Any non-empty value other than "dark" means light.
        if (!forced.isEmpty())
            return forced == "dark";
        // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }();
    return dark;
}

App::App(ProviderContainer& scope, Composition composition, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_composition(std::move(composition)) {
    setObjectName(QStringLiteral("app"));
    setWindowTitle(appTitle);
    // Called for its side effect: it fixes the answer from the platform's palette before
    // applyTheme() styles the application.
    systemIsDark();
    AppTheme::registerFontFamilies();
    // Filters on the application see the events of all its objects, and Qt runs the last one
    // installed first, so ReadingDirection comes before ReturnKeys and FocusHighlight. Being
    // children of this widget, they go away with it.
    qApp->installEventFilter(new FocusHighlight(this));
    qApp->installEventFilter(new ReturnKeys(this));
    qApp->installEventFilter(new ReadingDirection(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must exist before the language and theme listeners below, which fire at once and pass the
    // theme to it.
    m_root = new RootHost(scope, m_composition);
    layout->addWidget(new ConnectionWrapper(scope, m_root, this));
    m_windowClosing = std::make_unique<WindowCloseHandler>(scope);
    new ShortcutWrapper(this, scope);

    // Alive with the app: the updater and the tray; the connection wrapper keeps the connection and option notifiers.
    m_subscriptions.push_back(
        hold(scope.listen(foregroundProfilesUpdateNotifierProvider, [](const auto*, const auto&) {})));
    m_subscriptions.push_back(hold(scope.listen(systemTrayNotifierProvider, [](const auto*, const auto&) {})));
    // Comes before the theme listener so that m_locale is set when the font is chosen. Its first
    // call already applies the theme, and the theme listener's first call then finds the same spec
    // and returns.
    m_subscriptions.push_back(hold(scope.listen(
        localePreferencesProvider, [this](const AppLocale*, const AppLocale& locale) { applyLocale(locale); }, true)));
    // There is no previous mode on the first call, so the start has no fade; later changes do.
    m_subscriptions.push_back(hold(scope.listen(
        themePreferencesProvider,
        [this](const AppThemeMode* previous, const AppThemeMode&) { applyTheme(previous != nullptr); }, true)));
    // The listener fires at once, so the client has the port from the start and follows each
    // change.
    const auto client = scope.read(httpClientProvider);
    m_subscriptions.push_back(hold(scope.listen(
        ConfigOptions::mixedPort,
        [client](const qint64*, const qint64& port) { client->setProxyPort(static_cast<int>(port)); }, true)));

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &App::onApplicationState);
    // The signal reports only changes, so the present state is handled by hand. An app that is
    // already active runs its resume action here.
    onApplicationState(QGuiApplication::applicationState());
}

// Defined where WindowCloseHandler is a complete type, as deleting it through the unique pointer
// requires.
App::~App() = default;

void App::applyLocale(AppLocale locale) {
    // m_locale is empty at first, so the first call passes this test for any language.
    if (m_locale != locale) {
        m_locale = locale;
        // The old texts go first: when no file is found for the new language, nothing is installed
        // and Qt shows its built-in texts. For German the file sought is qtbase_de, after more
        // specific names.
        QApplication::removeTranslator(&m_toolkitTexts);
        if (m_toolkitTexts.load(toolkitLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&m_toolkitTexts);
    }
    QApplication::setLayoutDirection(textDirection(locale));
    // The font family depends on the language, so the theme is worked out again, without a fade.
    applyTheme(false);
}

void App::applyTheme(bool fade) {
    // Read here and not passed in, because the language listener calls this too and has no mode at
    // hand.
    const AppThemeMode mode = m_scope.read(themePreferencesProvider);
    const AppTheme theme(mode, AppTheme::fontFamilyFor(m_locale.value_or(AppLocale::en)));
    const ThemeSpec spec = theme.active(systemIsDark());
    // The language and the theme listeners both fire as the app is built, and a language may keep the font: a
    // stylesheet set again repolishes every widget for nothing.
    if (spec == m_appliedTheme)
        return;
    m_appliedTheme = spec;
    // Comes before the new stylesheet, while the window still has its old look.
    if (fade)
        SnapshotFade::cover(this, themeFade);
    AppTheme::apply(*qApp, spec);
    m_root->applyTheme(spec);
}

void App::onApplicationState(Qt::ApplicationState state) {
    m_logger.info(QStringLiteral("current app state ") + stateName(state));
    if (state != Qt::ApplicationActive)
        return;
    // Runs on every return to the active state; the action is read anew each time.
    m_scope.read(appResumeActionProvider)();
}

} // namespace zelno

#include "moc_app.cpp"
