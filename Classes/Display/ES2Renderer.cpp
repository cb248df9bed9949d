/*
 * Quads are gathered in client memory and sent together in one indexed call. A primitive first
 * selects its shader through setInkEffect, then fills the pending arrays, and drawQuad appends
 * them to the batch. Everything in a batch shares one shader, projection and framebuffer, so
 * changing any of these goes through flushDraws first. Lines bypass the batch. Shaders are
 * compiled in initWithView, and those left unlinked are linked by setCurrentShader on first use.
 */
#include "ES2Renderer.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "GLLayer.h"
#include "Log.h"

namespace {

// Quads gathered before a call is sent regardless.
const int32_t kBatchQuads = 4096;
// Two triangles of a quad given in strip order (top-left, top-right, bottom-left, bottom-right).
const int kQuadTriangles[6] = {0, 1, 2, 2, 1, 3};

// The triangles of every quad a call can gather: each quad is sent as its four corners, and the
// driver shades four points a quad rather than six.
static_assert(kBatchQuads * 4 <= 65536, "a call's corners are numbered in 16 bits");
// Quad q owns corners 4q to 4q + 3, so quad 1 is sent as 4, 5, 6, 6, 5, 7. The last corner of a
// full batch is 16383. The table never changes, whatever the batch holds.
const std::array<uint16_t, kBatchQuads * 6> kBatchIndices = [] {
    std::array<uint16_t, kBatchQuads * 6> indices{};
    for (int32_t q = 0; q < kBatchQuads; q++)
        for (int i = 0; i < 6; i++)
            indices[static_cast<size_t>(q * 6 + i)] = static_cast<uint16_t>(q * 4 + kQuadTriangles[i]);
    return indices;
}();

// The programs, in the order of ES2Renderer::linkPending_, with the attributes and uniforms they use.
// Linking is where the driver makes its own copies of a program (near a MiB each on a software
// driver), and most frames draw with the sprites' program alone: that one is linked with the
// renderer, the others when first made current.
struct ProgramInfo {
    // A pointer to member, so one constant table serves every renderer; it is applied to an
    // instance with this->*.
    std::unique_ptr<CShader> ES2Renderer::*slot;
    const char* name;
    bool texCoord, colors, ink, ellipse, linkedAtOnce;
};
// The position in this table is also the index into linkPending_, so the two must stay in step.
const ProgramInfo kPrograms[] = {
    {&ES2Renderer::basicShader, "basic", true, false, false, false, true},
    {&ES2Renderer::defaultShader, "default", true, false, true, false, false},
    {&ES2Renderer::gradientShader, "gradient", false, true, true, false, false},
    {&ES2Renderer::defaultEllipseShader, "defaultEllipse", true, false, true, true, false},
    {&ES2Renderer::gradientEllipseShader, "gradientEllipse", false, true, true, true, false},
};

// Uniform locations exist only once a program is linked, so this follows linkStages. Just the
// uniforms flagged in the table row are asked for; the projection is common to all the programs.
void fetchUniforms(CShader* sh, const ProgramInfo& s) {
    if (s.texCoord) sh->fetchUniform("texture", UNIFORM_TEXTURE);
    sh->fetchUniform("projectionMatrix", UNIFORM_PROJECTIONMATRIX);
    if (s.ink) {
        sh->fetchUniform("inkEffect", UNIFORM_INKEFFECT);
        sh->fetchUniform("inkParam", UNIFORM_INKPARAM);
    }
    if (s.ellipse) {
        sh->fetchUniform("centerpos", UNIFORM_CENTERPOS);
        sh->fetchUniform("radius", UNIFORM_RADIUS);
    }
    if (s.ink) sh->fetchUniform("rgbCoeff", UNIFORM_RGBCOEFF);
}

}  // namespace

ES2Renderer::~ES2Renderer() {
    if (context && context->makeCurrent()) {
        destroyFrameBuffers();
        // The shaders are released here, while the context is current, rather than with the other
        // members after this body has ended.
        basicShader.reset();
        defaultShader.reset();
        defaultEllipseShader.reset();
        gradientShader.reset();
        gradientEllipseShader.reset();
    }
}

bool ES2Renderer::initWithView(IRendererView* v) {
    CRenderer::initWithView(v);
    platform::GLLayer* layer = v != nullptr ? v->rendererLayer() : nullptr;
    if (layer == nullptr) return false;
    context = layer->createContext(platform::GLApi::ES2);
    if (!context || !context->makeCurrent() || !loadShaders()) return false;
    openGLversion = 1;
    framePacer.init();
    // The drawable supplies the on-screen framebuffer and its colour buffer.
    defaultFramebuffer = layer->framebufferName();
    colorRenderbuffer = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    glEnable(GL_BLEND);
    usedTextures.clear();
    // Room for a full batch: four corners of two floats, or of four colour bytes, per quad.
    // drawQuad flushes at that count and clearing keeps the capacity, so gathering does not
    // reallocate.
    batchVertices_.reserve(static_cast<size_t>(kBatchQuads) * 8);
    batchTexCoords_.reserve(static_cast<size_t>(kBatchQuads) * 8);
    batchColors_.reserve(static_cast<size_t>(kBatchQuads) * 16);
    checkForError();
    return true;
}

bool ES2Renderer::resizeFromLayer(platform::GLLayer* layer) {
    if (layer == nullptr || !context) return false;
    // The layer takes the window's size before its backing size is read back below.
    layer->setSize(static_cast<int>(windowWidth), static_cast<int>(windowHeight));
    context->makeCurrent();
    // Quads gathered so far belong to the framebuffer bound until now, so they are sent before the
    // bind.
    flushDraws();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    readBackingSize(layer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    return finishResize(status == GL_FRAMEBUFFER_COMPLETE, status);
}

void ES2Renderer::destroyFrameBuffers() {
    // As zero marks an absent name, each one is reset after deletion and a repeated call does
    // nothing.
    if (defaultFramebuffer != 0) {
        GLuint f = defaultFramebuffer;
        glDeleteFramebuffers(1, &f);
        defaultFramebuffer = 0;
    }
    if (colorRenderbuffer != 0) {
        GLuint r = colorRenderbuffer;
        glDeleteRenderbuffers(1, &r);
        colorRenderbuffer = 0;
    }
}

// Makes the shader current, linking it first if that was put off. The shader must not be null.
// Calling it with the current shader costs nothing and does not break the batch.
void ES2Renderer::setCurrentShader(CShader* shader) {
    if (shader != currentShader) {
        // Comes before currentShader changes, because flushDraws sends the gathered quads with
        // currentShader.
        flushDraws();
        linkIfPending(shader);
        currentShader = shader;
        shader->bindShader();
        // Uniform values belong to one program, so a projection set while another shader was
        // current has not reached this one.
        shader->setProjectionMatrix(ortho);
    }
}

// With a null shader the ink decides: basicShader when there is neither an effect nor the
// INKEFFECT_RGBA flag, otherwise defaultShader. A given shader is kept, and effect 0 is passed to
// it as BOP_BLEND.
void ES2Renderer::setInkEffect(int32_t inkEffect, int32_t inkEffectParam, CShader* shader) {
    InkState ink = deriveInkEffect(inkEffect, inkEffectParam);
    if (shader != nullptr) {
        if (ink.effect == 0) ink.effect = BOP_BLEND;
    } else {
        shader = (ink.effect != 0 || (inkEffect & INKEFFECT_RGBA) != 0) ? defaultShader.get() : basicShader.get();
    }
    setCurrentShader(shader);
    currentShader->setInkEffect(ink.effect, ink.alpha);
    // basicShader has no rgbCoeff uniform fetched, so the multipliers are not sent to it.
    if (currentShader != basicShader.get()) currentShader->setRGBCoeff(ink.red, ink.green, ink.blue);
}

void ES2Renderer::setInkEffect(int32_t inkEffect, int32_t inkEffectParam) {
    setInkEffect(inkEffect, inkEffectParam, nullptr);
}

void ES2Renderer::setProjectionMatrix(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The gathered quads were placed for the old projection and viewport, so they are drawn before
    // either changes.
    flushDraws();
    float left = static_cast<float>(x), right = static_cast<float>(x) + static_cast<float>(width);
    float top = static_cast<float>(y), bottom = static_cast<float>(y) + static_cast<float>(height);
    // Column-major, with scale in 0 and 5 and translation in 12 and 13. For (0, 0, 640, 480),
    // ortho[5] is 2 / -480 and ortho[13] is 1, so y 0 maps to 1 at the top and y 480 to -1. An
    // empty side keeps zeros instead of dividing by zero.
    std::memset(ortho, 0, sizeof(ortho));
    if (right != left) {
        ortho[0] = 2.0f / (right - left);
        ortho[12] = -(right + left) / (right - left);
    }
    if (top != bottom) {
        ortho[5] = 2.0f / (top - bottom);
        ortho[13] = -(top + bottom) / (top - bottom);
    }
    ortho[10] = -1.0f;
    ortho[11] = -0.0f;
    ortho[15] = 1.0f;
    if (currentShader != nullptr) currentShader->setProjectionMatrix(ortho);
    glViewport(x, y, width, height);
}

void ES2Renderer::setTexture(ITexture* texture) {
    // The texture goes to the current shader, so the shader has to be selected first.
    if (currentShader != nullptr) currentShader->setTexture(texture);
}

// Copied, because the quad may be sent long after the caller's array is gone.
void ES2Renderer::setVertices(const float* points) { std::memcpy(pendingVertices_, points, sizeof(pendingVertices_)); }

void ES2Renderer::setTexCoords(const float* coords) {
    std::memcpy(pendingTexCoords_, coords, sizeof(pendingTexCoords_));
}

void ES2Renderer::setColors(const uint8_t* colors) { std::memcpy(pendingColors_, colors, sizeof(pendingColors_)); }

// Appends the pending quad to the batch. Texture coordinates and colours are added only if the
// current shader uses them, which keeps each array in step with the vertices. Without a shader
// nothing is gathered, so a non-empty batch implies a current shader.
void ES2Renderer::drawQuad() {
    if (currentShader == nullptr) return;
    targetTouched();
    batchVertices_.insert(batchVertices_.end(), pendingVertices_, pendingVertices_ + 8);
    if (currentShader->usesTexCoord)
        batchTexCoords_.insert(batchTexCoords_.end(), pendingTexCoords_, pendingTexCoords_ + 8);
    if (currentShader->usesColor) batchColors_.insert(batchColors_.end(), pendingColors_, pendingColors_ + 16);
    // The index table covers kBatchQuads quads, so a full batch is sent at once.
    if (++batchCount_ >= kBatchQuads) flushDraws();
}

void ES2Renderer::flushDraws() {
    // This also covers the time before the first shader is selected, when currentShader is still
    // null.
    if (batchCount_ == 0) return;
    currentShader->setVertices(batchVertices_.data());
    if (currentShader->usesTexCoord) currentShader->setTexCoords(batchTexCoords_.data());
    if (currentShader->usesColor) currentShader->setColors(batchColors_.data());
    // Six indices a quad: three gathered quads draw 18. The vertex arrays are cleared after this
    // call, not before, since the draw reads them.
    glDrawElements(GL_TRIANGLES, batchCount_ * 6, GL_UNSIGNED_SHORT, kBatchIndices.data());
    batchVertices_.clear();
    batchTexCoords_.clear();
    batchColors_.clear();
    batchCount_ = 0;
}

void ES2Renderer::bindRenderBuffer() {
    if (context) context->makeCurrent();
    bindFramebuffer(defaultFramebuffer);
}

uint32_t ES2Renderer::boundFramebuffer() {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return static_cast<uint32_t>(name);
}

void ES2Renderer::bindFramebuffer(uint32_t name) {
    // The gathered quads are meant for the framebuffer still bound, so they go before the switch.
    flushDraws();
    targetTouched();
    glBindFramebuffer(GL_FRAMEBUFFER, name);
}

// Finds the table row by comparing shader pointers. The flag is dropped on the first match, so
// each program is linked here at most once; a shader that is not pending passes through untouched.
void ES2Renderer::linkIfPending(CShader* shader) {
    for (size_t i = 0; i < std::size(kPrograms); i++) {
        if (!linkPending_[i] || (this->*kPrograms[i].slot).get() != shader) continue;
        linkPending_[i] = false;
        shader->linkStages();
        fetchUniforms(shader, kPrograms[i]);
    }
}

bool ES2Renderer::loadShaders() {
    for (size_t i = 0; i < std::size(kPrograms); i++) {
        const ProgramInfo& s = kPrograms[i];
        auto& slot = this->*s.slot;
        slot = std::make_unique<CShader>(this);
        bool compiled = slot->compileStages(s.name, s.texCoord, s.colors);
        linkPending_[i] = compiled && !s.linkedAtOnce;
        // Uniforms of a program waiting to be linked are fetched in linkIfPending, after its link.
        if (linkPending_[i]) continue;
        if (compiled) slot->linkStages();
        fetchUniforms(slot.get(), s);
    }
    return true;
}

// Shared by both gradient shapes. The shader must already be current, because drawQuad looks at it
// to decide which arrays to gather. The four packed colours are copied byte for byte, in the same
// corner order as the points.
void ES2Renderer::gradientQuad(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height) {
    float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
    float p[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    setVertices(p);
    std::memcpy(pendingColors_, colors, sizeof(pendingColors_));
    drawQuad();
}

void ES2Renderer::renderGradient(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t inkEffect, int32_t inkEffectParam) {
    setInkEffect(inkEffect, inkEffectParam, gradientShader.get());
    gradientQuad(colors, x, y, width, height);
}

void ES2Renderer::renderGradientEllipse(const uint32_t* colors, int32_t x, int32_t y, int32_t width, int32_t height,
                                        int32_t inkEffect, int32_t inkEffectParam) {
    setInkEffect(inkEffect, inkEffectParam, gradientEllipseShader.get());
    // Follows setInkEffect, which makes the ellipse shader current. The halves are whole numbers:
    // x 10 and width 25 give centre 22 and radius 12.
    currentShader->setEllipseCenterX(x + width / 2, y + height / 2, width / 2, height / 2);
    gradientQuad(colors, x, y, width, height);
}

void ES2Renderer::renderPatternEllipse(ITexture* texture, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t inkEffect, int32_t inkEffectParam) {
    if (texture == nullptr) return;
    TileRegion r;
    // False means there is nothing to tile, and the function leaves before the clip is touched.
    if (!tileRegion(texture, x, y, width, height, &r)) return;
    // Clips to the region to be covered, and the clip is reset once the tiles are drawn.
    setClipWithX(static_cast<int32_t>(r.x0), static_cast<int32_t>(r.y0), static_cast<int32_t>(r.x1 - r.x0),
                 static_cast<int32_t>(r.y1 - r.y0));
    uploadTexture(texture);
    setInkEffect(inkEffect, inkEffectParam, defaultEllipseShader.get());
    setTexture(texture);
    // The ellipse is measured from the requested rectangle, not from the clipped region, so its
    // shape does not depend on the clip.
    currentShader->setEllipseCenterX(x + width / 2, y + height / 2, width / 2, height / 2);
    drawTiles(texture, r, false);
    resetClip();
}

// Draws at once with the gradient shader, giving both ends the same colour. Red is taken from bits
// 16 to 23, green from 8 to 15 and blue from 0 to 7; alpha is 255.
void ES2Renderer::renderLineWithXA(int32_t xA, int32_t yA, int32_t xB, int32_t yB, int32_t color,
                                   int32_t thickness) {
    uint32_t c = static_cast<uint32_t>(color);
    uint8_t rgba[4] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255};
    uint8_t colors[8];
    std::memcpy(colors, rgba, 4);
    std::memcpy(colors + 4, rgba, 4);
    setInkEffect(0, 0, gradientShader.get());
    // Selecting the shader flushes only when it changes, so quads already gathered with the
    // gradient shader are sent here to keep them beneath the line.
    flushDraws();
    float p[4] = {static_cast<float>(xA), static_cast<float>(yA), static_cast<float>(xB), static_cast<float>(yB)};
    currentShader->setVertices(p);
    currentShader->setColors(colors);
    glLineWidth(static_cast<float>(thickness));
    targetTouched();
    glDrawArrays(GL_LINES, 0, 2);
}

// The new framebuffer is left bound, so the caller must bind its own target afterwards. The name
// is returned even when complete is false, and deleteFramebuffer releases it.
uint32_t ES2Renderer::createTextureFramebuffer(uint32_t texture, bool* complete) {
    flushDraws();
    targetTouched();
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    *complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return name;
}

void ES2Renderer::deleteFramebuffer(uint32_t name) {
    // The gathered quads may be meant for this framebuffer, and deleting the bound one makes GL
    // fall back to framebuffer 0.
    flushDraws();
    GLuint n = name;
    glDeleteFramebuffers(1, &n);
}
