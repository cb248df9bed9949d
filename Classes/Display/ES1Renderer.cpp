/*
 * Drawing goes straight to fixed-function OpenGL ES calls: each primitive here sets blending and
 * colour, hands GL its arrays, then draws at once. Between primitives the state rests at texturing
 * on and the colour array off; gradients and lines switch both and endColorArrayDraw switches them
 * back. initWithView must succeed first, since it makes the context current and looks up the
 * framebuffer entry points. Those pointers can be null, so they are tested before use.
 */
#include "ES1Renderer.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <cstdio>
#include <cstring>

#include "GLLayer.h"
#include "Log.h"

namespace {

// The address is cast to the type of the field that receives it, so the field's signature must
// match the named GL function.
template <typename F>
void load(F* fn, const char* name) {
    *fn = reinterpret_cast<F>(platform::glProcAddress(name));
}

}  // namespace

// Opaque white, so the alpha bytes hold a usable value before the first setColorAlpha.
ES1Renderer::ES1Renderer() { std::memset(cColor, 255, sizeof(cColor)); }

ES1Renderer::~ES1Renderer() {
    // GL deletes names in whichever context is current, so this one is made current first; if that
    // fails, nothing is deleted.
    if (context && context->makeCurrent()) destroyFrameBuffers();
}

// The order matters: the context is created and made current before the entry points are looked
// up, and those are loaded before bindFramebuffer needs one. A null view or layer returns false
// before any GL call.
bool ES1Renderer::initWithView(IRendererView* v) {
    CRenderer::initWithView(v);
    platform::GLLayer* layer = v != nullptr ? v->rendererLayer() : nullptr;
    if (layer == nullptr) return false;
    context = layer->createContext(platform::GLApi::ES1);
    if (!context || !context->makeCurrent()) return false;
    load(&fbo.bind, "glBindFramebufferOES");
    load(&fbo.gen, "glGenFramebuffersOES");
    load(&fbo.del, "glDeleteFramebuffersOES");
    load(&fbo.status, "glCheckFramebufferStatusOES");
    load(&fbo.texture2D, "glFramebufferTexture2DOES");
    load(&fbo.delRenderbuffers, "glDeleteRenderbuffersOES");
    openGLversion = 0;
    framePacer.init();
    defaultFramebuffer = layer->framebufferName();
    colorRenderbuffer = 0;
    bindFramebuffer(defaultFramebuffer);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    usedTextures.clear();
    std::memset(cColor, 255, sizeof(cColor));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The colour array is enabled just around the draws that use it; otherwise GL takes the single
    // current colour.
    glDisableClientState(GL_COLOR_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    checkForError();
    return true;
}

void ES1Renderer::destroyFrameBuffers() {
    // Name 0 means there is nothing to delete. Each name is zeroed after its deletion, which makes
    // a second call harmless.
    if (defaultFramebuffer != 0 && fbo.del != nullptr) {
        uint32_t f = defaultFramebuffer;
        fbo.del(1, &f);
        defaultFramebuffer = 0;
    }
    if (colorRenderbuffer != 0 && fbo.delRenderbuffers != nullptr) {
        uint32_t r = colorRenderbuffer;
        fbo.delRenderbuffers(1, &r);
        colorRenderbuffer = 0;
    }
}

void ES1Renderer::setTexture(ITexture* texture) {
    int32_t id = texture->getTextureID();
    // Binding is skipped when the texture is already bound. Code that binds behind the renderer's
    // back must set currentTextureID to -1, as CTextSurface::draw does, or a needed bind would be
    // skipped here.
    if (id != currentTextureID) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
        currentTextureID = id;
    }
}

// GL keeps the address and reads the floats at the draw call, so the caller's array must live
// until then.
void ES1Renderer::setVertices(const float* points) { glVertexPointer(2, GL_FLOAT, 0, points); }

void ES1Renderer::setTexCoords(const float* coords) { glTexCoordPointer(2, GL_FLOAT, 0, coords); }

void ES1Renderer::setColors(const uint8_t* colors) {
    // Three of every four bytes are copied; the alpha byte stays as setColorAlpha left it. The two
    // can therefore be called in either order, and GL is given the member array, which outlives
    // the call.
    for (int i = 0; i < 4; i++) std::memcpy(cColor + i * 4, colors + i * 4, 3);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, cColor);
}

void ES1Renderer::setColorAlpha(uint8_t alpha) {
    for (int i = 0; i < 4; i++) cColor[i * 4 + 3] = alpha;
}

void ES1Renderer::applyCurrentColor(float red, float green, float blue, float alpha) {
    glColor4f(red, green, blue, alpha);
}

// Turns the ink into a blend equation, blend factors and a current colour. Copy ignores the
// derived colour and uses opaque white.
void ES1Renderer::setInkEffect(int32_t inkEffect, int32_t inkEffectParam) {
    InkState ink = deriveInkEffect(inkEffect, inkEffectParam);
    switch (ink.effect) {
        case BOP_COPY:
            setBlendEquation(GL_FUNC_ADD_OES);
            setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            setBlendColorRed(1.0f, 1.0f, 1.0f, 1.0f);
            break;
        case BOP_INVERT:
            setBlendEquation(GL_FUNC_ADD_OES);
            setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            setBlendColorRed(ink.red, ink.green, ink.blue, ink.alpha);
            break;
        case BOP_ADD:
            setBlendEquation(GL_FUNC_ADD_OES);
            setBlendFunction(GL_SRC_ALPHA, GL_ONE);
            setBlendColorRed(ink.red, ink.green, ink.blue, ink.alpha);
            break;
        case BOP_SUB:
            // Reverse subtract gives destination minus source for the colour channels, while alpha
            // is still added. With both factors at one, a destination red of 200 and a source red
            // of 50 leave 150.
            setBlendEquationSeperate(GL_FUNC_REVERSE_SUBTRACT_OES, GL_FUNC_ADD_OES);
            setBlendFunction(GL_ONE, GL_ONE);
            setBlendColorRed(ink.red, ink.green, ink.blue, ink.alpha);
            break;
        default:
            setBlendEquation(GL_FUNC_ADD_OES);
            setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            setBlendColorRed(ink.red, ink.green, ink.blue, ink.alpha);
            // The ink's alpha also goes into the vertex colours, because a draw with the colour
            // array ignores the current colour. An alpha of 0.5 is stored as 127.
            setColorAlpha(static_cast<uint8_t>(ink.alpha * 255.0f));
            break;
    }
}

void ES1Renderer::setProjectionMatrix(int32_t x, int32_t y, int32_t width, int32_t height) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // An empty range is an error for glOrthof, so the projection then stays the identity. Passing
    // y + height as the bottom makes y grow downwards: for (0, 0, 640, 480), y 0 is the top edge
    // and 480 the bottom.
    if (width != 0 && height != 0)
        glOrthof(static_cast<float>(x), static_cast<float>(x) + static_cast<float>(width),
                 static_cast<float>(y) + static_cast<float>(height), static_cast<float>(y), 1.0f, -1.0f);
    glViewport(x, y, width, height);
}

void ES1Renderer::bindRenderBuffer() {
    if (context) context->makeCurrent();
    bindFramebuffer(defaultFramebuffer);
}

uint32_t ES1Renderer::boundFramebuffer() {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &name);
    return static_cast<uint32_t>(name);
}

void ES1Renderer::bindFramebuffer(uint32_t name) {
    targetTouched();
    if (fbo.bind != nullptr) fbo.bind(GL_FRAMEBUFFER_OES, name);
}

bool ES1Renderer::resizeFromLayer(platform::GLLayer* layer) {
    if (layer == nullptr || !context) return false;
    context->makeCurrent();
    bindFramebuffer(defaultFramebuffer);
    readBackingSize(layer);
    // The status is that of the bound framebuffer, hence the bind above. Without the entry point
    // it is 0, which counts as incomplete.
    uint32_t status = fbo.status != nullptr ? fbo.status(GL_FRAMEBUFFER_OES) : 0;
    return finishResize(status == GL_FRAMEBUFFER_COMPLETE_OES, status);
}

void ES1Renderer::endColorArrayDraw() {
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    // A draw with the colour array leaves GL's current colour at the last vertex colour: the cached
    // current colour no longer holds.
    cR = cG = cB = cA = -1.0f;
}

void ES1Renderer::renderGradient(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t inkEffect, int32_t inkEffectParam) {
    float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
    // Corners in strip order, the same order as the four colours: (10, 20) sized 30 by 40 gives
    // (10, 20), (40, 20), (10, 60), (40, 60).
    float p[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    uint8_t bytes[16];
    std::memcpy(bytes, colors, sizeof(bytes));
    glEnableClientState(GL_COLOR_ARRAY);
    glDisable(GL_TEXTURE_2D);
    // Set before the ink, so that the default ink can replace it with its own alpha.
    setColorAlpha(255);
    setInkEffect(inkEffect, inkEffectParam);
    setVertices(p);
    setColors(bytes);
    targetTouched();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    endColorArrayDraw();
}

void ES1Renderer::renderLineWithXA(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t color,
                                   int32_t thickness) {
    uint32_t c = static_cast<uint32_t>(color);
    // Two vertices are drawn, but setColors reads four colours, so all sixteen bytes are filled.
    // 0xFF8000 becomes 255, 128, 0.
    uint8_t bytes[16] = {};
    for (int i = 0; i < 4; i++) {
        bytes[i * 4] = static_cast<uint8_t>(c >> 16);
        bytes[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
        bytes[i * 4 + 2] = static_cast<uint8_t>(c);
        bytes[i * 4 + 3] = 255;
    }
    glEnableClientState(GL_COLOR_ARRAY);
    glDisable(GL_TEXTURE_2D);
    setInkEffect(0, 0);
    // Set after the ink, so the line is opaque whatever alpha the ink call stored.
    setColorAlpha(255);
    float p[4] = {static_cast<float>(xA), static_cast<float>(yA), static_cast<float>(xB), static_cast<float>(yB)};
    setVertices(p);
    setColors(bytes);
    glLineWidth(static_cast<float>(thickness));
    targetTouched();
    glDrawArrays(GL_LINES, 0, 2);
    endColorArrayDraw();
}

// Attaches level 0 of the texture to a new framebuffer and leaves that framebuffer bound, so the
// caller has to bind its own target again. A name is returned even when incomplete and still has
// to be deleted; 0 means an entry point is absent.
uint32_t ES1Renderer::createTextureFramebuffer(uint32_t texture, bool* complete) {
    uint32_t name = 0;
    *complete = false;
    if (fbo.gen == nullptr || fbo.bind == nullptr || fbo.texture2D == nullptr || fbo.status == nullptr) return 0;
    targetTouched();
    fbo.gen(1, &name);
    fbo.bind(GL_FRAMEBUFFER_OES, name);
    fbo.texture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    *complete = fbo.status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
    return name;
}

void ES1Renderer::deleteFramebuffer(uint32_t name) {
    if (fbo.del != nullptr) fbo.del(1, &name);
}
