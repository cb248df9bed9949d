// A file embedded in the application data file: its relative path and where its bytes lie.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ByteBuffer.h"

class CRunApp;

class CEmbeddedFile {
public:
    explicit CEmbeddedFile(CRunApp* app) : runApp(app) {}

    // Reads one record at the data file's position and skips its bytes. False when the record is
    // damaged (a negative size, or bytes past the end of the file).
    bool preLoad();
    // The file's bytes; the data file's position is left after them. Null when they cannot be read.
    std::shared_ptr<ByteBuffer> open();

    CRunApp* runApp = nullptr;
    std::u16string path;
    int32_t length = 0;
    int32_t offset = 0;
};
