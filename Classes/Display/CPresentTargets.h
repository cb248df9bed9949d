// The two off-screen pictures the run view draws its ticks into, in turn, while the last presented
// picture must stay readable: the tick draws into one while the other holds the picture presented
// before. Presenting copies the finished picture into the drawable's framebuffer (a framebuffer
// copy on ES 3, else a textured quad, pixel for pixel), and only a read asks the driver for the presented picture's pixels: reading the
// drawable back at every tick would make each tick wait for the driver to finish its frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CRenderToTexture.h"

class CRenderer;

class CPresentTargets {
public:
    // The renderer's context must be current when the targets are made, used and destroyed.
    explicit CPresentTargets(CRenderer& renderer) : renderer_(renderer) {}
    CPresentTargets(const CPresentTargets&) = delete;
    CPresentTargets& operator=(const CPresentTargets&) = delete;

    // Binds the picture the tick draws into, made (again) when its size is not the drawable's; false,
    // with nothing bound, when the back end cannot draw into an off-screen picture (from then on).
    bool beginDrawing(int32_t width, int32_t height);
    // The tick's drawing is done: the picture drawn is the presented one from now on. The drawable's
    // framebuffer is bound afterwards; with toDrawable the picture is drawn into it first.
    void finishDrawing(uint32_t drawable, bool toDrawable);
    // The presented picture's pixels (RGBA rows from the top) and size; false when none was presented.
    bool readPresented(std::vector<uint8_t>& out, int32_t& width, int32_t& height);

private:
    CRenderer& renderer_;
    std::unique_ptr<CRenderToTexture> pictures_[2];
    int drawing_ = 0;  // the picture the tick draws into; the other one was presented
    bool presented_ = false;
    bool unavailable_ = false;  // a picture could not be made
    // The copy between framebuffers of ES 3 contexts; without it the picture is drawn as a quad.
    using BlitCall = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t);
    BlitCall blit_ = nullptr;
    bool lookedForBlit_ = false;
    void findBlit();
};
