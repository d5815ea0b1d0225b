#pragma once

#include <functional>
#include <string>

// Runs `work` in a forked child and returns what it returned, or a text saying how the child ended when
// it did not return normally. For faults that must not touch the test process itself, such as a file
// size limit. The child leaves by _exit, running no exit handlers of the parent's objects.
std::string runInChild(const std::function<std::string()>& work);
