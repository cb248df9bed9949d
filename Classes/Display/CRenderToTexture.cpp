/*
 * Gives a picture its texture and framebuffer, switches the renderer between that framebuffer and
 * the one bound before, and clears colour and alpha together or apart. bindFrameBuffer and
 * unbindFrameBuffer form a pair around ordinary drawing: the first saves the target and its size
 * in the object, the second puts them back. The fills need no such pair, since they bind the
 * framebuffer for one clear and restore the old one themselves. With a null renderer no GL object
 * is made, and the binding and filling methods do nothing. The renderer must outlive the picture,
 * because the destructor still uses it.
 */
#include "CRenderToTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "CRenderer.h"
#include "Log.h"

namespace {

float channel(uint32_t color, int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; }

// The smallest power of two of at least 16 that holds the size.
int32_t textureSize(int32_t size) {
    // Sizes up to 16, zero and negative ones too, give 16, and 100 gives 128. The bound at 2^30
    // ends the doubling before an int32_t would overflow.
    int32_t t = 16;
    while (t < size && t < (1 << 30)) t *= 2;
    return t;
}

}  // namespace

CRenderToTexture::CRenderToTexture(int32_t w, int32_t h, CRenderer* r, bool exactSize)
    : width(w), height(h), renderer(r) {
    openGLversion = r != nullptr ? r->openGLversion : 0;
    textureWidth = exactSize ? std::max(width, 1) : textureSize(width);
    textureHeight = exactSize ? std::max(height, 1) : textureSize(height);
    // The picture fills only a corner of a rounded texture: a width of 100 in 128 gives u =
    // 0.78125, while a positive exact size gives 1.0.
    float u = static_cast<float>(width) / static_cast<float>(textureWidth);
    float v = static_cast<float>(height) / static_cast<float>(textureHeight);
    const float tc[8] = {0.0f, 0.0f, u, 0.0f, 0.0f, v, u, v};
    for (int i = 0; i < 8; i++) textureCoordinates[i] = tc[i];
    if (renderer == nullptr) return;
    renderer->flushDraws();
    textureID = newEmptyTextureWithWidth(textureWidth, textureHeight);
    // Creating the texture bound it without the cache knowing, so the cached name is dropped;
    // otherwise a later draw could skip a bind it needs.
    renderer->currentTextureID = -1;
    uint32_t remembered = renderer->boundFramebuffer();
    framebuffer = renderer->createTextureFramebuffer(textureID, &complete);
    if (!complete) platform::logLine("Error: Could not create framebuffer!");
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->bindFramebuffer(remembered);
}

CRenderToTexture::~CRenderToTexture() {
    if (renderer == nullptr) return;
    renderer->flushDraws();
    if (static_cast<int32_t>(textureID) == renderer->currentTextureID) renderer->currentTextureID = -1;
    if (textureID != 0) glDeleteTextures(1, &textureID);
    if (framebuffer != 0) renderer->deleteFramebuffer(framebuffer);
}

uint32_t CRenderToTexture::newEmptyTextureWithWidth(int32_t w, int32_t h) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

void CRenderToTexture::bindFrameBuffer() {
    if (renderer == nullptr) return;
    // There is one set of saved values per picture, so binding the same picture twice without
    // unbinding loses the first target. Different pictures can be nested if they are unbound in
    // reverse order.
    prevWidth = renderer->currentWidth;
    prevHeight = renderer->currentHeight;
    previousBuffer = static_cast<int32_t>(renderer->boundFramebuffer());
    renderer->bindFramebuffer(framebuffer);
    renderer->currentWidth = width;
    renderer->currentHeight = height;
    renderer->setProjectionMatrix(0, 0, width, height);
    renderer->forgetCachedState();
}

void CRenderToTexture::unbindFrameBuffer() {
    if (renderer == nullptr) return;
    renderer->bindFramebuffer(static_cast<uint32_t>(previousBuffer));
    renderer->currentWidth = prevWidth;
    renderer->currentHeight = prevHeight;
    renderer->setProjectionMatrix(static_cast<int32_t>(renderer->topLeftX), static_cast<int32_t>(renderer->topLeftY),
                                  prevWidth, prevHeight);
    renderer->forgetCachedState();
}

template <typename Fill>
void CRenderToTexture::onOwnFramebuffer(Fill fill) {
    if (renderer == nullptr) return;
    uint32_t before = renderer->boundFramebuffer();
    renderer->bindFramebuffer(framebuffer);
    fill();
    renderer->bindFramebuffer(before);
}

void CRenderToTexture::fillWithColor(int32_t color) { fillWithColor(color, 255); }

void CRenderToTexture::fillWithColor(int32_t color, uint8_t alpha) {
    uint32_t c = static_cast<uint32_t>(color);
    onOwnFramebuffer([&] {
        glClearColor(channel(c, 16), channel(c, 8), channel(c, 0), static_cast<float>(alpha) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    });
}

void CRenderToTexture::clearColorChannelWithColor(int32_t color) {
    uint32_t c = static_cast<uint32_t>(color);
    onOwnFramebuffer([&] {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glClearColor(channel(c, 16), channel(c, 8), channel(c, 0), 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    });
}

void CRenderToTexture::clearWithAlpha(float alpha) {
    onOwnFramebuffer([&] {
        glClearColor(0.0f, 0.0f, 0.0f, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
    });
}

void CRenderToTexture::clearAlphaChannel(float alpha) {
    onOwnFramebuffer([&] {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    });
}

void CRenderToTexture::copyAlphaFrom(CRenderToTexture* source) {
    if (renderer == nullptr || source == nullptr) return;
    bindFrameBuffer();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    renderer->renderBlitFull(source);
    // Queued draws must reach GL while only alpha is writable and this framebuffer is bound;
    // flushed later, they would write colour as well.
    renderer->flushDraws();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    unbindFrameBuffer();
}

int32_t CRenderToTexture::uploadTexture() {
    isUploaded = true;
    return 0;
}

int32_t CRenderToTexture::deleteTexture() {
    isUploaded = false;
    return 0;
}
