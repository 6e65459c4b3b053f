#include "test_exit.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// A binary's view tests share one QApplication: what a test set on it (the app's theme, a direction, a font) and the
// widgets it left to be deleted later are gone before the next test starts, whatever order they run in.
class ApplicationReset final : public ::testing::EmptyTestEventListener {
public:
    ApplicationReset()
        : style_(QApplication::style()->name())
        , palette_(QApplication::palette())
        , font_(QApplication::font()) {}

    void OnTestEnd(const ::testing::TestInfo&) override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qApp->setStyleSheet(QString());
        if (QApplication::style()->name() != style_)
            QApplication::setStyle(style_);
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

private:
    QString style_;
    QPalette palette_;
    QFont font_;
};

} // namespace

// View tests draw widgets: they need a QApplication, on the offscreen platform unless one is chosen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationReset);
    zelno::test::exitAfterTests(RUN_ALL_TESTS());
}
