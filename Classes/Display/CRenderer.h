// The one drawing object of the engine. It holds what both OpenGL ES back ends share: the drawable's
// size, the current drawing target's size, the draw origin, the bookkeeping of uploaded textures, the
// scissor clip and a cache of the blend state. Textured draws are written here in terms of a few hooks
// that ES2Renderer and ES1Renderer implement.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "CRendererHost.h"
#include "FramePacer.h"
#include "ITexture.h"

namespace platform {
class GLContext;
}

// Effect, alpha and colour multipliers derived from an ink-effect word and its parameter.
struct InkState {
    int32_t effect = 0;
    float alpha = 1.0f;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
};

enum : int32_t {
    INKEFFECT_MASK = 0x0FFF,
    INKEFFECT_RGBA = 0x1000,
    BOP_COPY = 0,
    BOP_BLEND = 1,
    BOP_INVERT = 2,
    BOP_XOR = 3,
    BOP_AND = 4,
    BOP_OR = 5,
    BOP_ADD = 9,
    BOP_MONO = 10,
    BOP_SUB = 11,
    BOP_BLEND_DONTREPLACECOLOR = 12,
    BOP_EFFECTEX = 13,
};

InkState deriveInkEffect(int32_t inkEffect, int32_t inkEffectParam);

class CRenderer {
public:
    CRenderer() = default;
    virtual ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    std::unique_ptr<platform::GLContext> context;
    IRendererView* view = nullptr;
    int32_t backingWidth = 0, backingHeight = 0;
    int32_t currentWidth = 0, currentHeight = 0;
    int32_t originX = 0, originY = 0;
    // The target bound when the origin was set: stretched draws add the origin on that target only.
    uint32_t originTarget = 0;
    float topLeftX = 0.0f, topLeftY = 0.0f;
    std::unordered_set<ITexture*> usedTextures;
    uint32_t defaultFramebuffer = 0, colorRenderbuffer = 0;
    int32_t openGLversion = 0;
    float windowWidth = 0.0f, windowHeight = 0.0f;
    std::vector<ITexture*> texturesToRemove;
    int32_t currentTextureID = -1;
    int32_t currentBlendEquationA = -1, currentBlendEquationB = -1;
    int32_t currentBlendFunctionA = -1, currentBlendFunctionB = -1;
    float cR = 1.0f, cG = 1.0f, cB = 1.0f, cA = 1.0f;
    // Keeps the frames presented and not yet drawn by the driver to one.
    FramePacer framePacer;

    // Base initialiser of the back ends.
    void initWithView(IRendererView* view);

    void clear(float red, float green, float blue);
    void clear();
    void clearWithRunApp(IRendererApplication* app);
    virtual void swapBuffers();
    void flush();
    static void checkForError();
    void forgetCachedState();

    void renderSimpleImage(int32_t x, int32_t y, int32_t width, int32_t height);
    void renderImage(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t inkEffect,
                     int32_t inkEffectParam);
    void renderScaledRotatedImage(ITexture* texture, int32_t angle, float scaleX, float scaleY, int32_t hotSpotX,
                                  int32_t hotSpotY, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t inkEffect, int32_t inkEffectParam);
    void renderScaledRotatedImage(ITexture* texture, float angle, float scaleX, float scaleY, float hotSpotX,
                                  float hotSpotY, float x, float y, float width, float height, int32_t inkEffect,
                                  int32_t inkEffectParam, float offsetX, float offsetY, bool flippedX, bool flippedY,
                                  bool wrap);
    void renderSubPart(float* texCoords, float cosA, float sinA, float scaleX, float scaleY, float hotSpotX,
                       float hotSpotY, float x, float y, float width, float height, float offsetX, float offsetY,
                       bool flippedX, bool flippedY, float fWidth, float fHeight);
    void renderPattern(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t inkEffect,
                       int32_t inkEffectParam);
    void renderSolidColor(int32_t color, int32_t x, int32_t y, int32_t width, int32_t height, int32_t inkEffect,
                          int32_t inkEffectParam);
    void setOriginX(int32_t x, int32_t y);
    void renderBlitFull(ITexture* texture);
    void renderBlit(ITexture* texture, int32_t xDst, int32_t yDst, int32_t xSrc, int32_t ySrc, int32_t width,
                    int32_t height);
    void renderFade(ITexture* texture, int32_t coef);
    void renderStretch(ITexture* texture, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                       int32_t ySrc, int32_t wSrc, int32_t hSrc);
    void renderStretch(ITexture* texture, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc,
                       int32_t ySrc, int32_t wSrc, int32_t hSrc, int32_t inkEffect, int32_t inkEffectParam);
    void useBlending(bool on);
    void uploadTexture(ITexture* texture);
    void removeTexture(ITexture* texture, bool cleanMemory);
    void updateViewport();
    void cleanMemory();
    void cleanUnused();
    void pruneTexture();
    void clearPruneList();
    void setClipWithX(int32_t x, int32_t y, int32_t width, int32_t height);
    void resetClip();
    void setBlendEquation(uint32_t mode);
    void setBlendEquationSeperate(uint32_t colorMode, uint32_t alphaMode);
    void setBlendFunction(uint32_t sFactor, uint32_t dFactor);
    void setBlendColorRed(float red, float green, float blue, float alpha);

    // The renderer whose context is current; null when none is.
    static CRenderer* currentRenderer();
    // Binds a texture to change it (its pixels, filters or mipmaps) outside a draw. The draws the
    // current renderer has gathered go first, since they must see the texture as it was, and the
    // renderer then knows the binding. Without a current renderer it is a plain bind.
    static void bindTextureToChange(int32_t name);
    // Before a texture is deleted outside the renderer: the gathered draws go first and a binding
    // of that name is forgotten (GL unbinds it, and a new texture may take the name).
    static void textureWillBeDeleted(int32_t name);

    // Hooks of the back ends.
    virtual void bindRenderBuffer() {}
    virtual void setTexture(ITexture* texture) = 0;
    virtual void setVertices(const float* points) = 0;
    virtual void setTexCoords(const float* coords) = 0;
    virtual void setColors(const uint8_t* colors) = 0;
    virtual void setInkEffect(int32_t inkEffect, int32_t inkEffectParam) = 0;
    virtual void setProjectionMatrix(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void renderLineWithXA(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t color,
                                  int32_t thickness) = 0;
    // Colours are 4 words whose bytes in memory are red, green, blue, alpha (red in bits 0-7).
    virtual void renderGradientEllipse(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t inkEffect, int32_t inkEffectParam) = 0;
    virtual void renderPatternEllipse(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t inkEffect, int32_t inkEffectParam) = 0;
    virtual void renderGradient(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t inkEffect, int32_t inkEffectParam) = 0;
    virtual bool resizeFromLayer(platform::GLLayer* layer) { return true; }
    virtual void destroyFrameBuffers() {}

    // The framebuffer bound now, and binding one (the back end's API); off-screen textures use them.
    virtual uint32_t boundFramebuffer() = 0;
    virtual void bindFramebuffer(uint32_t name) = 0;
    // A framebuffer with the texture as its colour attachment, left bound; complete tells whether
    // it can be drawn into. Deleting one.
    virtual uint32_t createTextureFramebuffer(uint32_t texture, bool* complete) = 0;
    virtual void deleteFramebuffer(uint32_t name) = 0;
    // Draws the quad set by the last setVertices (the strip of 4 points). Back ends may gather quads
    // that share every state into one call; flushDraws sends what is gathered.
    virtual void drawQuad();
    virtual void flushDraws() {}

protected:
    // Something was drawn into the target, or the target or the clip changed: the next clear is
    // sent even in the colour of the last one.
    void targetTouched() { clearedUntouched_ = false; }
    // The fixed-function current colour (ES 1); nothing on ES 2.
    virtual void applyCurrentColor(float red, float green, float blue, float alpha) {}
    // Colour buffer bound to the layer: sets the backing and current sizes.
    void readBackingSize(platform::GLLayer* layer);
    // End of a resize: logs an incomplete framebuffer and answers false, else sets the projection.
    bool finishResize(bool complete, uint32_t status);
    // The tiles of a picture over a rectangle, bounded by the current target's size.
    struct TileRegion {
        int32_t w = 0, h = 0;
        int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // False when nothing is to be drawn (a picture of width or height 0, an empty region).
    bool tileRegion(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, TileRegion* region);
    // Draws the tiles with the texture and ink already set; cut tiles end at the region's edge.
    void drawTiles(ITexture* texture, const TileRegion& region, bool cutTiles);

private:
    // The target holds only the last clear's colour: a clear in that colour again has nothing to do
    // (the run view and the screen update both clear at the start of a tick).
    bool clearedUntouched_ = false;
    float clearedRed_ = 0.0f, clearedGreen_ = 0.0f, clearedBlue_ = 0.0f;
};

// The renderer for a view: the ES 2 back end first, the ES 1 back end when it fails; null when neither.
std::unique_ptr<CRenderer> createRendererForView(IRendererView* view);
