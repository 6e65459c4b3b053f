/*
 * Tests the path of a toast from a request on the controller, through the attached ToastLayer, to
 * the labels a ToastOverlay draws. Time is virtual: a test shows a toast, advances the scheduler
 * by hand and looks at which toasts are left. The fixture attaches a layer and installs a
 * recording log printer before each test, so that both the screen content and the logged warnings
 * can be checked. Placement is tested separately as plain geometry.
 */
#include "core/logger/log_root.h"
#include "core/notification/custom_toast.h"
#include "core/notification/in_app_notification_controller.h"
#include "core/notification/toast_overlay.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zelno;
using namespace std::chrono_literals;

namespace {

class RecordingPrinter final : public LogPrinter {
public:
    void onLog(const LogRecord& record) override { records.push_back(record); }
    std::vector<LogRecord> records;
};

// GoogleTest builds a new fixture for each test, so the printer, layer and controller are not
// shared between tests.
class ToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogRoot::install(printer, LoggerLevel::All);
        controller.attachLayer(layer);
    }

    std::vector<QString> messagesOnScreen() const {
        std::vector<QString> messages;
        for (const Toast& toast : layer->toasts())
            messages.push_back(toast.message);
        return messages;
    }

    // Declared first, so the scheduler is built before the layer and the controller and destroyed
    // after them.
    VirtualScheduler time;
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
    std::shared_ptr<ToastLayer> layer = std::make_shared<ToastLayer>();
    InAppNotificationController controller;
};

struct DurationCase {
    const char* name;
    // Takes the controller as an argument because the table is built outside the fixture, where no
    // controller exists yet.
    std::function<std::optional<Toast>(InAppNotificationController&)> show;
    NotificationType type;
    Millis closesAfter;
};

class ToastDurationTest : public ToastTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(ToastDurationTest, ClosesByItselfAfterItsDuration) {
    const DurationCase& c = GetParam();
    const std::optional<Toast> toast = c.show(controller);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->type, c.type);
    EXPECT_EQ(toast->placement, InAppNotificationController::placement);

    // Stopping 1 ms short pins the exact moment: an error toast is still there at 4999 ms and gone
    // at 5000 ms.
    time.advance(c.closesAfter - 1ms);
    EXPECT_EQ(layer->toasts().size(), 1u);
    time.advance(1ms);
    EXPECT_TRUE(layer->toasts().empty());
}

// The two info cases show that 3 s is just a default, which an explicit duration replaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToastDurationTest,
    ::testing::Values(DurationCase{"error", [](auto& c) { return c.showErrorToast(QStringLiteral("failed")); },
                                   NotificationType::error, 5s},
                      DurationCase{"success", [](auto& c) { return c.showSuccessToast(QStringLiteral("saved")); },
                                   NotificationType::success, 3s},
                      DurationCase{"infoDefault", [](auto& c) { return c.showInfoToast(QStringLiteral("note")); },
                                   NotificationType::info, 3s},
                      DurationCase{"infoTenSeconds",
                                   [](auto& c) { return c.showInfoToast(QStringLiteral("note"), 10s); },
                                   NotificationType::info, 10s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToastTest, ANewToastDismissesTheOneOnScreenAtOnce) {
    controller.showErrorToast(QStringLiteral("first"));
    time.advance(1s);
    controller.showErrorToast(QStringLiteral("second"));
    EXPECT_EQ(messagesOnScreen(), std::vector<QString>{QStringLiteral("second")});

    // The first toast's timer is gone with it: the second stays its own full 5 s.
    time.advance(4999ms);
    // Now 5999 ms have passed since the first toast, whose own time would have run out at 5000 ms.
    // The second started at 1000 ms, so it closes at 6000 ms.
    EXPECT_EQ(messagesOnScreen(), std::vector<QString>{QStringLiteral("second")});
    time.advance(1ms);
    EXPECT_TRUE(layer->toasts().empty());
}

TEST_F(ToastTest, WithoutALayerLogsTheWarningAndShowsNothing) {
    // A separate controller is needed because SetUp() has already attached a layer to the
    // fixture's one.
    InAppNotificationController early;
    EXPECT_FALSE(early.showErrorToast(QStringLiteral("core failed")));

    ASSERT_EQ(printer->records.size(), 1u);
    const LogRecord& record = printer->records.front();
    EXPECT_EQ(record.level, LoggerLevel::Warning);
    EXPECT_EQ(record.loggerName, QStringLiteral("InAppNotificationController"));
    EXPECT_EQ(record.message, QStringLiteral("failed to show notification, overlay may not be ready"));
    EXPECT_TRUE(record.error.has_value());
}

TEST_F(ToastTest, ADetachedLayerNoLongerReceivesToasts) {
    // The fixture still holds the layer through its shared pointer, so its toasts can be examined
    // after detaching.
    controller.detachLayer(layer.get());
    EXPECT_FALSE(controller.showSuccessToast(QStringLiteral("saved")));
    EXPECT_TRUE(layer->toasts().empty());
}

TEST_F(ToastTest, ACustomToastSitsBottomLeftBesideTheControllersToast) {
    controller.showInfoToast(QStringLiteral("info"));
    // Shown directly on the layer, this toast does not dismiss the controller's one, unlike a
    // second toast from the controller. The info toast closes at 3 s and leaves the custom one,
    // which has 5 s.
    const CustomToast custom{QStringLiteral("profile failed"), AlertType::error, {}, 5s};
    const std::optional<Toast> shown = custom.show(layer.get());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->type, NotificationType::error);
    EXPECT_TRUE(shown->placement.alignment & Qt::AlignLeft);
    EXPECT_EQ(messagesOnScreen(), (std::vector<QString>{QStringLiteral("info"), QStringLiteral("profile failed")}));

    time.advance(3s);
    EXPECT_EQ(messagesOnScreen(), std::vector<QString>{QStringLiteral("profile failed")});
    // Without a layer, show() returns an empty optional.
    EXPECT_FALSE(custom.show(nullptr));
}

struct PlacementCase {
    const char* name;
    ToastPlacement placement;
    QSize size;
    QRect expected;
};

class ToastPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ToastPlacementTest, PutsTheToastInsideTheMargins) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(c.placement.geometryFor(c.size, QRect(0, 0, 868, 668)), c.expected);
}

// The area is 868 by 668. A 200 wide toast is centred at (868 - 200) / 2 = 334, and its top is 668
// - 80 - 40 = 548. A 2000 wide one is cut to 868 - 2 * 16 = 836 and starts at the 16 pixel margin,
// where the bottom left toast starts too.
INSTANTIATE_TEST_SUITE_P(
    Placements, ToastPlacementTest,
    ::testing::Values(PlacementCase{"bottomCentre", InAppNotificationController::placement, QSize(200, 40),
                                    QRect(334, 548, 200, 40)},
                      PlacementCase{"tooWideIsNarrowedToTheMargins", InAppNotificationController::placement,
                                    QSize(2000, 40), QRect(16, 548, 836, 40)},
                      PlacementCase{"bottomLeft", CustomToast::placement, QSize(200, 40), QRect(16, 548, 200, 40)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToastTest, TheOverlayDrawsTheLayersToastsAsPlainText) {
    QWidget window;
    window.resize(868, 668);
    // The window is the Qt parent and deletes the overlay when it goes out of scope, so there is
    // no delete here.
    auto* overlay = new ToastOverlay(&window);
    window.show();
    EXPECT_EQ(ToastOverlay::of(&window), overlay);
    // From here on the controller's toasts go to the overlay's layer instead of the one attached
    // in SetUp().
    controller.attachLayer(overlay->layer());

    controller.showErrorToast(QStringLiteral("<b>not bold</b>"));
    auto labels = overlay->findChildren<QLabel*>(QStringLiteral("toast"));
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->textFormat(), Qt::PlainText);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("<b>not bold</b>"));
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge: 588,
    // which is 80 pixels above the bottom of the window.
    EXPECT_EQ(labels.front()->geometry().bottom() + 1, 668 - 80);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    time.advance(5s);
    // No event loop runs in this test, so widgets waiting for deferred deletion have to be flushed
    // by hand before the labels are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay->findChildren<QLabel*>(QStringLiteral("toast")).empty());
}

TEST_F(ToastTest, AToastStaysOnOneLineWhileTheWindowHasRoomAndWrapsWhenNot) {
    QWidget window;
    window.resize(400, 800);
    auto* overlay = new ToastOverlay(&window);
    window.show();
    controller.attachLayer(overlay->layer());
    // Looks the label up again on each call, because a new toast may be drawn by another label.
    // front() requires that at least one label exists.
    const auto shownLabel = [overlay] { return overlay->findChildren<QLabel*>(QStringLiteral("toast")).front(); };

    controller.showSuccessToast(QStringLiteral("Profile saved successfully"));
    const QLabel* label = shownLabel();
    const int oneLine = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_GE(label->contentsRect().width(), oneLine);
    // Less than two line spacings of height means that the text takes a single line.
    EXPECT_LT(label->contentsRect().height(), 2 * label->fontMetrics().lineSpacing());

    controller.showSuccessToast(QString(QStringLiteral("Profile saved successfully ")).repeated(4));
    // Removes a label of the dismissed first toast that still awaits deletion; otherwise the
    // lookup could return the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    label = shownLabel();
    EXPECT_LE(label->width(), 400);
    EXPECT_GT(label->contentsRect().height(), 2 * label->fontMetrics().lineSpacing() - 1) << "wrapped";
}

} // namespace
