// Bounds the frames handed to the GL driver and not yet drawn. A driver that rasterises on the CPU
// (Mesa's llvmpipe, headless) keeps every presented frame queued with its own copy of the frame's
// geometry as long as nothing waits for it, so its memory grows with the frames in flight. Waiting,
// at each present, for the frame presented before keeps one frame drawing while the next is built.
#pragma once

#include <memory>

class FramePacer {
public:
    enum class Kind { None, GLSync, EGLSync };

    FramePacer();
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Looks for fences on the current context: GL sync objects (ES 3 and later), else EGL fence
    // syncs; without either the driver's own present paces the frames.
    void init();
    // After a present: waits (a bounded time) for the frame presented before, then marks this one.
    void framePresented();
    // Deletes the pending fence; the context must be current.
    void release();
    Kind kind() const { return kind_; }
    // Frames marked and not yet waited for: 0 or 1.
    int framesInFlight() const { return fence_ != nullptr ? 1 : 0; }

private:
    void destroy(void* fence);

    struct Calls;  // the entry points of the fences found
    Kind kind_ = Kind::None;
    void* fence_ = nullptr;
    std::unique_ptr<Calls> calls_;
};
