// Any bytes as an image bank chunk (indexed, loaded, masks built and turned) and as a PNG or JPEG
// file: no crash, no read or write out of bounds, no hang.
#include <cstddef>
#include <cstdint>

#include "CColMask.h"
#include "CFile.h"
#include "CImageBank.h"
#include "JpegImage.h"
#include "PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    // The decoders' own rules with a side of 1024 and a cap of 4 MiB, a sixty-fourth of the
    // real one: a picture past either is decoded smaller or refused, its scans and blocks bounded
    // by what that cap needs, so every path the real cap takes is run, within a fuzz run's memory
    // (4 MiB of pixels, at most 8.3 MiB of coefficients) and time.
    constexpr int SIDE = 1024;
    constexpr uint64_t CAP = uint64_t{4} << 20;
    if (size > 0 && data[0] == 0x89) {
        auto picture = platform::decodePng(std::span<const uint8_t>(data, size), SIDE, CAP);
        if (picture) CImage::loadUIImage(*picture)->getMask(0);
        return 0;
    }
    if (size > 1 && data[0] == 0xFF && data[1] == 0xD8) {
        auto picture = platform::decodeJpeg(std::span<const uint8_t>(data, size), SIDE, CAP);
        if (picture) CImage::loadUIImage(*picture)->getMask(0);
        return 0;
    }
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    CMaskHistory history;
    auto bank = CImageBank::initWithApp(&history, file.get());
    if (!bank->preLoad()) return 0;
    bank->resetToLoad();
    for (int h = 0; h < bank->nHandlesReel && h < 64; h++) bank->setToLoad(static_cast<int16_t>(h));
    bank->load();
    auto background = CColMask::create(-8, -8, 120, 72, 3);
    for (int i = 0; i < bank->nImages && i < 8; i++) {
        CImage* image = bank->getImageFromIndex(static_cast<int16_t>(i));
        if (image == nullptr || static_cast<int64_t>(image->width) * image->height > (1 << 16)) continue;
        image->getPixel(1, 1);
        CMask* plain = image->getMask(0);
        CMask* turned = image->getMask(0, 30 + i * 40, 0.75, 1.5);
        CMask* platform = image->getMask(1);
        if (plain && turned) plain->testMask(i & 3, -3, 2, turned, 0, 5 + i, 7);
        if (platform) background->orPlatformMask(platform, i * 9 - 4, 3);
        if (turned) {
            background->orMask(turned, i * 13 - 20, i * 5 - 6, 3, 1);
            background->testMask(turned, i & 1, 4, 4, 1);
        }
        image->replacedColors->push_back({255, 255, 255, 0, 0, 0, 0});
        image->cleanMemory();
        image->replaceColors();
        bank->getImageInfoEx(image->handle, 33, 1.5f, 0.5f);
    }
    return 0;
}
