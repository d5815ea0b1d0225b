#pragma once

#include <stdexcept>
#include <string>

// A fault the user is told about. Its text is French, in UTF-8, and is shown as it stands in the failure
// box. It is thrown where the fault is found and caught only by the event binding that ran the handler.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& text)
        : std::runtime_error(text) {}
};
