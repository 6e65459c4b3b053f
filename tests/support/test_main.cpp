#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// One QApplication for every test binary: widget tests need it and headless code runs the same under it.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Tests that ran the in-process core leave gRPC threads winding down their calls. Leaving here, without tearing
    // the application and static state down under those threads, keeps a finished run from aborting on its way out.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
