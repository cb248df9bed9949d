#include "ByteBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

namespace {
// The longest file a reader can address (its offsets are 32-bit).
constexpr off_t MAX_FILE_LENGTH = 0x7FFFFFFF;
}  // namespace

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

std::shared_ptr<ByteBuffer> ByteBuffer::readRegularFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    // Read to the end, whatever the size was: a file that grows or shrinks while it is read gives
    // the bytes that were read, never a hole.
    // More than a reader can address is refused before any of it is read.
    if (st.st_size > MAX_FILE_LENGTH) {
        ::close(fd);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return nullptr;
    }
    size_t done = 0;
    uint8_t more[65536];
    for (;;) {
        // Past the size the file had, read through a small buffer, so that a file of that size is
        // read in one allocation.
        const bool past = done == bytes.size();
        ssize_t n = past ? ::read(fd, more, sizeof more) : ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return nullptr;
        }
        if (n == 0) break;
        if (past) {
            if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(MAX_FILE_LENGTH)) {
                ::close(fd);
                return nullptr;
            }
            bytes.insert(bytes.end(), more, more + n);
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return withBytes(std::move(bytes));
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
