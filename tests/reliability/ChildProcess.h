#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// A child process running a piece of work, which tells its result through a pipe.
struct Child {
    pid_t pid = -1;
    int result = -1; // the pipe's reading end
};

// Starts `work` in a forked child. The child leaves by _exit, running no exit handlers of the parent's
// objects.
Child startInChild(const std::function<std::string()>& work);

// Waits for the child to end and returns what its work returned, or a text saying how the child ended
// when it did not return normally.
std::string waitFor(const Child& child);

// Runs `work` in a forked child and returns what it returned, or how the child ended. For faults that
// must not touch the test process itself, such as a file size limit.
std::string runInChild(const std::function<std::string()>& work);
