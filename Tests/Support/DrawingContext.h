// Drawing tests need an OpenGL ES context. A machine that cannot make one skips them; where the
// environment variable CI is set, the missing context fails them instead, since a runner whose GL
// set-up broke would otherwise pass every pixel check without running it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

inline bool drawingMustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

#define GVD_NO_DRAWING_CONTEXT(message)                                                   \
    do {                                                                                  \
        if (drawingMustRun()) FAIL() << message << " (CI is set: the drawing must run)";  \
        GTEST_SKIP() << message;                                                          \
    } while (0)
