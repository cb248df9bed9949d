// Image records and the image bank chunk (0x6666) of application data files, in every pixel format.
#pragma once

#include <cstdint>
#include <vector>

#include "DataWriter.h"

struct ImageRecord {
    int handle = 0;
    int format = 0;  // 0 RGBA8888, 1 RGBA4444, 2 RGBA5551, 3 RGB888, 4 RGB565
    int flags = 0;
    int width = 0, height = 0;
    int xSpot = 0, ySpot = 0, xAP = 0, yAP = 0;
    // Colours 0xAARRGGBB, width x height, rows from the top; alpha 0 is a transparent pixel.
    std::vector<uint32_t> argb;
};

// An image of one colour, of the size and hot spot given: a bank image whose box is known.
ImageRecord solidImage(int handle, int width, int height, int xSpot = 0, int ySpot = 0, uint32_t argb = 0xFFFFFFFF);

// The pixel rows of the record in its format, each row padded to a multiple of 4 bytes.
std::vector<uint8_t> packImagePixels(const ImageRecord& image);
// One record: its 22-byte header and the zlib stream of its pixels.
void writeImageRecord(DataWriter& out, const ImageRecord& image);
// The body of the image bank chunk: handle count, record count, the records.
void writeImageBankBody(DataWriter& out, int handleCount, const std::vector<ImageRecord>& images);
// The whole chunk 0x6666.
void writeImageBank(DataWriter& out, int handleCount, const std::vector<ImageRecord>& images);
