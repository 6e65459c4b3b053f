#include "connection_fixture.h"
#include "features/profile/notifier/profile_details_notifier.h"
#include "features/profile/view/auto_update_controls.h"
#include "features/profile/view/json_editor.h"
#include "features/profile/view/profile_details_page.h"
#include "ui/page_body_states.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace zelno::test {
namespace {

using namespace std::chrono_literals;

const QString kPageLinks = QStringLiteral("vless://id@one.example:443#One\nvless://id@two.example:443#Two");
const JsonPath kFirstPort = {"config", "outbounds", std::size_t(0), "server_port"};

// The details page over the real store and the stand-in core, as the router shows it.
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

TEST_F(ProfileDetailsPageTest, AnUnknownProfileShowsItsErrorAndNoSave) {
    page =
        std::make_unique<ProfileDetailsPage>(*container, "0b0c8e53-5b7c-4a8e-9d0e-3f1a2b4c5d6e", [this] { ++backs; });
    page->show();
    ASSERT_TRUE(waitUntil([this] { return page->states()->message()->isVisibleTo(page.get()); }));
    EXPECT_FALSE(page->states()->message()->text().isEmpty());
    EXPECT_FALSE(page->saveButton()->isEnabled());
}

} // namespace
} // namespace zelno::test
