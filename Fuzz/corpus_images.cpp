#include <png.h>

#include <cstring>

#include "Corpora.h"
#include "ImageWriter.h"

namespace {
Seeds imageSeeds() {
    Seeds seeds;
    for (int format = 0; format < 5; format++) {
        DataWriter d;
        std::vector<ImageRecord> images;
        for (int h = 0; h < 3; h++) {
            ImageRecord r;
            r.handle = h, r.format = format, r.width = 5 + h * 9, r.height = 4 + h, r.xSpot = 2, r.ySpot = 1;
            for (int i = 0; i < r.width * r.height; i++) r.argb.push_back(i % 3 ? 0xFF204060u * (i & 7) : 0);
            images.push_back(r);
        }
        writeImageBankBody(d, 4, images);
        seeds.push_back(d.bytes);
    }
    const uint8_t rgba[16] = {1, 2, 3, 255, 9, 9, 9, 0, 200, 100, 50, 128, 0, 0, 0, 255};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2, image.height = 2, image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
        std::vector<uint8_t> file(size);
        if (png_image_write_to_memory(&image, file.data(), &size, 0, rgba, 0, nullptr)) seeds.push_back(file);
    }
    return seeds;
}

CorpusRegistration registration("fuzz_images", imageSeeds);
}  // namespace
