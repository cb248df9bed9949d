/*
 * Turns image, pattern, stretch and colour requests into textured or coloured quads, and holds the
 * state that the ES 1 and ES 2 renderers share. A textured draw first makes sure the texture is on
 * the GPU, then sets ink, texture, corners and coordinates, and ends in drawQuad. Texture binding,
 * blend modes and blend colour are cached to spare GL calls, so code that changes GL directly must
 * update or forget the cache. Draws may still be queued, which is why flushDraws comes before a
 * change of GL state. Textures with a handle are also tracked by use, so that idle ones can be
 * pruned.
 */
#include "CRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ES1Renderer.h"
#include "ES2Renderer.h"
#include "GLLayer.h"
#include "Log.h"

namespace {

const float kPi12 = 3.1415927f;

// Converting a float outside the int32_t range is undefined in C++, so such values end at the
// nearest limit and NaN becomes 0. The constant 2147483647.0f rounds to 2^31, so the >= test also
// catches that first value that does not fit.
int32_t saturateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The corners run top left, top right, bottom left, bottom right, the order a four-point triangle
// strip needs. Texture coordinate arrays use the same order, so tc[2] and tc[6] are the right
// edge, tc[5] and tc[7] the bottom.
void quadPoints(float* p, float x0, float y0, float x1, float y1) {
    p[0] = x0, p[1] = y0, p[2] = x1, p[3] = y0, p[4] = x0, p[5] = y1, p[6] = x1, p[7] = y1;
}

// Start and end of the tiles covering [pos, pos + size) of a target of the given extent.
void tileBounds(int32_t pos, int32_t size, int32_t tile, int32_t extent, int64_t* start, int64_t* end) {
    *start = pos < -tile ? pos % tile : pos;
    // Both ends move by whole tiles only, so the pattern keeps its phase. With 32-pixel tiles, pos
    // -70, size 1000 and extent 320, the start becomes -6 and the end goes from 930 to 320 + 610 %
    // 32 = 322. The sum is made in 64 bits because pos + size may exceed an int32_t.
    int64_t e = static_cast<int64_t>(pos) + size;
    if (e > extent) e = extent + (e - extent) % tile;
    *end = e;
}

// The live renderers; the one whose context is current describes GL's texture binding.
std::vector<CRenderer*>& liveRenderers() {
    // The list holds plain pointers: initWithView adds a renderer and the destructor takes it out,
    // so no entry outlives its object.
    static std::vector<CRenderer*> renderers;
    return renderers;
}

}  // namespace

InkState deriveInkEffect(int32_t inkEffect, int32_t inkEffectParam) {
    InkState s;
    int32_t code = inkEffect & INKEFFECT_MASK;
    uint32_t p = static_cast<uint32_t>(inkEffectParam);
    if (code == BOP_EFFECTEX) {
        s.effect = BOP_BLEND;
        s.alpha = static_cast<float>((p >> 24) & 0xFF) / 255.0f;
    } else if ((inkEffect & INKEFFECT_RGBA) != 0) {
        // Code 0 is turned into a blend here so that the alpha from the parameter has an effect.
        // The parameter is read as 0xAARRGGBB: 0x80FF4000 gives alpha 0.502, red 1.0, green 0.251
        // and blue 0.
        s.effect = code == 0 ? BOP_BLEND : code;
        s.alpha = static_cast<float>((p >> 24) & 0xFF) / 255.0f;
        s.red = static_cast<float>((p >> 16) & 0xFF) / 255.0f;
        s.green = static_cast<float>((p >> 8) & 0xFF) / 255.0f;
        s.blue = static_cast<float>(p & 0xFF) / 255.0f;
    } else {
        s.effect = code;
        // A semi-transparency beyond 0..128 would give an alpha outside 0..1: it is clamped.
        int32_t t = std::clamp(inkEffectParam, 0, 128);
        // The parameter counts transparency, not opacity: 0 gives alpha 1.0, 32 gives 0.75 and 128
        // gives 0. The value -1 stands for fully opaque.
        s.alpha = inkEffectParam == -1 ? 1.0f : 1.0f - static_cast<float>(t) / 128.0f;
    }
    return s;
}

CRenderer::~CRenderer() {
    auto& live = liveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The pacer is released while this renderer's context is current, and only afterwards is the
    // context detached from the thread; the other order would leave the release without a context.
    if (context && context->makeCurrent()) framePacer.release();
    if (context && context->isCurrent()) platform::GLContext::clearCurrent();
    texturesToRemove.clear();
}

void CRenderer::initWithView(IRendererView* v) {
    auto& live = liveRenderers();
    // A renderer initialised a second time must not be listed twice.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
    view = v;
    if (v != nullptr) {
        windowWidth = v->applicationWidth();
        windowHeight = v->applicationHeight();
    }
    topLeftX = topLeftY = 0.0f;
    texturesToRemove.clear();
    forgetCachedState();
}

void CRenderer::readBackingSize(platform::GLLayer* layer) {
    int w = 0, h = 0;
    layer->drawableSize(&w, &h);
    // The drawable may have new storage after a resize, so what was known about its cleared
    // content no longer counts. The backing size and the current target size start out equal;
    // binding an off-screen picture later changes only the current one.
    targetTouched();
    backingWidth = currentWidth = w;
    backingHeight = currentHeight = h;
}

bool CRenderer::finishResize(bool complete, uint32_t status) {
    if (!complete) {
        char b[16];
        std::snprintf(b, sizeof(b), "%x", status);
        platform::logFormat("Failed to make complete framebuffer object %@", b);
        return false;
    }
    setProjectionMatrix(static_cast<int32_t>(topLeftX), static_cast<int32_t>(topLeftY), currentWidth, currentHeight);
    return true;
}

void CRenderer::clear(float red, float green, float blue) {
    // Clearing again with the same colour is skipped while the target is known to hold nothing
    // else. Drawing, changing the clip and presenting call targetTouched for this reason, and new
    // code that writes to the target has to do so too.
    if (clearedUntouched_ && red == clearedRed_ && green == clearedGreen_ && blue == clearedBlue_) return;
    flushDraws();
    glClearColor(red, green, blue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    clearedUntouched_ = true;
    clearedRed_ = red, clearedGreen_ = green, clearedBlue_ = blue;
}

void CRenderer::clear() {
    if (view != nullptr) clearWithRunApp(view->rendererApplication());
}

void CRenderer::clearWithRunApp(IRendererApplication* app) {
    if (app == nullptr) return;
    uint32_t c;
    if (app->rendererHasFrame()) {
        c = static_cast<uint32_t>(app->rendererFrameBackground());  // 0x00BBGGRR
    } else {
        // The border colour is 0x00RRGGBB: exchanged into the frame background's order.
        uint32_t b = static_cast<uint32_t>(app->rendererBorderColour());
        // Red and blue change places and green stays: border 0x00FF8040 becomes 0x004080FF, whose
        // lowest byte is the red value 0xFF that the call below reads first.
        c = ((b >> 16) & 0xFF) | (b & 0xFF00) | ((b & 0xFF) << 16);
    }
    clear(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
          static_cast<float>((c >> 16) & 0xFF) / 255.0f);
}

void CRenderer::swapBuffers() {
    // Queued draws belong to the frame being shown, so they go out before present. The pacer is
    // told of the frame even when there is no view or layer to present.
    flushDraws();
    if (view != nullptr && view->rendererLayer() != nullptr) view->rendererLayer()->present();
    framePacer.framePresented();
    targetTouched();  // the drawable's next buffer holds anything
}

void CRenderer::flush() {
    flushDraws();
    glFlush();
}

void CRenderer::checkForError() {
    // glGetError hands out one recorded error and resets it, so the logged error may come from any
    // GL call since the last check, not just the latest.
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) platform::logFormat("Got OpenGL Error: %i", static_cast<long long>(e));
}

void CRenderer::forgetCachedState() {
    // Queued draws were made for the old state and must be issued before it is forgotten. The
    // value -1 equals no mode or texture name in use, so the next setter call for these reaches GL
    // instead of being skipped.
    flushDraws();
    currentTextureID = -1;
    currentBlendEquationA = currentBlendEquationB = -1;
    currentBlendFunctionA = currentBlendFunctionB = -1;
    cR = cG = cB = cA = 1.0f;
}

CRenderer* CRenderer::currentRenderer() {
    for (CRenderer* r : liveRenderers())
        if (r->context && r->context->isCurrent()) return r;
    return nullptr;
}

void CRenderer::bindTextureToChange(int32_t name) {
    CRenderer* r = currentRenderer();
    // Draws still queued may sample this texture and must see its old contents, so they go out
    // before the caller changes it. The cache is then set to the new binding, which keeps a later
    // draw from relying on the previous one.
    if (r != nullptr) r->flushDraws();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
    if (r != nullptr) r->currentTextureID = name;
}

void CRenderer::textureWillBeDeleted(int32_t name) {
    CRenderer* r = currentRenderer();
    if (r == nullptr) return;
    r->flushDraws();
    // GL may hand a deleted name out again. If the cache kept it, a new texture with the same name
    // would look bound already and its bind could be skipped.
    if (r->currentTextureID == name) r->currentTextureID = -1;
}

void CRenderer::drawQuad() {
    targetTouched();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CRenderer::renderSimpleImage(int32_t x, int32_t y, int32_t width, int32_t height) {
    float p[8];
    // Width and height are added as floats, since the integer sum could overflow near the int32_t
    // limits. Only corners are set here: texture, ink and texture coordinates must be in place
    // already, as drawTiles arranges, and the origin is not added.
    quadPoints(p, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x) + static_cast<float>(width),
               static_cast<float>(y) + static_cast<float>(height));
    setVertices(p);
    drawQuad();
}

void CRenderer::renderImage(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t inkEffect,
                            int32_t inkEffectParam) {
    if (texture == nullptr) return;
    uploadTexture(texture);
    float x0 = static_cast<float>(x) + static_cast<float>(originX);
    float y0 = static_cast<float>(y) + static_cast<float>(originY);
    float p[8];
    quadPoints(p, x0, y0, x0 + static_cast<float>(width), y0 + static_cast<float>(height));
    setInkEffect(inkEffect, inkEffectParam);
    setTexture(texture);
    setVertices(p);
    setTexCoords(texture->getTextureCoordinates());
    drawQuad();
}

void CRenderer::renderScaledRotatedImage(ITexture* texture, int32_t angle, float scaleX, float scaleY,
                                         int32_t hotSpotX, int32_t hotSpotY, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t inkEffect, int32_t inkEffectParam) {
    if (texture == nullptr) return;
    // Without turning or scaling, the hot spot is just subtracted from the position: x 50 with hot
    // spot 10 draws from 40. The subtraction is done in 64 bits because it could overflow an
    // int32_t.
    if (angle == 0 && scaleX == 1.0f && scaleY == 1.0f) {
        renderImage(texture, static_cast<int32_t>(static_cast<int64_t>(x) - hotSpotX),
                    static_cast<int32_t>(static_cast<int64_t>(y) - hotSpotY), width, height, inkEffect,
                    inkEffectParam);
        return;
    }
    uploadTexture(texture);
    // Mipmaps are asked for only when both scales are at most one half; a picture shrunk along one
    // axis alone goes without them.
    if (scaleX <= 0.5f && scaleY <= 0.5f) texture->generateMipMaps();
    float cx = static_cast<float>(x) + static_cast<float>(originX);
    float cy = static_cast<float>(y) + static_cast<float>(originY);
    float rad = static_cast<float>(static_cast<double>(angle) * 3.1415926535 / 180.0);
    float c = std::cos(rad), s = std::sin(rad);
    // The edges are measured from the hot spot and scaled before the turn, so the hot spot itself
    // stays at (cx, cy). Since y grows downwards, positive angles turn counterclockwise: at 90
    // degrees a corner 10 to the right of the hot spot ends 10 above it.
    float dx0 = -static_cast<float>(hotSpotX) * scaleX;
    float dx1 = static_cast<float>(static_cast<int64_t>(width) - hotSpotX) * scaleX;
    float dy0 = -static_cast<float>(hotSpotY) * scaleY;
    float dy1 = static_cast<float>(static_cast<int64_t>(height) - hotSpotY) * scaleY;
    float p[8] = {cx + c * dx0 + s * dy0, cy + c * dy0 - s * dx0, cx + c * dx1 + s * dy0, cy + c * dy0 - s * dx1,
                  cx + c * dx0 + s * dy1, cy + c * dy1 - s * dx0, cx + c * dx1 + s * dy1, cy + c * dy1 - s * dx1};
    setInkEffect(inkEffect, inkEffectParam);
    setTexture(texture);
    setVertices(p);
    setTexCoords(texture->getTextureCoordinates());
    drawQuad();
}

void CRenderer::renderScaledRotatedImage(ITexture* texture, float angle, float scaleX, float scaleY, float hotSpotX,
                                         float hotSpotY, float x, float y, float width, float height,
                                         int32_t inkEffect, int32_t inkEffectParam, float offsetX, float offsetY,
                                         bool flippedX, bool flippedY, bool wrap) {
    if (texture == nullptr) return;
    // Whole pixels take the integer drawing; a hot spot between pixels (that of a picture decoded
    // smaller than its own size) is drawn where it is, by the pieces below (one piece, unshifted).
    if (offsetX == 0.0f && offsetY == 0.0f && !flippedX && !flippedY && hotSpotX == std::trunc(hotSpotX) &&
        hotSpotY == std::trunc(hotSpotY)) {
        renderScaledRotatedImage(texture, saturateToInt(angle), scaleX, scaleY, saturateToInt(hotSpotX),
                                 saturateToInt(hotSpotY), saturateToInt(x), saturateToInt(y), saturateToInt(width),
                                 saturateToInt(height), inkEffect, inkEffectParam);
        return;
    }
    uploadTexture(texture);
    if (scaleX <= 0.5f && scaleY <= 0.5f) texture->generateMipMaps();
    setInkEffect(inkEffect, inkEffectParam);
    setTexture(texture);
    float tw = static_cast<float>(texture->getTextureWidth());
    float th = static_cast<float>(texture->getTextureHeight());
    float pw = static_cast<float>(texture->getWidth());
    float ph = static_cast<float>(texture->getHeight());
    // The sizes and scales are divisors further down, so an empty picture or a zero scale draws
    // nothing.
    if (tw <= 0.0f || th <= 0.0f || pw <= 0.0f || ph <= 0.0f || scaleX == 0.0f || scaleY == 0.0f) return;
    bool repeat = wrap && tw == width && th == height;
    // Wrap modes belong to the bound texture, so setTexture has to come first, and draws queued
    // with the old modes must go out before they change. Clamping to the edge stops filtering from
    // mixing in texels of the opposite side.
    flushDraws();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    float rad = angle * kPi12 / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    // Offsets come in drawn pixels and are turned into picture pixels: 10 at a scale of 2 is 5.
    float ox = offsetX / scaleX, oy = offsetY / scaleY;
    float fw = pw / tw, fh = ph / th;
    const float* own = texture->getTextureCoordinates();
    float tc[8];
    // Coordinates are written afresh for each piece because renderSubPart mirrors them in place
    // when flipped. Pieces without width or height are dropped, so an offset of 0 leaves fewer
    // than four.
    auto piece = [&](float col0, float col1, float row0, float row1, float hx, float hy) {
        if (col1 <= col0 || row1 <= row0) return;
        float u0 = own[0] + col0 / tw, u1 = own[0] + col1 / tw;
        float v0 = own[1] + row0 / th, v1 = own[1] + row1 / th;
        tc[0] = u0, tc[1] = v0, tc[2] = u1, tc[3] = v0, tc[4] = u0, tc[5] = v1, tc[6] = u1, tc[7] = v1;
        renderSubPart(tc, c, s, scaleX, scaleY, hx, hy, x, y, col1 - col0, row1 - row0, 0.0f, 0.0f, flippedX,
                      flippedY, fw, fh);
    };
    if (!wrap) {
        // The part pushed out of the picture's frame is cut off. With width 100, ox 30 shows
        // columns 0 to 70 starting 30 further right, while ox -30 shows columns 30 to 100 from the
        // unshifted left edge. The inner max keeps the upper bound of clamp from falling below 0,
        // which would be undefined.
        float w2 = std::clamp(width - std::fabs(ox), 0.0f, std::max(width, 0.0f));
        float h2 = std::clamp(height - std::fabs(oy), 0.0f, std::max(height, 0.0f));
        std::memcpy(tc, own, sizeof(tc));
        if (ox > 0.0f) tc[2] = tc[6] = w2 / tw;
        if (ox < 0.0f) tc[0] = tc[4] = -ox / tw;
        if (oy > 0.0f) tc[5] = tc[7] = h2 / th;
        if (oy < 0.0f) tc[1] = tc[3] = -oy / th;
        if (w2 > 0.0f && h2 > 0.0f)
            renderSubPart(tc, c, s, scaleX, scaleY, hotSpotX - std::max(ox, 0.0f), hotSpotY - std::max(oy, 0.0f), x,
                          y, w2, h2, 0.0f, 0.0f, flippedX, flippedY, fw, fh);
        return;
    }
    // std::fmod keeps the sign of its first argument, so a negative rest is moved up by one
    // picture: -30 with a width of 100 becomes 70.
    float S = std::fmod(ox, pw);
    if (S < 0.0f) S += pw;
    float T = std::fmod(oy, ph);
    if (T < 0.0f) T += ph;
    if (repeat) {
        // The texture is the picture and repeats: one quad whose coordinates start S and T texels
        // before the picture's own draws every tile, without seams between pieces.
        float u0 = own[0] - S / tw, v0 = own[1] - T / th;
        // With a texture and width of 128 and S = 32, u runs from -0.25 to 0.75, and GL_REPEAT
        // fills the part below 0 from the right end.
        float u1 = u0 + width / tw, v1 = v0 + height / th;
        tc[0] = u0, tc[1] = v0, tc[2] = u1, tc[3] = v0, tc[4] = u0, tc[5] = v1, tc[6] = u1, tc[7] = v1;
        renderSubPart(tc, c, s, scaleX, scaleY, hotSpotX, hotSpotY, x, y, width, height, 0.0f, 0.0f, flippedX,
                      flippedY, fw, fh);
        return;
    }
    // The shifted picture is cut at the wrap lines. For width 100 and S = 30, columns 0 to 70 are
    // drawn from 30 to 100 and columns 70 to 100 from 0 to 30; rows are split by T in the same
    // way. The moved hot spots place each piece while all turn about the same point.
    piece(0.0f, width - S, 0.0f, height - T, hotSpotX - S, hotSpotY - T);
    piece(width - S, width, 0.0f, height - T, hotSpotX, hotSpotY - T);
    piece(0.0f, width - S, height - T, height, hotSpotX - S, hotSpotY);
    piece(width - S, width, height - T, height, hotSpotX, hotSpotY);
}

void CRenderer::renderSubPart(float* tc, float cosA, float sinA, float scaleX, float scaleY, float hotSpotX,
                              float hotSpotY, float x, float y, float width, float height, float offsetX,
                              float offsetY, bool flippedX, bool flippedY, float fWidth, float fHeight) {
    float dx0 = -hotSpotX * scaleX, dx1 = (width - hotSpotX) * scaleX;
    float dy0 = -hotSpotY * scaleY, dy1 = (height - hotSpotY) * scaleY;
    float p[8] = {x + cosA * dx0 + sinA * dy0, y + cosA * dy0 - sinA * dx0, x + cosA * dx1 + sinA * dy0,
                  y + cosA * dy0 - sinA * dx1, x + cosA * dx0 + sinA * dy1, y + cosA * dy1 - sinA * dx0,
                  x + cosA * dx1 + sinA * dy1, y + cosA * dy1 - sinA * dx1};
    // Mirroring happens within the picture's share of the texture, not the whole of it: 100 pixels
    // in a texture of 128 exchange u 0 and 0.78125. The caller's array is changed.
    if (flippedX)
        for (int i = 0; i < 8; i += 2) tc[i] = fWidth - tc[i];
    if (flippedY)
        for (int i = 1; i < 8; i += 2) tc[i] = fHeight - tc[i];
    setVertices(p);
    setTexCoords(tc);
    drawQuad();
}

bool CRenderer::tileRegion(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height, TileRegion* r) {
    r->w = texture->getWidth();
    r->h = texture->getHeight();
    // A tile size of 0 would divide by zero in tileBounds and keep the loops of drawTiles from
    // advancing.
    if (r->w <= 0 || r->h <= 0) return false;
    tileBounds(x, width, r->w, currentWidth, &r->x0, &r->x1);
    tileBounds(y, height, r->h, currentHeight, &r->y0, &r->y1);
    return r->x0 < r->x1 && r->y0 < r->y1;
}

void CRenderer::drawTiles(ITexture* texture, const TileRegion& r, bool cutTiles) {
    const float* own = texture->getTextureCoordinates();
    float tc[8];
    std::memcpy(tc, own, sizeof(tc));
    setTexCoords(tc);
    float tw = static_cast<float>(texture->getTextureWidth());
    float th = static_cast<float>(texture->getTextureHeight());
    for (int64_t ty = r.y0; ty < r.y1; ty += r.h) {
        // With cutTiles the last row and column shrink to what is left: 32-pixel tiles over 0 to
        // 70 are 32, 32 and 6 wide. Without it, whole tiles run past the end, and the caller must
        // cope with the overhang.
        int64_t rowH = cutTiles ? std::min<int64_t>(r.h, r.y1 - ty) : r.h;
        for (int64_t tx = r.x0; tx < r.x1; tx += r.w) {
            int64_t colW = cutTiles ? std::min<int64_t>(r.w, r.x1 - tx) : r.w;
            float right = colW < r.w ? static_cast<float>(colW) / tw : own[2];
            float bottom = rowH < r.h ? static_cast<float>(rowH) / th : own[5];
            // Coordinates are sent again only when the tile's cut changes, so a run of whole tiles
            // shares one set.
            if (tc[2] != right || tc[5] != bottom) {
                tc[2] = tc[6] = right;
                tc[5] = tc[7] = bottom;
                setTexCoords(tc);
            }
            renderSimpleImage(static_cast<int32_t>(tx), static_cast<int32_t>(ty), static_cast<int32_t>(colW),
                              static_cast<int32_t>(rowH));
        }
    }
}

void CRenderer::renderPattern(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t inkEffect, int32_t inkEffectParam) {
    if (texture == nullptr) return;
    uploadTexture(texture);
    TileRegion r;
    if (!tileRegion(texture, x, y, width, height, &r)) return;
    setTexture(texture);
    setInkEffect(inkEffect, inkEffectParam);
    drawTiles(texture, r, true);
}

void CRenderer::renderSolidColor(int32_t color, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t inkEffect, int32_t inkEffectParam) {
    // The colour's own top byte is overridden as opaque, so transparency has to come from the ink
    // effect.
    uint32_t c = static_cast<uint32_t>(color) | 0xFF000000u;
    uint32_t colors[4] = {c, c, c, c};
    renderGradient(colors, x, y, width, height, inkEffect, inkEffectParam);
}

void CRenderer::setOriginX(int32_t x, int32_t y) {
    originX = x;
    originY = y;
    // The origin is remembered together with the framebuffer bound now; renderStretch applies it
    // only while that same one is bound, so call this with the intended target in place.
    originTarget = boundFramebuffer();
}

void CRenderer::renderBlitFull(ITexture* texture) {
    if (texture == nullptr) return;
    int32_t w = texture->getWidth(), h = texture->getHeight();
    renderStretch(texture, 0, 0, w, h, 0, 0, w, h);
}

void CRenderer::renderBlit(ITexture* texture, int32_t xDst, int32_t yDst, int32_t xSrc, int32_t ySrc, int32_t width,
                           int32_t height) {
    renderStretch(texture, xDst, yDst, width, height, xSrc, ySrc, width, height);
}

void CRenderer::renderFade(ITexture* texture, int32_t coef) {
    if (texture == nullptr) return;
    int32_t w = texture->getWidth(), h = texture->getHeight();
    // A coefficient is halved to fit the 0 to 128 transparency range: 128 becomes 64, which
    // deriveInkEffect turns into alpha 0.5, and 255 becomes 127, almost invisible.
    renderStretch(texture, 0, 0, w, h, 0, 0, w, h, BOP_BLEND, coef / 2);
}

void CRenderer::renderStretch(ITexture* texture, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst,
                              int32_t xSrc, int32_t ySrc, int32_t wSrc, int32_t hSrc) {
    renderStretch(texture, xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, 0, 0);
}

void CRenderer::renderStretch(ITexture* texture, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst,
                              int32_t xSrc, int32_t ySrc, int32_t wSrc, int32_t hSrc, int32_t inkEffect,
                              int32_t inkEffectParam) {
    if (texture == nullptr) return;
    uploadTexture(texture);
    float tw = static_cast<float>(texture->getTextureWidth());
    float th = static_cast<float>(texture->getTextureHeight());
    if (tw <= 0.0f || th <= 0.0f) return;
    float x0 = static_cast<float>(xDst), y0 = static_cast<float>(yDst);
    if ((originX != 0 || originY != 0) && boundFramebuffer() == originTarget) {
        x0 += static_cast<float>(originX);
        y0 += static_cast<float>(originY);
    }
    float p[8];
    quadPoints(p, x0, y0, x0 + static_cast<float>(wDst), y0 + static_cast<float>(hDst));
    float ph = static_cast<float>(texture->getHeight());
    float u0 = static_cast<float>(xSrc) / tw, u1 = (static_cast<float>(xSrc) + static_cast<float>(wSrc)) / tw;
    // Source rows are counted from the top but v from the bottom. For a picture 100 high in a
    // texture of 128, the full height runs from vTop 0.78125 down to vBottom 0.
    float vTop = (ph - static_cast<float>(ySrc)) / th;
    float vBottom = (ph - static_cast<float>(ySrc) - static_cast<float>(hSrc)) / th;
    float tc[8] = {u0, vTop, u1, vTop, u0, vBottom, u1, vBottom};
    setInkEffect(inkEffect, inkEffectParam);
    setTexture(texture);
    setVertices(p);
    setTexCoords(tc);
    drawQuad();
}

void CRenderer::useBlending(bool on) {
    flushDraws();
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void CRenderer::uploadTexture(ITexture* texture) {
    // The use is counted even when the texture is already on the GPU, since cleanUnused and
    // pruneTexture judge idleness by this count.
    texture->incrementCount();
    if (texture->getTextureID() == -1) {
        flushDraws();
        texture->uploadTexture();
        // Making the GPU copy binds it: the binding the cache knows is no longer the current one.
        currentTextureID = -1;
        // Textures with handle -1, such as off-screen pictures, stay out of the set, so
        // cleanMemory and pruning do not delete them.
        if (texture->getHandle() != -1) usedTextures.insert(texture);
    }
}

void CRenderer::removeTexture(ITexture* texture, bool cleanMem) {
    if (texture == nullptr) return;
    flushDraws();
    // The name is compared before deleteTexture, which may change what getTextureID returns.
    if (texture->getTextureID() == currentTextureID) currentTextureID = -1;
    texture->deleteTexture();
    if (cleanMem) texture->cleanMemory();
    usedTextures.erase(texture);
    // The prune list holds plain references: a texture removed (and perhaps freed) leaves it too.
    texturesToRemove.erase(std::remove(texturesToRemove.begin(), texturesToRemove.end(), texture),
                           texturesToRemove.end());
}

void CRenderer::updateViewport() {
    flushDraws();
    glViewport(0, 0, backingWidth, backingHeight);
}

void CRenderer::cleanMemory() {
    flushDraws();
    // Textures are deleted directly rather than through removeTexture, which would erase from the
    // set during this loop and invalidate its iterator.
    for (ITexture* t : usedTextures) {
        t->deleteTexture();
        t->resetCount();
    }
    usedTextures.clear();
    currentTextureID = -1;
}

void CRenderer::cleanUnused() {
    texturesToRemove.clear();
    for (ITexture* t : usedTextures) {
        // A count of 0 means no use since the previous call. Resetting the counts starts the next
        // period, so this call marks candidates and deletes nothing.
        if (t->getUsageCount() == 0) texturesToRemove.push_back(t);
        t->resetCount();
    }
}

void CRenderer::pruneTexture() {
    if (texturesToRemove.empty()) return;
    ITexture* t = texturesToRemove.back();
    texturesToRemove.pop_back();
    // One candidate is handled per call, which spreads the deletions out. The count is checked
    // again because a texture drawn since cleanUnused is in use once more and must stay.
    if (t->getUsageCount() == 0) removeTexture(t, true);
}

void CRenderer::clearPruneList() { texturesToRemove.clear(); }

void CRenderer::setClipWithX(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Queued draws still belong to the old clip. The target counts as touched because glClear
    // obeys the scissor box, so an earlier clear says nothing about the new area.
    flushDraws();
    targetTouched();
    glEnable(GL_SCISSOR_TEST);
    int32_t left = std::max(x, 0);
    int32_t w = std::max(std::min(width, currentWidth), 0);
    int32_t h = std::max(std::min(height, currentHeight), 0);
    // Rows count from the bottom of the current target, the screen or a bound off-screen texture.
    int64_t bottom = static_cast<int64_t>(currentHeight) - std::max(y, 0) - h;
    // With a target 320 high, y 20 and height 100 put the lower edge at 200. Width and height were
    // held at 0 or more because glScissor rejects negative ones.
    glScissor(left, static_cast<GLint>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)), w, h);
}

void CRenderer::resetClip() {
    flushDraws();
    targetTouched();
    glDisable(GL_SCISSOR_TEST);
}

void CRenderer::setBlendEquation(uint32_t mode) {
    // An unchanged mode returns without a flush, which lets draws with the same blending stay
    // queued together. The flush has to come before the GL call, or queued draws would take the
    // new mode.
    if (static_cast<int32_t>(mode) != currentBlendEquationA) {
        flushDraws();
        glBlendEquation(mode);
        currentBlendEquationA = static_cast<int32_t>(mode);
        // Both equations are set: the alpha one the cache knows must follow.
        currentBlendEquationB = static_cast<int32_t>(mode);
    }
}

void CRenderer::setBlendEquationSeperate(uint32_t colorMode, uint32_t alphaMode) {
    if (static_cast<int32_t>(colorMode) != currentBlendEquationA ||
        static_cast<int32_t>(alphaMode) != currentBlendEquationB) {
        flushDraws();
        glBlendEquationSeparate(colorMode, alphaMode);
        currentBlendEquationA = static_cast<int32_t>(colorMode);
        currentBlendEquationB = static_cast<int32_t>(alphaMode);
    }
}

void CRenderer::setBlendFunction(uint32_t sFactor, uint32_t dFactor) {
    if (static_cast<int32_t>(sFactor) != currentBlendFunctionA ||
        static_cast<int32_t>(dFactor) != currentBlendFunctionB) {
        flushDraws();
        glBlendFunc(sFactor, dFactor);
        currentBlendFunctionA = static_cast<int32_t>(sFactor);
        currentBlendFunctionB = static_cast<int32_t>(dFactor);
    }
}

void CRenderer::setBlendColorRed(float red, float green, float blue, float alpha) {
    if (red != cR || green != cG || blue != cB || alpha != cA) {
        flushDraws();
        applyCurrentColor(red, green, blue, alpha);
        cR = red, cG = green, cB = blue, cA = alpha;
    }
}

std::unique_ptr<CRenderer> createRendererForView(IRendererView* view) {
    auto es2 = std::make_unique<ES2Renderer>();
    if (es2->initWithView(view)) return es2;
    // The failed ES 2 renderer is destroyed before the ES 1 one is made, so its context and its
    // place in the live list are gone by then. If both fail the result is null, which the caller
    // has to check.
    es2.reset();
    auto es1 = std::make_unique<ES1Renderer>();
    if (es1->initWithView(view)) return es1;
    return nullptr;
}
