// The main of the Qt Core tests: one QCoreApplication, whose event loop runs the timers under
// test, for the whole process.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
