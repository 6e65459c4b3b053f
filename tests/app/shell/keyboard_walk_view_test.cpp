#include "app/feature_composition.h"
#include "app/router/router_notifier.h"
#include "app/shell/adaptive_layout.h"
#include "app/shell/app.h"
#include "app/shell/root_host.h"
#include "app/shell/shell_navigation.h"
#include "core/preferences/preferences.h"
#include "core/preferences/shared_preferences.h"
#include "fakes/fake_app_exit.h"
#include "fakes/fake_auto_start.h"
#include "fakes/fake_clipboard.h"
#include "fakes/fake_file_dialogs.h"
#include "fakes/fake_system_tray.h"
#include "fakes/fake_url_launcher.h"
#include "fakes/fake_window.h"
#include "fakes/shell_fixture.h"
#include "features/common/notifier/navigation.h"
#include "test_support.h"
#include "ui/cross_fade_stack.h"
#include "ui/modal_overlay.h"
#include "ui/theme/theme_preferences.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace zelno {
namespace {

using test::runTask;
using test::waitUntil;
using namespace std::chrono_literals;

// The pages a user reaches from the rail and the settings list; the chain options are listed only once a profile
// exists, and this app has none.
const std::vector<RouteId> walkedPages{RouteId::home,       RouteId::proxies,        RouteId::settings,
                                       RouteId::general,    RouteId::routingOptions, RouteId::perAppProxy,
                                       RouteId::dnsOptions, RouteId::inboundOptions, RouteId::tlsTricks,
                                       RouteId::logs,       RouteId::about};

constexpr int mostStops = 60;

// What pressing a key on a button did.
struct Effect {
    int clicks = 0;
    bool toggled = false;
    int layers = 0;
    bool popup = false;
    QString location;
    bool operator==(const Effect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Effect& effect) {
    return out << "clicks " << effect.clicks << ", toggled " << effect.toggled << ", layers " << effect.layers
               << ", popup " << effect.popup << ", at " << effect.location.toStdString();
}

// The app as it starts, with every page and dialog of the composition, walked with the keyboard alone.
class KeyboardWalkTest : public test::ShellFixture, public testing::WithParamInterface<AppThemeMode> {
protected:
    void SetUp() override {
        test::ShellFixture::SetUp();
        // Every port a page may reach is a fake: the walk presses every button.
        open(
            {appResumeActionProvider.overrideWithValue(std::function<void()>([] {})),
             urlLauncherProvider.overrideWithValue(std::shared_ptr<UrlLauncher>(launcher)),
             windowPortProvider.overrideWithValue(std::shared_ptr<WindowPort>(std::make_shared<test::FakeWindow>())),
             systemTrayPortProvider.overrideWithValue(
                 std::shared_ptr<SystemTrayPort>(std::make_shared<test::FakeSystemTray>())),
             systemAppearancePortProvider.overrideWithValue(
                 std::shared_ptr<SystemAppearancePort>(std::make_shared<test::FakeSystemAppearance>())),
             appExitPortProvider.overrideWithValue(std::shared_ptr<AppExitPort>(std::make_shared<test::FakeAppExit>())),
             autoStartPortProvider.overrideWithValue(
                 std::shared_ptr<AutoStartPort>(std::make_shared<test::FakeAutoStart>())),
             executablePathProvider.overrideWithValue(QStringLiteral("/opt/zelno/zelnovpn")),
             clipboardPortProvider.overrideWithValue(
                 std::shared_ptr<ClipboardPort>(std::make_shared<test::FakeClipboard>())),
             fileDialogPortProvider.overrideWithValue(
                 std::shared_ptr<FileDialogPort>(std::make_shared<test::FakeFileDialogs>()))});
        runTask(container->notifier(Preferences::introCompleted).update(true));
        runTask(container->notifier(themePreferencesProvider).changeThemeMode(GetParam()));
        app = std::make_unique<App>(*container, featureComposition());
        app->resize(1280, 900);
        app->show();
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
        ASSERT_TRUE(waitUntil([&] { return app->root()->shell() != nullptr; }));
    }
    void TearDown() override {
        closeLayers();
        app.reset();
        test::ShellFixture::TearDown();
    }

    Router& router() { return *container->read(routerNotifierProvider); }
    QString location() { return router().current() ? router().current()->location : QString(); }
    // A page slides or fades in: its stops are looked at where they come to rest.
    void settle() {
        waitUntil([&] {
            const auto animations = app->findChildren<QAbstractAnimation*>();
            return std::none_of(animations.begin(), animations.end(),
                                [](const QAbstractAnimation* animation) {
                                    return animation->state() == QAbstractAnimation::Running;
                                }) &&
                   !crossFading();
        });
        waitUntil([] { return false; }, 60ms);
    }
    QList<ModalOverlay*> layers() {
        QList<ModalOverlay*> open;
        for (ModalOverlay* overlay : app->findChildren<ModalOverlay*>())
            if (overlay->isVisible())
                open << overlay;
        return open;
    }
    void closeLayers() {
        for (int round = 0; round < 3; ++round) {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            for (ModalOverlay* overlay : layers())
                overlay->dismiss();
            QApplication::processEvents();
        }
    }
    void go(RouteId page) {
        container->read(navigationProvider)->go(page);
        ASSERT_TRUE(waitUntil([&] { return router().current() && router().current()->name() == nameOf(page); }))
            << "did not reach " << nameOf(page).toStdString() << " from " << location().toStdString();
        settle();
    }
    // The widget whose paint shows the focus of `stop`: a link's anchor has no room and its text shows it.
    QWidget* painted(QWidget* stop) { return stop->size().isEmpty() ? stop->parentWidget() : stop; }
    // A card fades to its next state, the subscription card once its status came, also while its page is walked.
    bool crossFading() {
        const auto fades = app->findChildren<CrossFadeStack*>();
        return std::any_of(fades.begin(), fades.end(), [](const CrossFadeStack* fade) { return fade->isAnimating(); });
    }
    // A switch shows a press once the store has its value, which on a busy disk takes longer than a press is watched.
    void storeSettled() { runTask(container->read(sharedPreferencesProvider).requireValue()->flush()); }
    QImage shotAround(QWidget* stop) {
        QApplication::processEvents();
        QWidget* target = painted(stop);
        const QRect area = QRect(target->mapTo(app.get(), QPoint(0, 0)), target->size()).adjusted(-4, -4, 4, 4);
        return app->grab(area.intersected(app->rect())).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int differingPixels(const QImage& a, const QImage& b) {
        int count = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
    QString nameOfStop(QWidget* stop) {
        return QStringLiteral("%1 \"%2\" (%3)")
            .arg(QString::fromLatin1(stop->metaObject()->className()), stop->accessibleName(), stop->objectName());
    }
    // Presses `key` on the focused button with any popup it opens closed at once, then undoes what it opened.
    Effect press(QPointer<QAbstractButton> button, Qt::Key key, RouteId page) {
        // What an earlier press opened late is closed first, and what it stored late is stored.
        closeLayers();
        storeSettled();
        button->setFocus(Qt::TabFocusReason);
        const QString before = location();
        // A tile that carries a switch turns the switch.
        QPointer<QAbstractButton> turned = button;
        if (!button->isCheckable())
            for (QAbstractButton* part : button->findChildren<QAbstractButton*>())
                if (part->isCheckable()) {
                    turned = part;
                    break;
                }
        const bool wasChecked = turned->isChecked();
        Effect effect;
        QObject::connect(button, &QAbstractButton::clicked, app.get(), [&effect] { ++effect.clicks; });
        // A menu opened from a tool button runs until it is closed.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&effect] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                effect.popup = true;
                popup->close();
            }
        });
        closer.start();
        QTest::keyClick(button, key);
        // What a press opens may come a moment later; a press that opens nothing waits the whole time. A menu is
        // noted as soon as it is up, since on a busy machine the closer's first turn can come after the wait, and the
        // wait ends once the closer has closed it.
        waitUntil(
            [&] {
                const bool up = QApplication::activePopupWidget() != nullptr;
                effect.popup = effect.popup || up;
                return !layers().isEmpty() || location() != before || (effect.popup && !up);
            },
            80ms);
        closer.stop();
        if (button)
            QObject::disconnect(button, &QAbstractButton::clicked, app.get(), nullptr);
        storeSettled();
        effect.toggled = turned && turned->isChecked() != wasChecked;
        effect.layers = static_cast<int>(layers().size());
        effect.location = location();
        closeLayers();
        if (effect.toggled) {
            turned->click();
            closeLayers();
            storeSettled();
            // A switch bound to a setting shows the stored value once the store has it.
            waitUntil([&] { return !turned || turned->isChecked() == wasChecked; }, 1s);
            settle();
        }
        if (location() != before)
            go(page);
        // The offscreen platform activates a menu a moment after it opens: when the closer was quicker, the closed
        // menu takes the activation and nothing in the window has the keyboard. The window takes it back, as a click
        // on it would.
        if (!app->isActiveWindow()) {
            app->activateWindow();
            waitUntil([&] { return app->isActiveWindow(); }, 1s);
        }
        return effect;
    }

    // With ZELNO_SHOTS_DIR set, every focused stop of a page side by side on one picture, for looking at.
    void saveSheet(const QString& page, const QList<QImage>& shots) {
        const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
        if (folder.isEmpty() || shots.isEmpty())
            return;
        constexpr int width = 1280;
        constexpr int gap = 8;
        QList<QPoint> places;
        QPoint at(0, 0);
        int rowHeight = 0;
        for (const QImage& shot : shots) {
            if (at.x() > 0 && at.x() + shot.width() > width) {
                at = QPoint(0, at.y() + rowHeight + gap);
                rowHeight = 0;
            }
            places << at;
            at.rx() += shot.width() + gap;
            rowHeight = std::max(rowHeight, shot.height());
        }
        QImage sheet(width, at.y() + rowHeight, QImage::Format_RGB32);
        sheet.fill(Qt::magenta);
        QPainter painter(&sheet);
        for (qsizetype i = 0; i < shots.size(); ++i)
            painter.drawImage(places[i], shots[i]);
        painter.end();
        const QString theme = GetParam() == AppThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        sheet.save(QDir(folder).filePath(QStringLiteral("focus-%1-%2.png").arg(page, theme)));
    }

    std::shared_ptr<test::FakeUrlLauncher> launcher = std::make_shared<test::FakeUrlLauncher>();
    std::unique_ptr<App> app;
};

TEST_P(KeyboardWalkTest, EveryStopOfEveryPageShowsARingAndAnswersReturnAsSpace) {
    for (const RouteId page : walkedPages) {
        go(page);
        const QString at = location();
        QWidget* rail = app->root()->shell()->navigation();
        // The walk starts at the window's first stop.
        QTest::keyClick(app.get(), Qt::Key_Tab);
        QList<QWidget*> stops;
        QList<QImage> shots;
        for (int step = 0; step < mostStops; ++step) {
            waitUntil([&] { return !crossFading(); });
            QWidget* stop = QApplication::focusWidget();
            ASSERT_NE(stop, nullptr)
                << at.toStdString() << ": the keyboard's focus was lost after "
                << (stops.isEmpty() ? std::string("the first Tab") : nameOfStop(stops.back()).toStdString())
                << ", active window "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
            if (stops.contains(stop))
                break;
            stops << stop;
            // The rail is the same on every page: it is walked with the first one.
            if (page == walkedPages.front() || !rail->isAncestorOf(stop)) {
                const QImage focused = shotAround(stop);
                shots << focused;
                stop->clearFocus();
                const QImage plain = shotAround(stop);
                stop->setFocus(Qt::TabFocusReason);
                EXPECT_GE(differingPixels(focused, plain), 8)
                    << at.toStdString() << ": no ring on " << nameOfStop(stop).toStdString();
                QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(stop);
                if (button && GetParam() == AppThemeMode::dark) {
                    const QString name = nameOfStop(stop);
                    const Effect space = press(button, Qt::Key_Space, page);
                    // A button busy with what Space started, or one that gave way to what it opened (the search
                    // button to its field), is not pressed again.
                    if (button && button->isEnabled() && button->isVisible()) {
                        button->setFocus(Qt::TabFocusReason);
                        const Effect enter = press(button, Qt::Key_Return, page);
                        EXPECT_EQ(enter, space) << at.toStdString() << ": Return on " << name.toStdString();
                    }
                    // One that went away with its page ends the walk of the page.
                    if (!button)
                        break;
                    button->setFocus(Qt::TabFocusReason);
                }
            }
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : app.get(), Qt::Key_Tab);
        }
        EXPECT_EQ(location(), at);
        EXPECT_GT(stops.size(), 1) << at.toStdString();
        saveSheet(nameOf(page), shots);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, KeyboardWalkTest, testing::Values(AppThemeMode::dark, AppThemeMode::light),
                         [](const auto& info) { return info.param == AppThemeMode::dark ? "Dark" : "Light"; });

} // namespace
} // namespace zelno
