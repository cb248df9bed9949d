// A renderer that draws nothing and records each textured quad: the target bound, the texture, the
// target and source rectangles in pixels and the ink. Off-screen textures made on it get framebuffer
// names of its own, and it records the names deleted, so that a test sees when a texture is released.
// Tests and fuzz targets use it where exact rectangles matter; it needs no OpenGL context.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CRenderer.h"
#include "GLLayer.h"
#include "ITexture.h"

struct RecordedDraw {
    uint32_t target = 0;  // framebuffer bound, 0 for the screen
    ITexture* texture = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;      // target rectangle (negative sizes as drawn)
    int32_t xs = 0, ys = 0, ws = 0, hs = 0;  // source rectangle in the texture's pixels
    int32_t ink = 0, inkParam = 0;
};

class RecordingRenderer : public CRenderer {
public:
    std::vector<RecordedDraw> draws;
    std::vector<uint32_t> deletedFramebuffers;
    uint32_t bound = 0, nextFramebuffer = 1;
    // When false, quads are counted and not kept (long runs).
    bool keep = true;
    int64_t quads = 0;

    RecordingRenderer(int32_t width, int32_t height) {
        backingWidth = currentWidth = width;
        backingHeight = currentHeight = height;
    }

    void setTexture(ITexture* t) override { texture_ = t; }
    void setVertices(const float* p) override { std::memcpy(points_, p, sizeof(points_)); }
    void setTexCoords(const float* c) override { std::memcpy(coords_, c, sizeof(coords_)); }
    void setColors(const uint8_t*) override {}
    void setInkEffect(int32_t e, int32_t p) override { ink_ = e, inkParam_ = p; }
    void setProjectionMatrix(int32_t, int32_t, int32_t, int32_t) override {}
    void renderLineWithXA(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void renderGradientEllipse(const uint32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void renderPatternEllipse(ITexture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void renderGradient(const uint32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    uint32_t boundFramebuffer() override { return bound; }
    void bindFramebuffer(uint32_t name) override { bound = name; }
    uint32_t createTextureFramebuffer(uint32_t, bool* complete) override {
        *complete = true;
        bound = nextFramebuffer++;
        return bound;
    }
    void deleteFramebuffer(uint32_t name) override { deletedFramebuffers.push_back(name); }
    void drawQuad() override {
        quads++;
        if (!keep) return;
        RecordedDraw d;
        d.target = bound;
        d.texture = texture_;
        d.x = static_cast<int32_t>(std::lround(points_[0]));
        d.y = static_cast<int32_t>(std::lround(points_[1]));
        d.w = static_cast<int32_t>(std::lround(points_[6] - points_[0]));
        d.h = static_cast<int32_t>(std::lround(points_[7] - points_[1]));
        if (texture_ != nullptr) {
            double tw = texture_->getTextureWidth(), th = texture_->getTextureHeight(), ph = texture_->getHeight();
            d.xs = static_cast<int32_t>(std::lround(coords_[0] * tw));
            d.ws = static_cast<int32_t>(std::lround((coords_[2] - coords_[0]) * tw));
            d.ys = static_cast<int32_t>(std::lround(ph - coords_[1] * th));
            d.hs = static_cast<int32_t>(std::lround((coords_[1] - coords_[5]) * th));
        }
        d.ink = ink_;
        d.inkParam = inkParam_;
        draws.push_back(d);
    }

private:
    ITexture* texture_ = nullptr;
    float points_[8] = {};
    float coords_[8] = {};
    int32_t ink_ = 0, inkParam_ = 0;
};
