// An immutable run of bytes: owned storage, or a slice of another buffer that keeps its parent
// alive. Images and sounds cut out of the data file are slices of its bytes, so nothing is copied
// twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ByteBuffer {
public:
    static std::shared_ptr<ByteBuffer> withBytes(std::vector<uint8_t> bytes);
    static std::shared_ptr<ByteBuffer> copyOf(const uint8_t* bytes, size_t length);
    // The bytes of a regular file as they were when it was opened, read whole into memory; null when
    // it cannot be opened or read, is no regular file or is longer than 2 GiB - 1
    // (what a reader addresses). An empty file gives an empty buffer. (A
    // mapping is no copy: another program writing over the file, or cutting it short, would change
    // or take away bytes the reader still holds.)
    static std::shared_ptr<ByteBuffer> readRegularFile(const std::string& path);
    // Reads the whole file into memory; null when it cannot be read.
    static std::shared_ptr<ByteBuffer> readFile(const std::string& path);
    // A slice of a buffer; null when the range lies outside it.
    static std::shared_ptr<ByteBuffer> slice(const std::shared_ptr<const ByteBuffer>& parent, size_t offset,
                                             size_t length);

    ~ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    const uint8_t* bytes() const { return data_; }
    size_t length() const { return length_; }
    std::span<const uint8_t> span() const { return {data_, length_}; }

private:
    ByteBuffer() = default;

    const uint8_t* data_ = nullptr;
    size_t length_ = 0;
    std::vector<uint8_t> owned_;
    std::shared_ptr<const ByteBuffer> parent_;
};
