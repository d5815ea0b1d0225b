#include "app/Application.h"
#include "app/WholeScaleFactors.h"

#include <QApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <string_view>

// GoogleTest with the application object the program sets up, scaled as the program scales, on whatever
// platform the test runs. CTest lists the cases when a test binary is built, where there may be no display:
// a listing is headless.
int main(int argc, char* argv[]) {
    if (std::any_of(argv + 1, argv + argc, [](std::string_view a) { return a == "--gtest_list_tests"; }))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const WholeScaleFactors scaleFactors;
    QApplication application(argc, argv);
    scaleFactors.restoreEnvironment();
    setUpApplication(application);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
