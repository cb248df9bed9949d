// The fall-back back end: the OpenGL ES 1.1 fixed-function pipeline. Textures are modulated by the
// current colour, which carries the ink's alpha and colour multipliers; ellipses draw nothing.
#pragma once

#include "CRenderer.h"

class ES1Renderer : public CRenderer {
public:
    uint8_t cColor[16];

    ES1Renderer();
    ~ES1Renderer() override;

    // False when no ES 1.1 context can be made or made current.
    bool initWithView(IRendererView* view);
    void destroyFrameBuffers() override;
    void setTexture(ITexture* texture) override;
    void setVertices(const float* points) override;
    void setTexCoords(const float* coords) override;
    void setColors(const uint8_t* colors) override;
    void setColorAlpha(uint8_t alpha);
    void setInkEffect(int32_t inkEffect, int32_t inkEffectParam) override;
    void setProjectionMatrix(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void bindRenderBuffer() override;
    bool resizeFromLayer(platform::GLLayer* layer) override;
    void renderGradient(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t inkEffect, int32_t inkEffectParam) override;
    void renderGradientEllipse(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t inkEffect, int32_t inkEffectParam) override {}
    void renderPatternEllipse(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t inkEffect, int32_t inkEffectParam) override {}
    void renderLineWithXA(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t color,
                          int32_t thickness) override;
    uint32_t boundFramebuffer() override;
    uint32_t createTextureFramebuffer(uint32_t texture, bool* complete) override;
    void deleteFramebuffer(uint32_t name) override;
    void bindFramebuffer(uint32_t name) override;

    // The framebuffer-object entry points of ES 1 (an extension), found when the context is made.
    struct FramebufferCalls {
        void (*bind)(uint32_t, uint32_t) = nullptr;
        void (*gen)(int32_t, uint32_t*) = nullptr;
        void (*del)(int32_t, const uint32_t*) = nullptr;
        uint32_t (*status)(uint32_t) = nullptr;
        void (*texture2D)(uint32_t, uint32_t, uint32_t, uint32_t, int32_t) = nullptr;
        void (*delRenderbuffers)(int32_t, const uint32_t*) = nullptr;
    };
    FramebufferCalls fbo;

protected:
    void applyCurrentColor(float red, float green, float blue, float alpha) override;

private:
    void endColorArrayDraw();
};
