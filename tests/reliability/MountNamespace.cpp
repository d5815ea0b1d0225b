#include "MountNamespace.h"

#include <sched.h>
#include <sys/mount.h>

namespace {
bool g_entered = false;
}

bool MountNamespace::enter() {
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // The namespace starts as a copy whose mounts may still be shared with the parent's: made private,
    // what the tests mount is never seen outside.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    g_entered = true;
    return true;
}

bool MountNamespace::entered() {
    return g_entered;
}
