#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Every test program runs with an offscreen QApplication, so widget tests need no display.
int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
