#include "test_exit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Headless tests run without a screen: a QCoreApplication is all their event loop needs.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    zelno::test::exitAfterTests(RUN_ALL_TESTS());
}
