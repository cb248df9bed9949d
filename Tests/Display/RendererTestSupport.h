// Headless renderers for the display tests and benchmarks: an offscreen drawable, a view that hands
// it to the renderer, and a plain RGBA texture that conforms to ITexture.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CRenderer.h"
#include "ES1Renderer.h"
#include "ES2Renderer.h"
#include "GLLayer.h"
#include "ITexture.h"
#include "PixelReadback.h"

class TestView : public IRendererView {
public:
    platform::GLLayer* layer = nullptr;
    float width = 0, height = 0;
    IRendererApplication* app = nullptr;
    platform::GLLayer* rendererLayer() override { return layer; }
    float applicationWidth() override { return width; }
    float applicationHeight() override { return height; }
    IRendererApplication* rendererApplication() override { return app; }
};

// A renderer of the asked back end on an offscreen drawable of the given size, resized and ready to
// draw (bound, viewport, blending on). Null renderer when no context can be made.
struct HeadlessRenderer {
    std::unique_ptr<platform::GLLayer> layer;
    TestView view;
    std::unique_ptr<CRenderer> renderer;

    HeadlessRenderer(bool es1, int width, int height, bool forceES1 = false) {
        platform::GLLayerOptions o;
        o.width = width;
        o.height = height;
        o.headless = true;
        o.forceES1 = forceES1;
        layer = platform::GLLayer::create(o);
        if (!layer) return;
        keepDriverLoaded();
        view.layer = layer.get();
        view.width = static_cast<float>(width);
        view.height = static_cast<float>(height);
        if (forceES1) {
            renderer = createRendererForView(&view);
        } else if (es1) {
            auto r = std::make_unique<ES1Renderer>();
            if (r->initWithView(&view)) renderer = std::move(r);
        } else {
            auto r = std::make_unique<ES2Renderer>();
            if (r->initWithView(&view)) renderer = std::move(r);
        }
        if (!renderer || !renderer->resizeFromLayer(layer.get())) {
            renderer.reset();
            return;
        }
        renderer->bindRenderBuffer();
        renderer->updateViewport();
        renderer->useBlending(true);
    }
    // Mesa keeps a few allocations for the life of the process and unloads its driver at exit; kept
    // loaded, those allocations have named stacks that the leak checker's suppressions match.
    static void keepDriverLoaded() {
        static bool done = false;
        if (done) return;
        done = true;
        for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libglapi.so.0"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    }
    ~HeadlessRenderer() {
        renderer.reset();
        layer.reset();
    }
    // RGBA of one pixel of the current target (y from the top).
    std::vector<uint8_t> pixel(int x, int y) {
        renderer->flush();
        return platform::readPixelsRGBA(x, y, 1, 1, renderer->currentHeight);
    }
};

// Checks the pixel at (x, y) of the headless target against a colour written 0xAABBGGRR.
inline void expectPixelColour(HeadlessRenderer& h, int x, int y, uint32_t abgr) {
    auto p = h.pixel(x, y);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], abgr & 0xFF) << "red at " << x << "," << y;
    EXPECT_EQ(p[1], (abgr >> 8) & 0xFF) << "green at " << x << "," << y;
    EXPECT_EQ(p[2], (abgr >> 16) & 0xFF) << "blue at " << x << "," << y;
}

class TestTexture : public ITexture {
public:
    int32_t width, height, texWidth, texHeight, handle;
    std::vector<uint8_t> pixels;  // RGBA rows from the top, width x height
    int32_t textureID = -1;
    int32_t usage = 0;
    int32_t uploads = 0, deletes = 0, cleans = 0;
    bool resample = false;
    float coords[8];

    // Pixels from a function of (x, y) answering 0xAABBGGRR (red in the low byte).
    template <typename F>
    TestTexture(int32_t w, int32_t h, F colourAt, int32_t handleValue = 1)
        : width(w), height(h), texWidth(pow2(w)), texHeight(pow2(h)), handle(handleValue) {
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint32_t c = colourAt(x, y);
                uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
                p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c >> 16), p[3] = static_cast<uint8_t>(c >> 24);
            }
        float u = static_cast<float>(w) / static_cast<float>(texWidth);
        float v = static_cast<float>(h) / static_cast<float>(texHeight);
        float tc[8] = {0, 0, u, 0, 0, v, u, v};
        for (int i = 0; i < 8; i++) coords[i] = tc[i];
    }
    ~TestTexture() override { deleteTexture(); }
    static int32_t pow2(int32_t v) {
        int32_t t = 1;
        while (t < v) t *= 2;
        return t;
    }
    int32_t getHandle() override { return handle; }
    int32_t uploadTexture() override {
        if (textureID != -1) return 0;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        GLint filter = resample ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (width > 0 && height > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        textureID = static_cast<int32_t>(name);
        uploads++;
        return texWidth * texHeight * 4;
    }
    int32_t deleteTexture() override {
        if (textureID == -1) return 0;
        GLuint name = static_cast<GLuint>(textureID);
        glDeleteTextures(1, &name);
        textureID = -1;
        deletes++;
        return texWidth * texHeight * 4;
    }
    int32_t getTextureID() override { return textureID; }
    int32_t getWidth() override { return width; }
    int32_t getHeight() override { return height; }
    int32_t getTextureWidth() override { return texWidth; }
    int32_t getTextureHeight() override { return texHeight; }
    const float* getTextureCoordinates() override { return coords; }
    void generateMipMaps() override {}
    int32_t getUsageCount() override { return usage; }
    void resetCount() override { usage = 0; }
    void incrementCount() override { usage++; }
    void cleanMemory() override { cleans++; }
    void setResampling(bool r) override { resample = r; }
    bool getResampling() override { return resample; }
};
