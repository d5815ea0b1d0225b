#include "app/PlatformChoice.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct SessionCase {
    const char* session;
    const char* requested; // QT_QPA_PLATFORM
    const char* x11Display;
    const char* waylandDisplay;
    const char* chosen; // empty: Qt chooses
};

TEST(PlatformChoice, XwaylandWhereTheSessionOffersItAndTheUserHasNotChosen) {
    const SessionCase cases[] = {
        {"Wayland with Xwayland", "", ":0", "wayland-0", "xcb"},
        {"Wayland with Xwayland, an absolute socket", "", ":1", "/run/user/1000/wayland-1", "xcb"},
        {"Wayland without Xwayland: natively", "", "", "wayland-0", ""},
        {"X11", "", ":0", "", ""},
        {"no display at all", "", "", "", ""},
        {"the user's choice, native", "wayland", ":0", "wayland-0", ""},
        {"the user's choice, a list", "wayland;xcb", ":0", "wayland-0", ""},
        {"the user's choice, offscreen", "offscreen", ":0", "wayland-0", ""},
        {"the user's choice of xcb", "xcb", ":0", "wayland-0", ""},
    };
    for (const SessionCase& c : cases)
        EXPECT_EQ(platformForSession(c.requested, c.x11Display, c.waylandDisplay), QByteArray(c.chosen))
            << c.session;
}

// The environment of the test process, changed for one test and put back after it.
class Environment : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : names)
            saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    void TearDown() override {
        for (const Saved& variable : saved) {
            if (variable.set)
                qputenv(variable.name, variable.value);
            else
                qunsetenv(variable.name);
        }
    }

private:
    static constexpr const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved;
};

TEST_F(Environment, TheChoiceIsNamedWhereQtReadsIt) {
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":0");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(choosePlatform(), QByteArray("xcb"));
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
}

TEST_F(Environment, TheUsersChoiceStaysAsItIs) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    qputenv("DISPLAY", ":0");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(choosePlatform(), QByteArray());
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
}

TEST_F(Environment, WithoutXwaylandNothingIsNamed) {
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_EQ(choosePlatform(), QByteArray());
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

} // namespace
