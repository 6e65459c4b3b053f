#include "test_exit.h"

#include <QApplication>
#include <gtest/gtest.h>

// View tests draw widgets: they need a QApplication, on the offscreen platform unless one is chosen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    zelno::test::exitAfterTests(RUN_ALL_TESTS());
}
