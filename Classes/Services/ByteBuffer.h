// An immutable run of bytes: owned storage, a read-only mapping of a file, or a slice of another
// buffer that keeps its parent alive. Images and sounds cut out of the mapped data file are slices,
// so nothing is copied.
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
    // Maps the file read-only; null when it cannot be opened or mapped. An empty file maps to an
    // empty buffer.
    static std::shared_ptr<ByteBuffer> mapFile(const std::string& path);
    // Reads the whole file into memory; null when it cannot be read.
    static std::shared_ptr<ByteBuffer> readFile(const std::string& path);
    // A slice of a buffer; null when the range lies outside it.
    static std::shared_ptr<ByteBuffer> slice(const std::shared_ptr<const ByteBuffer>& parent, size_t offset,
                                             size_t length);

    ~ByteBuffer();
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
    void* mapping_ = nullptr;
    size_t mappingLength_ = 0;
    std::shared_ptr<const ByteBuffer> parent_;
};
