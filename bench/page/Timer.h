#pragma once

#include <chrono>

// Times the part of an iteration that a benchmark measures by hand.
class Timer {
public:
    void start() { m_start = std::chrono::steady_clock::now(); }
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};
