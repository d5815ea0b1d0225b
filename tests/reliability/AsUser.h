#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// Acting as root or as another user, in a child process, for the cases that depend on who saves.
enum class As { Root, Nobody };

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// The unprivileged account `nobody`.
Account nobody();
const char* nameOf(As as);

// Runs `work` in a child process as `as`, with an alarm, so that a call that blocks ends the child rather
// than the test; what `work` returned, or how the child ended.
std::string runAs(As as, const std::function<std::string()>& work);

// "done", or the text of the Failure that `action` threw.
std::string outcomeOf(const std::function<void()>& action);
