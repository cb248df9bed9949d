// Runs a body in a forked child, for what must not touch the test process itself: lowered limits,
// ignored signals, a dropped user. The body answers the child's exit code; the parent gets it back,
// or -1 when the child could not be made or did not exit by itself.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

inline int runInChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(body());
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
