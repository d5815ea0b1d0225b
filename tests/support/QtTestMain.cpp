#include "app/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

// GoogleTest with the application object the program sets up, on whatever platform the test runs.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    setUpApplication(application);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
