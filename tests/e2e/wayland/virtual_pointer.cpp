// A pointer for a compositor that has no input devices (sway on its headless backend): it gives the seat a
// pointer through the compositor's virtual-pointer interface and moves and presses it on command.
//
//     virtual_pointer WIDTH HEIGHT
//
// reads lines from its standard input, in the coordinates of a WIDTH x HEIGHT layout:
//     move X Y        the pointer to pixel (X, Y)
//     press N         button N down (1 left, 2 middle, 3 right, as X numbers them)
//     release N       button N up
// and answers each with "done" once the compositor has taken it in. Exits with 0 at the end of its input,
// with 1 when the compositor or the interface is missing or a line is not understood.

#include "virtual-pointer-client-protocol.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <linux/input-event-codes.h>
#include <sstream>
#include <string>
#include <wayland-client.h>

namespace {

struct Globals {
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        static_cast<Globals*>(data)->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void withdrawn(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {announced, withdrawn};

uint32_t now() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The evdev code of a button numbered as X numbers them, or 0.
uint32_t buttonCode(int number) {
    switch (number) {
    case 1:
        return BTN_LEFT;
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return 0;
    }
}

// A quarter pixel into the pixel: the compositor's scaling of the absolute position back to the layout
// then cannot fall short of it, and a client that rounds the position does not reach the next one.
constexpr uint32_t subpixels = 4;

// Sends the request of one command line; false when the line is not a command.
bool perform(zwlr_virtual_pointer_v1* pointer, const std::string& line, uint32_t width, uint32_t height) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "move") {
        uint32_t x = 0, y = 0;
        if (!(words >> x >> y) || x >= width || y >= height)
            return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x * subpixels + 1, y * subpixels + 1,
                                                width * subpixels, height * subpixels);
        return true;
    }
    if (command == "press" || command == "release") {
        int number = 0;
        const uint32_t code = (words >> number) ? buttonCode(number) : 0;
        if (code == 0)
            return false;
        zwlr_virtual_pointer_v1_button(pointer, now(), code,
                                       command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                          : WL_POINTER_BUTTON_STATE_RELEASED);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    uint32_t width = 0, height = 0;
    if (argc != 3 || std::sscanf(argv[1], "%u", &width) != 1 || std::sscanf(argv[2], "%u", &height) != 1 ||
        width == 0 || height == 0) {
        std::cerr << "usage: virtual_pointer WIDTH HEIGHT\n";
        return 1;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::cerr << "virtual_pointer: no Wayland compositor\n";
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::cerr << "virtual_pointer: the compositor offers no virtual pointer\n";
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::cout << "done" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!perform(pointer, line, width, height)) {
            std::cerr << "virtual_pointer: not understood: " << line << "\n";
            return 1;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::cout << "done" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_disconnect(display);
    return 0;
}
