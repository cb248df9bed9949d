// One picture of the engine: an image of the bank decoded from the data file, the picture of a text
// surface, or a picture made at run time. Owns its pixels (freed after the upload and inflated again
// on demand when they come from the data file), its OpenGL ES texture, its collision masks and its
// colour replacements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CMask.h"
#include "ITexture.h"

class CFile;
namespace platform {
struct RgbaImage;
}

// What images need of their application: the two masks answered last, which a collision test may
// still be holding. The application object keeps one and hands its address to its images and bank;
// a new frame clears both fields.
struct CMaskHistory {
    CMask* firstMask = nullptr;
    CMask* secondMask = nullptr;
    void add(CMask* m) {
        secondMask = firstMask;
        firstMask = m;
    }
    bool holds(const CMask* m) const { return m != nullptr && (m == firstMask || m == secondMask); }
    void forget(const CMask* m) {
        if (firstMask == m) firstMask = nullptr;
        if (secondMask == m) secondMask = nullptr;
    }
};

struct ReplacedColor {
    uint8_t oldRed, oldGreen, oldBlue;
    uint8_t newRed, newGreen, newBlue;
    uint8_t applied;
};

struct RotatedMask {
    std::unique_ptr<CMask> mask;
    int32_t angle = 0;
    double scaleX = 1, scaleY = 1;
    int64_t tick = 0;  // milliseconds
};

class CImage : public ITexture {
public:
    CMaskHistory* app = nullptr;
    int16_t handle = -1;
    int16_t width = 0, height = 0;
    int16_t xSpot = 0, ySpot = 0, xAP = 0, yAP = 0;
    int16_t useCount = 0;
    int32_t chunkSize = 0;
    std::unique_ptr<std::vector<RotatedMask>> maskRotation;  // made on first need
    std::unique_ptr<std::vector<ReplacedColor>> replacedColors;
    int16_t format = 0, flags = 0, bytesPrPixel = 4;
    int32_t openGLmode = 0, openGLformat = 0;
    bool coordsAreSwapped = false;
    std::vector<uint8_t> data;  // the pixels while hasData
    bool hasData = false;
    std::unique_ptr<CMask> mask, maskPlatform;
    int32_t lineWidth = 0, bLineWidth = 0;
    int32_t textureId = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    float textureCoordinates[8] = {};
    bool bCanRelease = false;
    int32_t offset = 0;
    CFile* file = nullptr;
    bool hasMipMaps = false;
    int32_t usageCount = 0;
    bool useResampling = false;
    bool isUploading = false;

    CImage() = default;
    ~CImage() override;
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    static std::unique_ptr<CImage> init();
    static std::unique_ptr<CImage> initWithApp(CMaskHistory* app);
    // Reads an image record at the reader's position; false (with a log line) for a damaged record.
    bool load(CFile& reader);
    // Reads the handle and skips the record; false when the record is cut short.
    bool loadHandle(CFile& reader);
    static std::unique_ptr<CImage> initWithWidth(int32_t w, int32_t h);
    // A 32-bit image holding a copy of w x h pixels (bytes red, green, blue, alpha).
    static std::unique_ptr<CImage> initWithBitmap(int32_t w, int32_t h, const uint32_t* pixels);
    // A picture decoded from a file (straight alpha, bytes red, green, blue, alpha).
    static std::unique_ptr<CImage> loadUIImage(const platform::RgbaImage& picture);
    static std::unique_ptr<CImage> createFullColorImage(CImage* source);

    static int getFormatByteSize(int format);
    static uint32_t getReducedColorFromRed(uint32_t red, uint32_t green, uint32_t blue, int32_t format);

    int32_t getPixel(int32_t x, int32_t y);
    // The full-colour copy as a picture: premultiplied bytes red, green, blue, alpha.
    std::unique_ptr<platform::RgbaImage> getCGImage();
    void copyImage(CImage* source);
    void resizeWithWidth(int32_t w, int32_t h);
    void loadBitmap(int32_t w, int32_t h, const uint32_t* pixels);

    CMask* getMask(int32_t maskFlags);
    CMask* getMask(int32_t maskFlags, int32_t angle, double scaleX, double scaleY);
    // A mask getMask answered and that the application still holds (so none was dropped since),
    // answered again as getMask would answer it.
    CMask* answerMaskAgain(CMask* m) {
        if (app != nullptr) app->add(m);
        return m;
    }
    void replaceColors();
    void replaceColor(ReplacedColor& record);

    bool reload();
    void cleanPixelBuffer();
    void calculateTextureSize();
    void updateFilter();
    int32_t reUploadTexture();

    // ITexture
    int32_t getHandle() override { return handle; }
    int32_t uploadTexture() override;
    int32_t deleteTexture() override;
    int32_t getTextureID() override { return textureId; }
    int32_t getWidth() override { return width; }
    int32_t getHeight() override { return height; }
    int32_t getTextureWidth() override { return textureWidth; }
    int32_t getTextureHeight() override { return textureHeight; }
    const float* getTextureCoordinates() override { return textureCoordinates; }
    void generateMipMaps() override;
    int32_t getUsageCount() override { return usageCount; }
    void resetCount() override { usageCount = 0; }
    void incrementCount() override { usageCount++; }
    void cleanMemory() override;
    void setResampling(bool resample) override;
    bool getResampling() override { return useResampling; }

    std::string description() const;

private:
    bool inflatePixels();
    void computeLineWidths();
    void sendPixels(bool fresh);
    void releaseMask(std::unique_ptr<CMask>& m);
    CMask* ensureMask(int32_t maskFlags);
};
