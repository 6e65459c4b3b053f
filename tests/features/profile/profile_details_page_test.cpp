#include "connection_fixture.h"
#include "core/utils/byte_formatter.h"
#include "features/profile/notifier/profile_details_notifier.h"
#include "features/profile/view/auto_update_controls.h"
#include "features/profile/view/json_editor.h"
#include "features/profile/view/profile_details_page.h"
#include "features/profile/view/subscription_figure.h"
#include "held_pool_threads.h"
#include "test_http_server.h"
#include "ui/page_body_states.h"
#include "ui/theme/app_theme.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextCursor>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

const QString kPageLinks = QStringLiteral("vless://id@one.example:443#One\nvless://id@two.example:443#Two");
const JsonPath kFirstPort = {"config", "outbounds", std::size_t(0), "server_port"};

// The details page over the real store and the core server, as the router shows it.
class ProfileDetailsPageTest : public ConnectionFixture {
protected:
    void TearDown() override {
        page.reset();
        ConnectionFixture::TearDown();
    }

    // Opens the page of a stored profile and waits until its content editor is there.
    void openPage(const QString& id) {
        page = std::make_unique<ProfileDetailsPage>(*container, id, [this] { ++backs; });
        page->resize(1000, 800);
        page->show();
        ASSERT_TRUE(waitUntil([this] { return page->jsonEditor() || page->contentField(); }, 30s));
    }

    QString storedContent(const QString& id) const {
        QFile file(configPath(id));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }

    // Adds a subscription at `server` that asks to be updated every 12 hours and returns it as stored. `withUsage`
    // adds its traffic and expiry figures.
    ProfileEntity addRemoteProfile(TestHttpServer& server, bool withUsage = false) {
        QList<std::pair<QByteArray, QByteArray>> headers = {{"profile-update-interval", "12"}};
        if (withUsage)
            headers.append(std::pair<QByteArray, QByteArray>(
                "subscription-userinfo", "upload=1024; download=2048; total=1073741824; expire=1893456000"));
        server.answer({{.headers = headers, .body = kPageLinks.toUtf8()}});
        const auto added = runTask(repository->upsertRemote(server.url(QStringLiteral("/sub"))), Millis(30000));
        EXPECT_TRUE(added.has_value()) << (added ? std::string() : textOf(added.error()).toStdString());
        const auto active = runTask(firstOf(repository->watchActive()));
        EXPECT_TRUE(active.has_value());
        return *active;
    }

    void failNextParse() {
        script("Parse", [](qstandin::Outcome& outcome) {
            outcome.mutable_parse()->set_responsecode(qcommon::FAILED);
            outcome.mutable_parse()->set_message("bad outbound");
        });
    }

    std::unique_ptr<ProfileDetailsPage> page;
    int backs = 0;
};

TEST_F(ProfileDetailsPageTest, AnEditEnablesSaveWhichSavesTheLastEditShowsItsToastAndLeaves) {
    const ProfileEntity profile = addProfile(kPageLinks);
    openPage(profile.id());
    ASSERT_NE(page->jsonEditor(), nullptr) << "the generated content is JSON";
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_FALSE(page->autoUpdate()->isVisibleTo(page.get())) << "a local profile has no link";

    QTest::keyClicks(page->nameField(), "Renamed");
    ASSERT_TRUE(page->saveButton()->isEnabled());
    // Saved before the editor's pause has passed: the save still carries it.
    page->jsonEditor()->model().commitValue(kFirstPort, "8443");
    page->saveButton()->click();

    ASSERT_TRUE(waitUntil([this] { return backs == 1; }, 30s));
    EXPECT_EQ(toastTexts().last(), "Profile saved successfully");
    EXPECT_TRUE(shownDialogs().isEmpty());
    EXPECT_TRUE(storedContent(profile.id()).contains("8443"));
    const auto stored = runTask(repository->getById(profile.id()));
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->name(), profile.name() + "Renamed");
}

TEST_F(ProfileDetailsPageTest, AFailingSaveShowsTheAlertAndKeepsTheEditOnThePage) {
    const ProfileEntity profile = addProfile(kPageLinks);
    openPage(profile.id());
    page->jsonEditor()->model().commitValue(kFirstPort, "8443");
    ASSERT_TRUE(waitUntil([this] { return page->saveButton()->isEnabled(); }));
    failNextParse();

    page->saveButton()->click();
    EXPECT_FALSE(page->saveButton()->isEnabled()) << "disabled while the save runs";

    ASSERT_TRUE(waitUntil([this] { return !shownDialogs().isEmpty() && page->saveButton()->isEnabled(); }, 30s));
    EXPECT_TRUE(shownDialogs()[0].startsWith("alert: Failed to update \"" + profile.name() + "\" | "));
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(toastTexts().contains("Profile saved successfully"));
    EXPECT_EQ(page->jsonEditor()->model().data()["outbounds"][0]["server_port"], 8443);
    EXPECT_TRUE(
        container->read(profileDetailsNotifierProvider(profile.id())).requireValue().configContent.contains("8443"));
}

// The edit's text is written on a pool thread: with every pool thread held, the page goes on answering, and a save
// waits busy until the text is there and then stores it.
TEST_F(ProfileDetailsPageTest, AnEditsTextIsWrittenOffThePageAndASaveWaitsForIt) {
    const ProfileEntity profile = addProfile(kPageLinks);
    openPage(profile.id());
    const auto content = [this, &profile] {
        return container->read(profileDetailsNotifierProvider(profile.id())).requireValue().configContent;
    };
    const QString original = content();
    {
        const HeldPoolThreads held;
        page->jsonEditor()->model().commitValue(kFirstPort, "8443");
        ASSERT_TRUE(waitUntil([this] { return page->saveButton()->isEnabled(); }, 30s)) << "the report came";
        page->jsonEditor()->searchField()->setText(QStringLiteral("server_port"));
        ASSERT_TRUE(waitUntil([this] { return page->jsonEditor()->resultCount()->text() == "2 results"; }, 30s));
        EXPECT_EQ(content(), original) << "the text is not written yet";

        page->saveButton()->click();
        EXPECT_FALSE(page->saveButton()->isEnabled()) << "busy while the text is written";
        EXPECT_EQ(backs, 0);
    }

    ASSERT_TRUE(waitUntil([this] { return backs == 1; }, 30s));
    EXPECT_EQ(toastTexts().last(), "Profile saved successfully");
    EXPECT_TRUE(content().contains("8443"));
    EXPECT_TRUE(storedContent(profile.id()).contains("8443"));
}

// A text that does not read is neither saved nor reported as saved: the save says where the text stops reading,
// keeps it and puts the cursor there.
TEST_F(ProfileDetailsPageTest, ATextThatDoesNotReadIsRefusedSayingWhereAndKept) {
    const ProfileEntity profile = addProfile(kPageLinks);
    openPage(profile.id());
    const QString stored = storedContent(profile.id());
    QTest::keyClicks(page->nameField(), "Renamed");
    ASSERT_TRUE(page->saveButton()->isEnabled());
    page->jsonEditor()->model().setEditor(JsonEditorModel::Editor::text);
    const QString broken = QStringLiteral("{\n  \"outbounds\": [\n    {\"type\": \"vless\",}\n  ]\n}");
    page->jsonEditor()->textView()->setPlainText(broken);

    page->saveButton()->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Not saved: the text is not valid JSON at line 3, column 22")});
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->jsonEditor()->textView()->toPlainText(), broken);
    const QTextCursor cursor = page->jsonEditor()->textView()->textCursor();
    EXPECT_EQ(cursor.blockNumber(), 2);
    EXPECT_EQ(cursor.positionInBlock(), 21);
    EXPECT_TRUE(shownDialogs().isEmpty());
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(storedContent(profile.id()), stored);
}

// A broken text as the only edit still offers Save, so the user learns why nothing is saved instead of facing a
// button that does nothing.
TEST_F(ProfileDetailsPageTest, ABrokenTextAsTheOnlyEditOffersSaveWhichSaysWhyItDoesNotSave) {
    const ProfileEntity profile = addProfile(kPageLinks);
    openPage(profile.id());
    const QString stored = storedContent(profile.id());
    ASSERT_FALSE(page->saveButton()->isEnabled());
    page->jsonEditor()->model().setEditor(JsonEditorModel::Editor::text);
    const QString broken = QStringLiteral("{\n  \"outbounds\": [\n    {\"type\": \"vless\",}\n  ]\n}");
    page->jsonEditor()->textView()->setPlainText(broken);
    EXPECT_TRUE(page->saveButton()->isEnabled()) << "at once, before the text is read";
    ASSERT_TRUE(waitUntil([this] { return page->jsonEditor()->model().hasParseError(); }, 30s));
    ASSERT_TRUE(page->saveButton()->isEnabled()) << "after the read found it broken";

    page->saveButton()->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Not saved: the text is not valid JSON at line 3, column 22")});
    EXPECT_EQ(page->jsonEditor()->textView()->toPlainText(), broken);
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(storedContent(profile.id()), stored);
}

TEST_F(ProfileDetailsPageTest, AnEmptyNameBlocksTheSaveAndBlanksPass) {
    const ProfileEntity profile = addProfile(kPageLinks);
    openPage(profile.id());
    page->nameField()->selectAll();
    QTest::keyClick(page->nameField(), Qt::Key_Delete);
    ASSERT_TRUE(page->saveButton()->isEnabled());

    page->saveButton()->click();
    EXPECT_EQ(page->nameError(), "Name is required");
    EXPECT_TRUE(container->read(profileDetailsNotifierProvider(profile.id())).requireValue().loadingState.isData());

    QTest::keyClicks(page->nameField(), "  ");
    page->saveButton()->click();
    EXPECT_EQ(page->nameError(), "");
    ASSERT_TRUE(waitUntil([this] { return backs == 1; }, 30s));
}

TEST_F(ProfileDetailsPageTest, ContentThatIsNoJsonOpensInAPlainTextField) {
    const ProfileEntity profile = addProfile(kPageLinks);
    QFile file(configPath(profile.id()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kPageLinks.toUtf8());
    file.close();
    failNextParse();

    openPage(profile.id());

    ASSERT_NE(page->contentField(), nullptr);
    EXPECT_EQ(page->jsonEditor(), nullptr);
    EXPECT_EQ(page->contentField()->toPlainText(), kPageLinks);
    EXPECT_FALSE(page->saveButton()->isEnabled());
    page->contentField()->moveCursor(QTextCursor::End);
    QTest::keyClick(page->contentField(), Qt::Key_Return);
    QTest::keyClicks(page->contentField(), "vless://id@three.example:443#Three");
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(container->read(profileDetailsNotifierProvider(profile.id())).requireValue().configContent,
              kPageLinks + "\nvless://id@three.example:443#Three");
}

// The subscription says nothing of its traffic.
TEST_F(ProfileDetailsPageTest, ARemoteProfileShowsItsLinkAndAutoUpdateControlsAndNoTrafficLines) {
    TestHttpServer server;
    const ProfileEntity profile = addRemoteProfile(server);
    openPage(profile.id());

    AutoUpdateControls* controls = page->autoUpdate();
    EXPECT_TRUE(controls->isVisibleTo(page.get()));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("profileUrl"))->text(), server.url(QStringLiteral("/sub")));
    EXPECT_FALSE(controls->disableSwitch()->isChecked());
    EXPECT_TRUE(controls->intervalSection()->isVisibleTo(page.get()));
    EXPECT_EQ(controls->slider()->value(), 12) << "the profile's own interval while the override names none";
    EXPECT_EQ(controls->intervalText()->text(), "Auto");
    EXPECT_EQ(controls->slider()->toolTip(), "0");
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("subscriptionTraffic"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("subscriptionExpiry"))->isVisibleTo(page.get()));
    EXPECT_FALSE(page->saveButton()->isEnabled());

    controls->disableSwitch()->click();
    ASSERT_TRUE(waitUntil([controls] { return !controls->intervalSection()->isVisible(); }));
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_TRUE(container->read(profileDetailsNotifierProvider(profile.id()))
                    .requireValue()
                    .profile.userOverride()
                    ->isAutoUpdateDisable);

    controls->disableSwitch()->click();
    ASSERT_TRUE(waitUntil([controls] { return controls->intervalSection()->isVisible(); }));
    controls->slider()->setValue(30);
    EXPECT_EQ(controls->intervalText()->text(), "1 day 6 hours");
    EXPECT_EQ(container->read(profileDetailsNotifierProvider(profile.id()))
                  .requireValue()
                  .profile.userOverride()
                  ->updateInterval,
              30);
}

TEST_F(ProfileDetailsPageTest, AnUnknownProfileShowsItsErrorAndNoSave) {
    page =
        std::make_unique<ProfileDetailsPage>(*container, "0b0c8e53-5b7c-4a8e-9d0e-3f1a2b4c5d6e", [this] { ++backs; });
    page->show();
    ASSERT_TRUE(waitUntil([this] { return page->states()->errorView()->isVisibleTo(page.get()); }));
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("profileDetailsErrorIcon"))->isVisibleTo(page.get()));
    EXPECT_EQ(page->states()->errorHeadline()->text(), QStringLiteral("Profile not found"));
    EXPECT_EQ(page->states()->errorDetails()->text(), QStringLiteral("ProfileFailure.notFound()"));
    EXPECT_FALSE(page->saveButton()->isEnabled());
}

TEST_F(ProfileDetailsPageTest, ASubscriptionsFiguresAreIconsNamedForScreenReadersBesideTheirValues) {
    TestHttpServer server;
    openPage(addRemoteProfile(server, true).id());
    const auto figure = [this](const char* name) {
        return page->findChild<SubscriptionFigure*>(QString::fromLatin1(name));
    };
    const std::tuple<const char*, QString, qint64> figures[] = {
        {"subscriptionUpload", QStringLiteral("Upload"), 1024},
        {"subscriptionDownload", QStringLiteral("Download"), 2048},
        {"subscriptionTotal", QStringLiteral("Total traffic"), 1073741824},
    };
    for (const auto& [name, meaning, bytes] : figures) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(figure(name)->isVisibleTo(page.get()));
        EXPECT_EQ(figure(name)->value(), ByteFormatter::size(bytes));
        EXPECT_EQ(figure(name)->toolTip(), meaning);
        EXPECT_EQ(figure(name)->accessibleName(), meaning + u' ' + ByteFormatter::size(bytes));
    }
    EXPECT_EQ(figure("subscriptionExpiry")->toolTip(), QStringLiteral("Expire date"));
    EXPECT_FALSE(figure("subscriptionExpiry")->value().contains(QStringLiteral("Expire")));
}

// Pictures of a subscription's page in both themes, wide and narrow, for a look by eye: set ZELNO_SHOTS_DIR to a
// folder. The first outbound's "type" is none of its choices, so its drop-down shows the hint.
TEST_F(ProfileDetailsPageTest, Screenshots) {
    const QString folder = qEnvironmentVariable("ZELNO_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZELNO_SHOTS_DIR not set";
    AppTheme::registerFontFamilies();
    TestHttpServer server;
    openPage(addRemoteProfile(server, true).id());
    page->jsonEditor()->model().setValue({"config", "outbounds", std::size_t(0), "type"}, "unknown");
    const auto shoot = [&](const QString& name) {
        QTest::qWait(600);
        page->grab().save(QDir(folder).filePath(QStringLiteral("details-%1.png").arg(name)));
    };
    const AppTheme themes(AppThemeMode::system, QStringLiteral("Emoji"));
    for (const auto& [theme, spec] : {std::pair{"dark", themes.darkTheme()}, std::pair{"light", themes.lightTheme()}}) {
        AppTheme::apply(*qApp, spec);
        for (const int width : {1280, 400}) {
            page->resize(width, 900);
            shoot(QStringLiteral("remote-%1-%2").arg(QLatin1String(theme)).arg(width));
            page->jsonEditor()->model().expandAll();
            shoot(QStringLiteral("expanded-%1-%2").arg(QLatin1String(theme)).arg(width));
            page->jsonEditor()->model().search(QStringLiteral("server"));
            shoot(QStringLiteral("search-%1-%2").arg(QLatin1String(theme)).arg(width));
            page->jsonEditor()->model().search(QString());
        }
        JsonEditor* editor = page->jsonEditor();
        const std::optional<int> outbound = editor->model().rowOf({"config", "outbounds", std::size_t(0)});
        ASSERT_TRUE(outbound);
        editor->openRowMenu(*outbound, editor->mapToGlobal(QPoint(40, 80)));
        auto* menu = editor->findChild<QMenu*>(QStringLiteral("jsonRowMenu"));
        ASSERT_NE(menu, nullptr);
        QTest::qWait(300);
        menu->grab().save(QDir(folder).filePath(QStringLiteral("details-row-menu-%1.png").arg(QLatin1String(theme))));
        delete menu;
    }
    page = std::make_unique<ProfileDetailsPage>(*container, "0b0c8e53-5b7c-4a8e-9d0e-3f1a2b4c5d6e", [] {});
    page->show();
    ASSERT_TRUE(waitUntil([this] { return page->states()->errorView()->isVisibleTo(page.get()); }));
    for (const auto& [theme, spec] : {std::pair{"dark", themes.darkTheme()}, std::pair{"light", themes.lightTheme()}}) {
        AppTheme::apply(*qApp, spec);
        for (const int width : {1280, 400}) {
            page->resize(width, 900);
            shoot(QStringLiteral("error-%1-%2").arg(QLatin1String(theme)).arg(width));
        }
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
}

} // namespace
} // namespace zelno::test
