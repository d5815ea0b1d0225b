#include "ChildProcess.h"

#include <exception>
#include <sys/wait.h>
#include <unistd.h>

std::string runInChild(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result;
        try {
            result = work();
        } catch (const std::exception& e) {
            result = std::string("exception in the child: ") + e.what();
        }
        const char* at = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t n = write(pipeEnds[1], at, left);
            if (n <= 0)
                _exit(2);
            at += n;
            left -= std::size_t(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "child killed by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child exited with status " + std::to_string(WEXITSTATUS(status));
    return result;
}
