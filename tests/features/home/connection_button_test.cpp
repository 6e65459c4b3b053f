#include "features/home/view/connection_button.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zelno {
namespace {

class ConnectionButtonTest : public testing::Test {
protected:
    void SetUp() override {
        button.resize(button.sizeHint());
        button.show();
    }

    void tapCircle() {
        QAbstractButton* circle = button.circle();
        QTest::mouseClick(circle, Qt::LeftButton, {}, circle->rect().center());
    }

    ConnectionButton button;
    QSignalSpy taps{&button, &ConnectionButton::tapped};
};

TEST_F(ConnectionButtonTest, TheCircleIsAnnouncedWithTheLabelAndTapsTheStatesAction) {
    button.setState({VpnState::connected, QStringLiteral("Connected"), true, ConnectButtonTap::disconnect});
    EXPECT_EQ(button.circle()->accessibleName(), "Connected");
    EXPECT_TRUE(button.circle()->isEnabled());

    tapCircle();

    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).value<ConnectButtonTap>(), ConnectButtonTap::disconnect);
}

TEST_F(ConnectionButtonTest, ADisabledButtonIgnoresTaps) {
    button.setState({VpnState::connecting, QStringLiteral("Disconnecting..."), false, ConnectButtonTap::none});
    EXPECT_FALSE(button.circle()->isEnabled());

    tapCircle();

    EXPECT_EQ(taps.count(), 0);
}

TEST_F(ConnectionButtonTest, ATapOutsideTheCircleDoesNothing) {
    button.setState({VpnState::disconnected, QStringLiteral("Tap to connect"), true, ConnectButtonTap::connect});
    QTest::mouseClick(button.circle(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(taps.count(), 0);

    tapCircle();
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.at(0).at(0).value<ConnectButtonTap>(), ConnectButtonTap::connect);
}

} // namespace
} // namespace zelno
