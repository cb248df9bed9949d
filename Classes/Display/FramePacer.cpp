/*
 * Keeps at most one fence outstanding between presents. init picks a fence mechanism from the
 * current context and stores its entry points in calls_; kind_ then tells the other methods which
 * of them may be called. framePresented waits on the fence left by the previous present, deletes
 * it and makes a new one. init has to run with the context current, and release before that
 * context goes away.
 */
#include "FramePacer.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdlib>
#include <cstring>

#include "GLLayer.h"

namespace {

// A wait never holds the tick longer than this, whatever the driver does.
constexpr uint64_t kWaitNanoseconds = 1000000000ull;

template <typename F>
bool find(F* fn, const char* name) {
    *fn = reinterpret_cast<F>(platform::glProcAddress(name));
    return *fn != nullptr;
}

// The major version of an ES context: "OpenGL ES 3.2 ..." gives 3; the ES 1 profiles
// ("OpenGL ES-CM 1.1") and anything unreadable give 0.
int esMajorVersion() {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* prefix = "OpenGL ES ";
    if (v == nullptr || std::strncmp(v, prefix, std::strlen(prefix)) != 0) return 0;
    return std::atoi(v + std::strlen(prefix));
}

// Matches whole words in a space-separated list, since strstr alone would accept a longer name:
// looking for "ab" in "abc ab" skips the hit at 0 and accepts the one at 4. A null list holds
// nothing.
bool hasWord(const char* list, const char* word) {
    if (list == nullptr) return false;
    size_t n = std::strlen(word);
    for (const char* p = std::strstr(list, word); p != nullptr; p = std::strstr(p + 1, word))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

struct FramePacer::Calls {
    GLsync (*fenceSync)(GLenum, GLbitfield) = nullptr;
    GLenum (*clientWaitSync)(GLsync, GLbitfield, GLuint64) = nullptr;
    void (*deleteSync)(GLsync) = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSyncKHR (*eglCreateSync)(EGLDisplay, EGLenum, const EGLint*) = nullptr;
    EGLint (*eglClientWaitSync)(EGLDisplay, EGLSyncKHR, EGLint, EGLTimeKHR) = nullptr;
    EGLBoolean (*eglDestroySync)(EGLDisplay, EGLSyncKHR) = nullptr;
};

FramePacer::FramePacer() = default;
// Defined here because unique_ptr needs the complete Calls type to delete it. It deletes no fence,
// so release must have been called before.
FramePacer::~FramePacer() = default;

void FramePacer::init() {
    // Must come before kind_ and calls_ are replaced, because an old fence can be deleted only
    // through the entry points that made it.
    release();
    kind_ = Kind::None;
    calls_ = std::make_unique<Calls>();
    Calls& c = *calls_;
    if (esMajorVersion() >= 3 && find(&c.fenceSync, "glFenceSync") && find(&c.clientWaitSync, "glClientWaitSync") &&
        find(&c.deleteSync, "glDeleteSync")) {
        kind_ = Kind::GLSync;
        return;
    }
    EGLDisplay (*currentDisplay)() = nullptr;
    const char* (*queryString)(EGLDisplay, EGLint) = nullptr;
    if (!find(&currentDisplay, "eglGetCurrentDisplay") || !find(&queryString, "eglQueryString")) return;
    EGLDisplay display = currentDisplay();
    if (display == EGL_NO_DISPLAY || !hasWord(queryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync")) return;
    if (find(&c.eglCreateSync, "eglCreateSyncKHR") && find(&c.eglClientWaitSync, "eglClientWaitSyncKHR") &&
        find(&c.eglDestroySync, "eglDestroySyncKHR")) {
        c.display = display;
        kind_ = Kind::EGLSync;
    }
}

void FramePacer::destroy(void* fence) {
    if (kind_ == Kind::GLSync)
        calls_->deleteSync(static_cast<GLsync>(fence));
    else if (kind_ == Kind::EGLSync)
        calls_->eglDestroySync(calls_->display, fence);
}

void FramePacer::framePresented() {
    if (kind_ == Kind::None) return;
    Calls& c = *calls_;
    if (fence_ != nullptr) {
        if (kind_ == Kind::GLSync)
            c.clientWaitSync(static_cast<GLsync>(fence_), GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNanoseconds);
        else
            c.eglClientWaitSync(c.display, fence_, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, kWaitNanoseconds);
        destroy(fence_);
        fence_ = nullptr;
    }
    // Both create calls answer null on failure; fence_ then stays null and the next present simply
    // skips its wait.
    if (kind_ == Kind::GLSync)
        fence_ = c.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    else
        fence_ = c.eglCreateSync(c.display, EGL_SYNC_FENCE_KHR, nullptr);
}

void FramePacer::release() {
    if (fence_ != nullptr) destroy(fence_);
    fence_ = nullptr;
}
