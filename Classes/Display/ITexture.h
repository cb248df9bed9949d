// What the renderer can draw: bank images and off-screen textures conform.
#pragma once

#include <cstdint>

class ITexture {
public:
    virtual ~ITexture() = default;
    // Image-bank handle; -1 for a texture the renderer must not track (never pruned).
    virtual int32_t getHandle() = 0;
    // Makes the GPU copy when there is none; answers the bytes it uses, 0 when nothing was made.
    virtual int32_t uploadTexture() = 0;
    // Deletes the GPU copy; answers the bytes freed.
    virtual int32_t deleteTexture() = 0;
    // OpenGL texture name; -1 while there is no GPU copy.
    virtual int32_t getTextureID() = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    // Size of the GPU texture (a power of two).
    virtual int32_t getTextureWidth() = 0;
    virtual int32_t getTextureHeight() = 0;
    // Texture coordinates of the picture's four corners, in quad order: 8 floats.
    virtual const float* getTextureCoordinates() = 0;
    virtual void generateMipMaps() = 0;
    virtual int32_t getUsageCount() = 0;
    virtual void resetCount() = 0;
    virtual void incrementCount() = 0;
    // Frees what can be rebuilt (pixel copies, masks).
    virtual void cleanMemory() = 0;
    virtual void setResampling(bool resample) = 0;
    virtual bool getResampling() = 0;
};
