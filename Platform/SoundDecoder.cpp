#include "SoundDecoder.h"

#include "FFmpegSound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// First block of a whole decode when nothing better is known, in frames; it doubles as frames arrive.
constexpr int64_t FIRST_BLOCK_FRAMES = int64_t{1} << 16;
// Frames read at a time once the block is full, to learn whether the file goes on before growing it.
constexpr int64_t PROBE_FRAMES = 1024;
// A compressed file's first block: this many decoded bytes for each byte of the file. Beyond it the
// block doubles.
constexpr int64_t COMPRESSED_FIRST_RATIO = 8;

// Bytes one sample takes in the file for the uncompressed kinds; 0 for the compressed ones.
int64_t storedSampleBytes(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return 1;
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 4;
        case SF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

const char* const DECODED_CAP_TEXT = "it decodes to more than 256 MiB";

// Frames converted at a time from a float file.
constexpr int64_t FLOAT_CHUNK_FRAMES = 4096;

// A float sample at the file's own level, full scale being 1.0: x 32767, clipped, rounded to nearest.
int16_t floatSample(float f) {
    if (!(f == f)) return 0;  // NaN
    float scaled = f * 32767.0f;
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrint(scaled));
}

// Whether an MP3 counts its frames in a tag of its first frame (Xing, Info or VBRI). Without one,
// its length is guessed from the first frame's bit rate, which a VBR file opening with silence
// makes several times too long: such a guess refuses nothing.
bool mpegCountsFrames(const uint8_t* bytes, size_t length) {
    size_t at = 0;
    // An ID3v2 tag first: 10 bytes, its size in four 7-bit bytes, and a footer of 10 when flagged.
    if (length >= 10 && std::memcmp(bytes, "ID3", 3) == 0) {
        size_t size = 0;
        for (int k = 6; k < 10; k++) size = (size << 7) | (bytes[k] & 0x7F);
        at = 10 + size + ((bytes[5] & 0x10) != 0 ? 10 : 0);
    }
    // The tag sits within the first frame's first few dozen bytes, after the junk some files carry.
    constexpr size_t WINDOW = 4096 + 64;
    const size_t end = at < length ? at + std::min(length - at, WINDOW) : at;
    for (size_t i = at; i + 4 <= end; i++)
        if (std::memcmp(bytes + i, "Xing", 4) == 0 || std::memcmp(bytes + i, "Info", 4) == 0 ||
            std::memcmp(bytes + i, "VBRI", 4) == 0)
            return true;
    return false;
}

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

std::unique_ptr<SoundReader> SoundReader::open(const uint8_t* bytes, size_t length, std::string* why) {
    if (bytes == nullptr || length == 0 || length > static_cast<size_t>(INT64_MAX)) return nullptr;
    std::unique_ptr<SoundReader> reader(new SoundReader());
    reader->source_ = {bytes, static_cast<int64_t>(length), 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&readOnlyBytes, SFM_READ, &info, &reader->source_);
    if (file == nullptr) {
        // What libsndfile does not read, FFmpeg may: its libraries are loaded only for such a file.
        if (!FFmpegSound::recognises(bytes, length)) return nullptr;
        std::string ignored;
        std::string& reason = why != nullptr ? *why : ignored;
        reader->ffmpeg_ = FFmpegSound::open(bytes, length, reason);
        if (!reader->ffmpeg_) return nullptr;
        reader->channels_ = reader->ffmpeg_->channels();
        reader->rate_ = reader->ffmpeg_->rate();
        reader->sizeHint_ = reader->headerFrames_ = reader->ffmpeg_->frames();
        return reader;
    }
    reader->file_ = file;
    if (info.channels <= 0 || info.samplerate <= 0) return nullptr;
    reader->channels_ = info.channels;
    reader->rate_ = info.samplerate;
    // Float and double samples are read as they are stored: libsndfile's 16-bit read of them would
    // round each to an integer as it stands, a sound of full scale 1.0 to silence.
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    reader->floating_ = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    // The first block of a whole decode: the frames the header counts, but never more than the bytes
    // can hold (uncompressed) or a few times the bytes (compressed).
    const int64_t sampleBytes = storedSampleBytes(info.format);
    const int64_t length64 = static_cast<int64_t>(length);
    int64_t bound = sampleBytes > 0 ? length64 / (sampleBytes * info.channels)
                                    : std::min<int64_t>(length64 / (int64_t{2} * info.channels),
                                                        INT64_MAX / COMPRESSED_FIRST_RATIO) * COMPRESSED_FIRST_RATIO;
    reader->sizeHint_ = info.frames > 0 ? std::min<int64_t>(info.frames, bound) : 0;
    // The frames the header counts, which the bytes bound only when they are uncompressed.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool packed = sampleBytes == 0 || major == SF_FORMAT_FLAC || major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG;
    reader->headerFrames_ = info.frames <= 0                                    ? 0
                            : major == SF_FORMAT_MPEG && !mpegCountsFrames(bytes, length) ? 0
                            : packed                                            ? info.frames
                                                                                : std::min<int64_t>(info.frames, bound);
    return reader;
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(static_cast<SNDFILE*>(file_));
}

int64_t SoundReader::read(int16_t* out, int64_t frames) {
    if (ffmpeg_) return out == nullptr || frames <= 0 ? 0 : ffmpeg_->read(out, frames);
    if (file_ == nullptr || out == nullptr || frames <= 0) return 0;
    auto* file = static_cast<SNDFILE*>(file_);
    if (!floating_) {
        sf_count_t n = sf_readf_short(file, out, frames);
        return n > 0 ? n : 0;
    }
    const auto channels = static_cast<size_t>(channels_);
    if (floatScratch_.empty()) floatScratch_.resize(static_cast<size_t>(FLOAT_CHUNK_FRAMES) * channels);
    int64_t done = 0;
    while (done < frames) {
        sf_count_t n = sf_readf_float(file, floatScratch_.data(), std::min(frames - done, FLOAT_CHUNK_FRAMES));
        if (n <= 0) break;
        int16_t* to = out + static_cast<size_t>(done) * channels;
        const size_t count = static_cast<size_t>(n) * channels;
        for (size_t i = 0; i < count; i++) to[i] = floatSample(floatScratch_[i]);
        done += n;
    }
    return done;
}

bool SoundReader::seek(int64_t frame) {
    if (ffmpeg_) return ffmpeg_->seek(frame);
    if (file_ == nullptr || frame < 0) return false;
    return sf_seek(static_cast<SNDFILE*>(file_), frame, SEEK_SET) == frame;
}

bool SoundReader::tooLarge() const {
    const auto frameBytes = static_cast<size_t>(channels_) * sizeof(int16_t);
    return headerFrames_ > static_cast<int64_t>(MAX_DECODED_BYTES / frameBytes);
}

bool SoundReader::readAll(DecodedSound& out) {
    if (file_ == nullptr && !ffmpeg_) return false;
    const auto frameBytes = static_cast<size_t>(channels_) * sizeof(int16_t);
    const auto maxFrames = static_cast<int64_t>(MAX_DECODED_BYTES / frameBytes);
    // A sound whose header already counts more than the cap is refused before any decoding.
    if (tooLarge()) return false;
    int16_t* block = nullptr;
    int64_t capacity = 0, frames = 0;
    auto grow = [&](int64_t wanted) {
        int64_t grown = std::min(wanted, maxFrames);
        auto* larger = static_cast<int16_t*>(std::realloc(block, static_cast<size_t>(grown) * frameBytes));
        if (larger == nullptr) return false;
        block = larger;
        capacity = grown;
        return true;
    };
    auto fail = [&block] {
        std::free(block);
        return false;
    };
    if (!grow(sizeHint_ > 0 ? sizeHint_ : FIRST_BLOCK_FRAMES)) return fail();
    // Each read asks for the rest of the block. A full block is grown only once a small probe shows the
    // file goes on, so a block sized right is never doubled, and no read asks far past the end
    // (libsndfile clears what it was asked for and did not fill).
    std::vector<int16_t> probe;
    for (;;) {
        if (frames == capacity) {
            if (probe.empty()) probe.resize(static_cast<size_t>(PROBE_FRAMES) * static_cast<size_t>(channels_));
            int64_t n = read(probe.data(), PROBE_FRAMES);
            if (n == 0) break;
            if (capacity >= maxFrames || maxFrames - capacity < n) {
                cappedOut_ = true;
                return fail();
            }
            if (!grow(std::max(capacity * 2, capacity + n))) return fail();
            std::copy(probe.begin(), probe.begin() + n * channels_, block + frames * channels_);
            frames += n;
            continue;
        }
        int64_t n = read(block + frames * channels_, capacity - frames);
        if (n == 0) break;
        frames += n;
    }
    const bool failed = ffmpeg_ ? ffmpeg_->failed() : sf_error(static_cast<SNDFILE*>(file_)) != SF_ERR_NO_ERROR;
    if (failed || frames == 0) return fail();
    // A block much larger than the sound gives the rest back.
    if (capacity - frames > capacity / 8) grow(frames);
    std::free(out.samples_);
    out.samples_ = block;
    out.frames_ = frames;
    out.channels_ = channels_;
    out.rate_ = rate_;
    return true;
}

bool decodeSound(const uint8_t* bytes, size_t length, DecodedSound& out, std::string* why) {
    auto refuse = [why](std::string text) {
        if (why != nullptr) *why = std::move(text);
        return false;
    };
    std::string failure;
    auto reader = SoundReader::open(bytes, length, &failure);
    if (!reader) return refuse(failure.empty() ? "not a sound file of a format that plays" : failure);
    if (reader->channels() > 2) return refuse(std::to_string(reader->channels()) + " channels (at most 2 play)");
    if (reader->tooLarge()) return refuse(DECODED_CAP_TEXT);
    if (reader->readAll(out)) return true;
    return refuse(reader->cappedOut() ? DECODED_CAP_TEXT : "it cannot be decoded");
}

}  // namespace platform
