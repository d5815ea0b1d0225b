#include "app/Application.h"
#ifdef __linux__
#include "MountNamespace.h"
#endif

#include <QApplication>
#include <gtest/gtest.h>

// The reliability tests' own entry (the shared one of tests/support is then not linked in): the mount
// namespace must be entered while the process has one thread, before Qt starts any.
int main(int argc, char* argv[]) {
#ifdef __linux__
    MountNamespace::enter();
#endif
    // Headless unless told otherwise, also when CTest lists the cases at build time.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    setUpApplication(application);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
