/*
 * Holds images by handle, with offsetsToImages locating records in the file and handleToIndex
 * locating loaded entries. preLoad indexes the records, setToLoad counts the handles wanted, and
 * load reads, keeps or releases images to match. Between loads, loadImageList brings in further
 * file images and addImage stores copies under handles from nHandlesReel upwards, which last until
 * delImage drops their final use or the next load. Images leave through release, so that their
 * textures go with them.
 */
#include "CImageBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CFile.h"
#include "CRenderer.h"
#include "Log.h"

std::unique_ptr<CImageBank> CImageBank::initWithApp(CMaskHistory* app, CFile* dataFile) {
    auto bank = std::make_unique<CImageBank>();
    bank->runApp = app;
    bank->file = dataFile;
    return bank;
}

CImageBank::~CImageBank() {
    // The textures are given up here, while the images still exist, so a renderer that is set must
    // still be alive.
    for (auto& image : images) release(std::move(image));
}

bool CImageBank::preLoad() {
    if (file == nullptr) return false;
    int handles = file->readAShort();
    int records = file->readAShort();
    if (file->failed() || handles < 0 || records < 0) {
        platform::logLine("The image bank is damaged");
        return false;
    }
    nHandlesReel = handles;
    // Position 0 marks a handle without a record; no record can start there, because the two
    // counts come first.
    offsetsToImages.assign(static_cast<size_t>(handles), 0);
    CImage scratch;
    for (int i = 0; i < records; i++) {
        int32_t position = file->getFilePointer();
        // A handle outside the announced range would write beyond the table, so the whole bank is
        // refused and its tables are emptied.
        if (!scratch.loadHandle(*file) || scratch.handle < 0 || scratch.handle >= handles) {
            platform::logFormat("The image bank is damaged at image record %i", i);
            nHandlesReel = nHandlesTotal = 0;
            offsetsToImages.clear();
            useCount.clear();
            return false;
        }
        offsetsToImages[static_cast<size_t>(scratch.handle)] = position;
    }
    useCount.assign(static_cast<size_t>(handles), 0);
    for (auto& image : images) release(std::move(image));
    images.clear();
    handleToIndex.clear();
    nImages = 0;
    nHandlesTotal = nHandlesReel;
    return true;
}

void CImageBank::resetToLoad() { std::fill(useCount.begin(), useCount.end(), 0); }

void CImageBank::setToLoad(int16_t handle) {
    // Handles without a record are ignored, so load never tries to read them.
    if (handle < 0 || handle >= nHandlesReel || offsetsToImages[static_cast<size_t>(handle)] == 0) return;
    useCount[static_cast<size_t>(handle)]++;
}

int16_t CImageBank::enumerate(int16_t handle) {
    setToLoad(handle);
    return -1;
}

std::unique_ptr<CImage> CImageBank::readImage(int handle) {
    if (file == nullptr) return nullptr;
    auto image = CImage::initWithApp(runApp);
    file->seek(offsetsToImages[static_cast<size_t>(handle)]);
    // A record that cannot be read, or that bears another handle, gives null, and the callers
    // carry on without that image.
    if (!image->load(*file) || image->handle != handle) return nullptr;
    return image;
}

// Takes ownership: the texture is removed first, then the image is destroyed as the parameter goes
// out of scope. An empty pointer is accepted because entries may be empty.
void CImageBank::release(std::unique_ptr<CImage> image) {
    if (!image) return;
    if (renderer != nullptr)
        renderer->removeTexture(image.get(), false);
    else
        image->deleteTexture();
}

// Pointers to images that are still counted stay valid, since only their owners move; all others
// are released. Images added at run time have handles past the file's range and therefore go as
// well.
void CImageBank::load() {
    std::vector<std::unique_ptr<CImage>> kept(static_cast<size_t>(nHandlesReel));
    for (auto& image : images) {
        if (!image) continue;
        int h = image->handle;
        if (h >= 0 && h < nHandlesReel && !kept[static_cast<size_t>(h)])
            kept[static_cast<size_t>(h)] = std::move(image);
        else
            release(std::move(image));
    }
    std::vector<std::unique_ptr<CImage>> loaded;
    for (int h = 0; h < nHandlesReel; h++) {
        auto& old = kept[static_cast<size_t>(h)];
        int16_t count = useCount[static_cast<size_t>(h)];
        if (count == 0) {
            release(std::move(old));
            continue;
        }
        // An image already in memory is not read again.
        std::unique_ptr<CImage> image = old ? std::move(old) : readImage(h);
        if (!image) continue;
        image->useCount = count;
        loaded.push_back(std::move(image));
    }
    images = std::move(loaded);
    nImages = static_cast<int32_t>(images.size());
    handleToIndex.assign(static_cast<size_t>(nHandlesReel), -1);
    // The images are now packed without gaps, so indexes from before the load no longer apply,
    // while the file's handles do.
    for (size_t i = 0; i < images.size(); i++) handleToIndex[static_cast<size_t>(images[i]->handle)] = static_cast<int16_t>(i);
    nHandlesTotal = nHandlesReel;
    resetToLoad();
}

CImage* CImageBank::getImageFromHandle(int16_t handle) {
    if (handle < 0 || handle >= nHandlesTotal || static_cast<size_t>(handle) >= handleToIndex.size()) return nullptr;
    int index = handleToIndex[static_cast<size_t>(handle)];
    // An index of -1 means that the handle is known but has no image loaded.
    return index < 0 ? nullptr : getImageFromIndex(static_cast<int16_t>(index));
}

CImage* CImageBank::getImageFromIndex(int16_t index) {
    if (index < 0 || index >= nImages || static_cast<size_t>(index) >= images.size()) return nullptr;
    return images[static_cast<size_t>(index)].get();
}

void CImageBank::cleanMemory() {
    for (auto& image : images)
        if (image) image->cleanMemory();
}

// Gives the first empty entry, or adds ten and gives the first of those: with 10 full entries the
// vector grows to 20 and the answer is 10. The caller must fill the entry, and nImages counts the
// empty ones.
size_t CImageBank::freeEntry() {
    for (size_t i = 0; i < images.size(); i++)
        if (!images[i]) return i;
    size_t first = images.size();
    images.resize(first + 10);
    nImages = static_cast<int32_t>(images.size());
    return first;
}

// Adds to what is loaded without releasing anything, unlike load. An image already present gains
// one use; a new one starts with 1.
void CImageBank::loadImageList(const int16_t* handles, int32_t count) {
    if (handles == nullptr) return;
    // The table is empty between preLoad and the first load, so it is brought to size before being
    // written.
    if (handleToIndex.size() < static_cast<size_t>(nHandlesReel)) handleToIndex.resize(static_cast<size_t>(nHandlesReel), -1);
    for (int32_t i = 0; i < count; i++) {
        int16_t h = handles[i];
        if (h < 0 || h >= nHandlesReel || offsetsToImages[static_cast<size_t>(h)] == 0) continue;
        if (CImage* image = getImageFromHandle(h)) {
            image->useCount++;
            continue;
        }
        auto image = readImage(h);
        if (!image) continue;
        size_t entry = freeEntry();
        // Indexes are stored in 16 bits, so the rest of the list is given up once entries run out.
        if (entry >= 32767) return;
        image->useCount = 1;
        images[entry] = std::move(image);
        handleToIndex[static_cast<size_t>(h)] = static_cast<int16_t>(entry);
    }
}

// Looks for an equal image before storing a copy. The spot and the xAP and yAP values must match
// too, because users of one handle share them. A match gains one use and its handle is returned.
int16_t CImageBank::addImageCompare(CImage* image, int16_t xs, int16_t ys, int16_t xa, int16_t ya) {
    if (image == nullptr || image->format != 0 || !image->reload()) return -1;
    // Four bytes per pixel: a 32 by 16 image compares 2048 bytes.
    size_t bytes = static_cast<size_t>(image->width) * image->height * 4;
    for (auto& other : images) {
        // The cheap comparisons stand first, so reload is asked only of images that could still
        // match.
        if (!other || other->xSpot != xs || other->ySpot != ys || other->xAP != xa || other->yAP != ya ||
            other->width != image->width || other->height != image->height || other->format != 0 || !other->reload())
            continue;
        // Both buffers must hold the full picture, or the comparison would read past the end of
        // one.
        if (other->data.size() >= bytes && image->data.size() >= bytes &&
            std::memcmp(other->data.data(), image->data.data(), bytes) == 0) {
            other->useCount++;
            return other->handle;
        }
    }
    return addImage(image, xs, ys, xa, ya, 1);
}

// Stores a copy, so the caller keeps its own image. Only format 0 is accepted, and -1 also means
// that handles or entries have run out.
int16_t CImageBank::addImage(CImage* image, int16_t xs, int16_t ys, int16_t xa, int16_t ya, int16_t count) {
    if (image == nullptr || image->format != 0) return -1;
    if (handleToIndex.size() < static_cast<size_t>(nHandlesTotal)) handleToIndex.resize(static_cast<size_t>(nHandlesTotal), -1);
    // A handle freed by delImage is used again before the table grows. With 100 file handles and
    // none added, the first image gets 100 and the table grows to 110.
    int h = nHandlesReel;
    while (h < nHandlesTotal && handleToIndex[static_cast<size_t>(h)] != -1) h++;
    if (h >= nHandlesTotal) {
        if (nHandlesTotal + 10 > 32767) return -1;
        h = nHandlesTotal;
        nHandlesTotal += 10;
        handleToIndex.resize(static_cast<size_t>(nHandlesTotal), -1);
    }
    size_t entry = freeEntry();
    if (entry >= 32767) return -1;
    auto copy = CImage::initWithApp(runApp);
    copy->copyImage(image);
    copy->handle = static_cast<int16_t>(h);
    copy->xSpot = xs, copy->ySpot = ys, copy->xAP = xa, copy->yAP = ya;
    copy->useCount = count;
    images[entry] = std::move(copy);
    handleToIndex[static_cast<size_t>(h)] = static_cast<int16_t>(entry);
    return static_cast<int16_t>(h);
}

void CImageBank::delImage(int16_t handle) {
    CImage* image = getImageFromHandle(handle);
    if (image == nullptr) return;
    // Other users remain, so the image stays.
    if (--image->useCount > 0) return;
    int index = handleToIndex[static_cast<size_t>(handle)];
    release(std::move(images[static_cast<size_t>(index)]));
    // Frees the handle: addImage may give it out again if it lies above the file's range, and
    // loadImageList can read it again if it is one of the file's.
    handleToIndex[static_cast<size_t>(handle)] = -1;
}

namespace {
// Drops the fraction, so -3.7 gives -3. Converting a float outside the integer range is undefined
// in C++, so the value is clamped first; the upper bound is the largest float below 2 to the 31st.
// NaN gives 0.
int32_t truncInt(float v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::fmax(-2147483648.0f, std::fmin(v, 2147483520.0f)));
}
}  // namespace

// Computes the size and points of an image as scaled and then turned counter-clockwise, without
// touching its pixels. For a handle without an image the untouched default info is returned.
ImageInfo CImageBank::getImageInfoEx(int16_t handle, int32_t angle, float scaleX, float scaleY) {
    ImageInfo info;
    CImage* image = getImageFromHandle(handle);
    if (image == nullptr) return info;
    int32_t w = image->width, h = image->height, xs = image->xSpot, ys = image->ySpot, xa = image->xAP, ya = image->yAP;
    if (scaleX != 1.0f) {
        // The points scale with the size, each cut to a whole number: a width of 25 at 0.5 gives
        // 12.
        w = truncInt(w * scaleX), xs = truncInt(xs * scaleX), xa = truncInt(xa * scaleX);
    }
    if (scaleY != 1.0f) {
        h = truncInt(h * scaleY), ys = truncInt(ys * scaleY), ya = truncInt(ya * scaleY);
    }
    info.isFound = 1;
    if (angle == 0) {
        info.width = static_cast<int16_t>(w), info.height = static_cast<int16_t>(h);
        info.xSpot = static_cast<int16_t>(xs), info.ySpot = static_cast<int16_t>(ys);
        info.xAP = static_cast<int16_t>(xa), info.yAP = static_cast<int16_t>(ya);
        return info;
    }
    float s, c;
    // The right angles get exact values, since a computed cosine of 90 degrees is not quite 0 and
    // the tests for 0 below would miss it.
    if (angle == 90) {
        s = 1, c = 0;
    } else if (angle == 270) {
        s = -1, c = 0;
    } else {
        double radians = angle * 3.141592653589793 / 180.0;
        s = static_cast<float>(std::sin(radians));
        c = static_cast<float>(std::cos(radians));
    }
    // Round to the nearest whole number away from zero, taking the direction from the sign of the
    // sine or cosine, which is the sign of the product for a positive size.
    auto rs = [s](float v) { return truncInt(s >= 0 ? v + 0.5f : v - 0.5f); };
    auto rc = [c](float v) { return c == 0 ? 0 : truncInt(c >= 0 ? v + 0.5f : v - 0.5f); };
    int32_t W = rc(w * c), O = rs(h * s), N = rc(h * c), S = rs(w * s);
    // The corners are turned about the top left one, and their extremes give the surrounding box.
    // A 40 by 20 image at 90 degrees spans 0 to 20 across and -40 to 0 down, so it becomes 20 by
    // 40.
    int32_t x0 = std::min({0, O, W + O, W}), x1 = std::max({0, O, W + O, W});
    int32_t y0 = std::min({0, N, N - S, -S}), y1 = std::max({0, N, N - S, -S});
    float fxs = static_cast<float>(xs), fys = static_cast<float>(ys), fxa = static_cast<float>(xa), fya = static_cast<float>(ya);
    info.width = static_cast<int16_t>(x1 - x0);
    info.height = static_cast<int16_t>(y1 - y0);
    // Subtracting the box's corner makes the points relative to its top left. In that example a
    // spot at 10, 5 turns to 5, -10 and ends at 5, 30.
    info.xSpot = static_cast<int16_t>(truncInt(s * fys + c * fxs) - x0);
    info.ySpot = static_cast<int16_t>(truncInt(c * fys - s * fxs) - y0);
    info.xAP = static_cast<int16_t>(truncInt(c * fxa + s * fya) - x0);
    info.yAP = static_cast<int16_t>(truncInt(c * fya - s * fxa) - y0);
    return info;
}
