// An off-screen picture: an RGBA texture with a framebuffer of its own, which the renderer can draw
// into and then draw like any texture. Its rows are stored bottom-up; the renderer's stretched draws
// show it upright.
#pragma once

#include <cstdint>

#include "ITexture.h"

class CRenderer;

class CRenderToTexture : public ITexture {
public:
    uint32_t framebuffer = 0;
    int32_t width = 0, height = 0;
    int32_t textureWidth = 16, textureHeight = 16;
    uint32_t textureID = 0;
    CRenderer* renderer = nullptr;
    int32_t openGLversion = 0;
    float textureCoordinates[8] = {};
    int32_t previousBuffer = 0;
    int32_t prevWidth = 0, prevHeight = 0;
    bool isUploaded = false;
    bool useResampling = false;
    bool complete = false;  // the framebuffer can be drawn into

    // The application's renderer draws into it (initWithWidth:andHeight:andRunApp: with app->renderer).
    // Its texture is the smallest power of two that holds it, or with exactSize its own size.
    CRenderToTexture(int32_t width, int32_t height, CRenderer* renderer, bool exactSize = false);
    ~CRenderToTexture() override;
    CRenderToTexture(const CRenderToTexture&) = delete;
    CRenderToTexture& operator=(const CRenderToTexture&) = delete;

    static uint32_t newEmptyTextureWithWidth(int32_t w, int32_t h);
    void bindFrameBuffer();
    void unbindFrameBuffer();
    void fillWithColor(int32_t color);
    void fillWithColor(int32_t color, uint8_t alpha);
    void clearColorChannelWithColor(int32_t color);
    void clearWithAlpha(float alpha);
    void clearAlphaChannel(float alpha);
    void copyAlphaFrom(CRenderToTexture* source);

    int32_t getHandle() override { return -1; }
    int32_t uploadTexture() override;
    int32_t deleteTexture() override;
    int32_t getTextureID() override { return static_cast<int32_t>(textureID); }
    int32_t getWidth() override { return width; }
    int32_t getHeight() override { return height; }
    int32_t getTextureWidth() override { return textureWidth; }
    int32_t getTextureHeight() override { return textureHeight; }
    const float* getTextureCoordinates() override { return textureCoordinates; }
    void generateMipMaps() override {}
    int32_t getUsageCount() override { return 1; }
    void resetCount() override {}
    void incrementCount() override {}
    void cleanMemory() override {}
    void setResampling(bool resample) override { useResampling = resample; }
    bool getResampling() override { return useResampling; }

private:
    // Runs a fill on this picture's framebuffer and binds the one bound before again.
    template <typename Fill>
    void onOwnFramebuffer(Fill fill);
};
