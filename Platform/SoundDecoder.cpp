#include "SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

using Source = SoundReader::Source;

sf_count_t sourceLength(void* user) { return static_cast<Source*>(user)->length; }

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<Source*>(user);
    int64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->length : 0;
    // Offsets are added in unsigned arithmetic so that no claim of the file can overflow them.
    auto target = static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(offset));
    if (target < 0 || target > s->length) return -1;
    s->position = target;
    return s->position;
}

sf_count_t sourceRead(void* out, sf_count_t count, void* user) {
    auto* s = static_cast<Source*>(user);
    if (count <= 0 || s->position >= s->length) return 0;
    int64_t n = std::min<int64_t>(count, s->length - s->position);
    std::copy(s->bytes + s->position, s->bytes + s->position + n, static_cast<uint8_t*>(out));
    s->position += n;
    return n;
}

sf_count_t sourceWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t sourceTell(void* user) { return static_cast<Source*>(user)->position; }

SF_VIRTUAL_IO readOnlyBytes = {sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell};

// First block of a whole decode, in frames; it doubles as frames arrive.
constexpr int64_t FIRST_BLOCK_FRAMES = int64_t{1} << 16;

}  // namespace

DecodedSound::~DecodedSound() { std::free(samples_); }

DecodedSound::DecodedSound(DecodedSound&& other) noexcept
    : samples_(std::exchange(other.samples_, nullptr)),
      frames_(std::exchange(other.frames_, 0)),
      channels_(std::exchange(other.channels_, 0)),
      rate_(std::exchange(other.rate_, 0)) {}

DecodedSound& DecodedSound::operator=(DecodedSound&& other) noexcept {
    if (this != &other) {
        std::free(samples_);
        samples_ = std::exchange(other.samples_, nullptr);
        frames_ = std::exchange(other.frames_, 0);
        channels_ = std::exchange(other.channels_, 0);
        rate_ = std::exchange(other.rate_, 0);
    }
    return *this;
}

std::unique_ptr<SoundReader> SoundReader::open(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length == 0 || length > static_cast<size_t>(INT64_MAX)) return nullptr;
    std::unique_ptr<SoundReader> reader(new SoundReader());
    reader->source_ = {bytes, static_cast<int64_t>(length), 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&readOnlyBytes, SFM_READ, &info, &reader->source_);
    if (file == nullptr) return nullptr;
    reader->file_ = file;
    if (info.channels <= 0 || info.samplerate <= 0) return nullptr;
    reader->channels_ = info.channels;
    reader->rate_ = info.samplerate;
    return reader;
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
}

int64_t SoundReader::read(int16_t* out, int64_t frames) {
    if (file_ == nullptr || out == nullptr || frames <= 0) return 0;
    sf_count_t n = sf_readf_short(static_cast<SNDFILE*>(file_), out, frames);
    return n > 0 ? n : 0;
}

bool SoundReader::seek(int64_t frame) {
    if (file_ == nullptr || frame < 0) return false;
    return sf_seek(static_cast<SNDFILE*>(file_), frame, SEEK_SET) == frame;
}

bool SoundReader::readAll(DecodedSound& out) {
    if (file_ == nullptr) return false;
    const auto frameBytes = static_cast<size_t>(channels_) * sizeof(int16_t);
    const auto maxFrames = static_cast<int64_t>(MAX_DECODED_BYTES / frameBytes);
    int16_t* block = nullptr;
    int64_t capacity = 0, frames = 0;
    for (;;) {
        if (frames == capacity) {
            if (capacity >= maxFrames) {
                std::free(block);
                return false;
            }
            int64_t grown = capacity == 0 ? FIRST_BLOCK_FRAMES : std::min(capacity * 2, maxFrames);
            auto* larger = static_cast<int16_t*>(std::realloc(block, static_cast<size_t>(grown) * frameBytes));
            if (larger == nullptr) {
                std::free(block);
                return false;
            }
            block = larger;
            capacity = grown;
        }
        int64_t n = read(block + frames * channels_, capacity - frames);
        if (n == 0) break;
        frames += n;
    }
    if (sf_error(static_cast<SNDFILE*>(file_)) != SF_ERR_NO_ERROR || frames == 0) {
        std::free(block);
        return false;
    }
    std::free(out.samples_);
    out.samples_ = block;
    out.frames_ = frames;
    out.channels_ = channels_;
    out.rate_ = rate_;
    return true;
}

bool decodeSound(const uint8_t* bytes, size_t length, DecodedSound& out) {
    auto reader = SoundReader::open(bytes, length);
    if (!reader || reader->channels() > 2) return false;
    return reader->readAll(out);
}

}  // namespace platform
