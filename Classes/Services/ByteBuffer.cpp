#include "ByteBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

std::shared_ptr<ByteBuffer> ByteBuffer::withBytes(std::vector<uint8_t> bytes) {
    std::shared_ptr<ByteBuffer> b(new ByteBuffer());
    b->owned_ = std::move(bytes);
    b->data_ = b->owned_.data();
    b->length_ = b->owned_.size();
    return b;
}

std::shared_ptr<ByteBuffer> ByteBuffer::copyOf(const uint8_t* bytes, size_t length) {
    return withBytes(std::vector<uint8_t>(bytes, bytes + length));
}

std::shared_ptr<ByteBuffer> ByteBuffer::mapFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::shared_ptr<ByteBuffer> b(new ByteBuffer());
    if (st.st_size > 0) {
        void* m = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (m == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        b->mapping_ = m;
        b->mappingLength_ = static_cast<size_t>(st.st_size);
        b->data_ = static_cast<const uint8_t*>(m);
        b->length_ = b->mappingLength_;
    }
    ::close(fd);
    return b;
}

std::shared_ptr<ByteBuffer> ByteBuffer::readFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return nullptr;
    return withBytes(std::move(bytes));
}

std::shared_ptr<ByteBuffer> ByteBuffer::slice(const std::shared_ptr<const ByteBuffer>& parent, size_t offset,
                                              size_t length) {
    if (!parent || offset > parent->length_ || length > parent->length_ - offset) return nullptr;
    std::shared_ptr<ByteBuffer> b(new ByteBuffer());
    b->parent_ = parent;
    b->data_ = parent->data_ + offset;
    b->length_ = length;
    return b;
}

ByteBuffer::~ByteBuffer() {
    if (mapping_) ::munmap(mapping_, mappingLength_);
}
