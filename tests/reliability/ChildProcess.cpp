#include "ChildProcess.h"

#include <exception>
#include <sys/wait.h>
#include <unistd.h>

Child startInChild(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {};
    }
    if (pid == 0) {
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
    return {pid, pipeEnds[0]};
}

std::string waitFor(const Child& child) {
    if (child.pid < 0)
        return "fork failed";
    std::string result;
    char buffer[512];
    ssize_t n;
    while ((n = read(child.result, buffer, sizeof buffer)) > 0)
        result.append(buffer, std::size_t(n));
    close(child.result);
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (WIFSIGNALED(status))
        return "child killed by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child exited with status " + std::to_string(WEXITSTATUS(status));
    return result;
}

std::string runInChild(const std::function<std::string()>& work) {
    return waitFor(startInChild(work));
}
