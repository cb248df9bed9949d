// The first-choice back end: OpenGL ES 2.0 with five shader programs chosen per draw. Quads that share
// every state are gathered and sent in one call; any change of state sends them first.
#pragma once

#include <memory>
#include <vector>

#include "CRenderer.h"
#include "CShader.h"

class ES2Renderer : public CRenderer {
public:
    std::unique_ptr<CShader> basicShader, defaultShader, defaultEllipseShader, gradientShader,
        gradientEllipseShader;
    CShader* currentShader = nullptr;
    float ortho[16] = {};

    ES2Renderer() = default;
    ~ES2Renderer() override;

    // False when no ES 2 context can be made or made current, or the programs cannot be made.
    bool initWithView(IRendererView* view);
    bool resizeFromLayer(platform::GLLayer* layer) override;
    void destroyFrameBuffers() override;
    // Makes the program current, linking it first when it is one of those linked on first use.
    void setCurrentShader(CShader* shader);
    void setInkEffect(int32_t inkEffect, int32_t inkEffectParam, CShader* shader);
    void setInkEffect(int32_t inkEffect, int32_t inkEffectParam) override;
    void setProjectionMatrix(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setTexture(ITexture* texture) override;
    void setVertices(const float* points) override;
    void setTexCoords(const float* coords) override;
    void setColors(const uint8_t* colors) override;
    void bindRenderBuffer() override;
    bool loadShaders();
    void renderGradientEllipse(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                               int32_t inkEffect, int32_t inkEffectParam) override;
    void renderGradient(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t inkEffect, int32_t inkEffectParam) override;
    void renderPatternEllipse(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t inkEffect, int32_t inkEffectParam) override;
    void renderLineWithXA(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t color,
                          int32_t thickness) override;
    uint32_t boundFramebuffer() override;
    uint32_t createTextureFramebuffer(uint32_t texture, bool* complete) override;
    void deleteFramebuffer(uint32_t name) override;
    void bindFramebuffer(uint32_t name) override;
    void drawQuad() override;
    void flushDraws() override;

private:
    void linkIfPending(CShader* shader);
    void gradientQuad(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height);
    float pendingVertices_[8] = {};
    float pendingTexCoords_[8] = {};
    uint8_t pendingColors_[16] = {};
    std::vector<float> batchVertices_, batchTexCoords_;
    std::vector<uint8_t> batchColors_;
    int32_t batchCount_ = 0;
    // The programs compiled and not linked yet, in the order basic, default, gradient, defaultEllipse,
    // gradientEllipse.
    bool linkPending_[5] = {};
};
