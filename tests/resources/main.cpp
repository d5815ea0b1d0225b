#include <QGuiApplication>
#include <gtest/gtest.h>

// Qt's image readers (the icon reader is a plug-in) want an application object.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
