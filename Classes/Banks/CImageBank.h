// The application's images by handle: the image bank chunk is indexed when the data file opens; each
// frame start decodes the images newly needed, keeps those already decoded and releases the others.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CImage.h"

class CFile;
class CRenderer;

struct ImageInfo {
    int8_t isFound = 0;
    int16_t width = 0, height = 0;
    int16_t xSpot = 0, ySpot = 0;
    int16_t xAP = 0, yAP = 0;
};

class CImageBank {
public:
    CMaskHistory* runApp = nullptr;  // the application's mask history (plain reference)
    CFile* file = nullptr;           // the application's data-file reader (plain reference)
    // The application's renderer (plain reference): every image the bank releases leaves it first
    // (removeTexture with cleanMemory false), so that it never reaches a freed image. Without one an
    // image deletes its own texture.
    CRenderer* renderer = nullptr;

    std::vector<std::unique_ptr<CImage>> images;  // an entry may be empty
    int32_t nHandlesReel = 0;
    int32_t nHandlesTotal = 0;
    int32_t nImages = 0;
    std::vector<int32_t> offsetsToImages;
    std::vector<int16_t> handleToIndex;
    std::vector<int16_t> useCount;

    static std::unique_ptr<CImageBank> initWithApp(CMaskHistory* app, CFile* dataFile);
    CImageBank() = default;
    // Releases every image, through the renderer.
    ~CImageBank();
    CImageBank(const CImageBank&) = delete;
    CImageBank& operator=(const CImageBank&) = delete;

    // Indexes the chunk at the reader's position; false (with a log line) when it is damaged.
    bool preLoad();
    void resetToLoad();
    void setToLoad(int16_t handle);
    int16_t enumerate(int16_t handle);
    void load();
    CImage* getImageFromHandle(int16_t handle);
    CImage* getImageFromIndex(int16_t index);
    void cleanMemory();
    void loadImageList(const int16_t* handles, int32_t count);
    int16_t addImageCompare(CImage* image, int16_t xSpot, int16_t ySpot, int16_t xAP, int16_t yAP);
    int16_t addImage(CImage* image, int16_t xSpot, int16_t ySpot, int16_t xAP, int16_t yAP, int16_t count);
    void delImage(int16_t handle);
    ImageInfo getImageInfoEx(int16_t handle, int32_t angle, float scaleX, float scaleY);

private:
    std::unique_ptr<CImage> readImage(int handle);
    void release(std::unique_ptr<CImage> image);
    size_t freeEntry();
};
