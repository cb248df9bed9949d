#include "CPresentTargets.h"

#include <GLES3/gl3.h>

#include <cstdlib>
#include <cstring>

#include "CRenderer.h"
#include "GLLayer.h"
#include "PixelReadback.h"

bool CPresentTargets::beginDrawing(int32_t width, int32_t height) {
    if (unavailable_ || width <= 0 || height <= 0) return false;
    std::unique_ptr<CRenderToTexture>& picture = pictures_[drawing_];
    if (!picture || picture->width != width || picture->height != height) {
        // Of the drawable's own size: a larger texture would make each clear of the tick larger too.
        picture = std::make_unique<CRenderToTexture>(width, height, &renderer_, true);
        if (!picture->complete) {
            // Not tried again at every tick: these targets stay unused.
            pictures_[0].reset();
            pictures_[1].reset();
            presented_ = false;
            unavailable_ = true;
            return false;
        }
        // Drawn pixel for pixel into the drawable: nearest texels, nothing blended between them.
        CRenderer::bindTextureToChange(static_cast<int32_t>(picture->textureID));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (!lookedForBlit_) {
        lookedForBlit_ = true;
        findBlit();
    }
    renderer_.bindFramebuffer(picture->framebuffer);
    return true;
}

void CPresentTargets::finishDrawing(uint32_t drawable, bool toDrawable) {
    CRenderToTexture* picture = pictures_[drawing_].get();
    renderer_.bindFramebuffer(drawable);
    if (picture == nullptr) return;
    drawing_ ^= 1;
    presented_ = true;
    if (!toDrawable) return;
    if (blit_ != nullptr) {
        // ES 3: a copy between framebuffers, no draw state involved (the scissor is off after a tick).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, picture->framebuffer);
        blit_(0, 0, picture->width, picture->height, 0, 0, picture->width, picture->height, GL_COLOR_BUFFER_BIT,
              GL_NEAREST);
        renderer_.bindFramebuffer(drawable);
        return;
    }
    // The whole drawable, from its top left, whatever the game's origin, size and blending.
    CRenderer& r = renderer_;
    const int32_t originX = r.originX, originY = r.originY, width = r.currentWidth, height = r.currentHeight;
    r.originX = r.originY = 0;
    r.currentWidth = picture->width;
    r.currentHeight = picture->height;
    r.setProjectionMatrix(0, 0, picture->width, picture->height);
    r.useBlending(false);
    glDisable(GL_SCISSOR_TEST);
    r.renderBlitFull(picture);
    r.flushDraws();
    r.useBlending(true);
    r.originX = originX;
    r.originY = originY;
    r.currentWidth = width;
    r.currentHeight = height;
    r.setProjectionMatrix(static_cast<int32_t>(r.topLeftX), static_cast<int32_t>(r.topLeftY), width, height);
}

void CPresentTargets::findBlit() {
    // The ES 2 back end may run on an ES 3 context, which copies between framebuffers; the ES 1
    // back end draws the picture.
    if (renderer_.openGLversion != 1) return;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* prefix = "OpenGL ES ";
    if (version == nullptr || std::strncmp(version, prefix, std::strlen(prefix)) != 0 ||
        std::atoi(version + std::strlen(prefix)) < 3)
        return;
    blit_ = reinterpret_cast<BlitCall>(platform::glProcAddress("glBlitFramebuffer"));
}

bool CPresentTargets::readPresented(std::vector<uint8_t>& out, int32_t& width, int32_t& height) {
    CRenderToTexture* picture = presented_ ? pictures_[drawing_ ^ 1].get() : nullptr;
    if (picture == nullptr) return false;
    // A read between ticks may find another view's context current: it is made current again after.
    CRenderer* current = CRenderer::currentRenderer();
    if (current != &renderer_) renderer_.context->makeCurrent();
    const uint32_t bound = renderer_.boundFramebuffer();
    renderer_.bindFramebuffer(picture->framebuffer);
    platform::readPixelsRGBAInto(out, 0, 0, picture->width, picture->height, picture->height);
    renderer_.bindFramebuffer(bound);
    if (current != nullptr && current != &renderer_) current->context->makeCurrent();
    width = picture->width;
    height = picture->height;
    return true;
}
