// Sound files held in memory, decoded by libsndfile through its virtual I/O: reads are served from
// the bytes and never past their end; nothing is written. WAV, AIFF, CAF, FLAC, Ogg and MP3, as
// libsndfile reads them; AAC and ALAC (.m4a, .aac, .caf) through FFmpeg's libraries. Samples come out as signed 16-bit, interleaved, at the file's own rate; float and
// double samples are taken at the file's level (1.0 is full scale), x 32767 and clipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FFmpegSound;

// A whole sound decoded: frames × channels samples in a block grown as the frames arrive.
class DecodedSound {
public:
    DecodedSound() = default;
    ~DecodedSound();
    DecodedSound(DecodedSound&& other) noexcept;
    DecodedSound& operator=(DecodedSound&& other) noexcept;
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;

    const int16_t* samples() const { return samples_; }
    int64_t frames() const { return frames_; }
    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    size_t byteSize() const { return static_cast<size_t>(frames_) * static_cast<size_t>(channels_) * 2; }

private:
    friend class SoundReader;
    int16_t* samples_ = nullptr;  // malloc'ed, so that growing it can move pages rather than copy them
    int64_t frames_ = 0;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
};

// An open sound file over bytes the caller keeps alive; reads frames from a position on.
class SoundReader {
public:
    // Largest decoded block a whole decode makes, in bytes: a file that decodes beyond it is refused.
    static constexpr size_t MAX_DECODED_BYTES = size_t{256} << 20;

    // Null when neither libsndfile nor, for the files it is for, FFmpeg reads the bytes, or the file
    // has no rate or channels (with why in `why` when FFmpeg could not be had or failed).
    static std::unique_ptr<SoundReader> open(const uint8_t* bytes, size_t length, std::string* why = nullptr);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    // Reads up to `frames` frames into out (frames × channels samples); answers the frames read, 0 at
    // the end or on a read error.
    int64_t read(int16_t* out, int64_t frames);
    // Moves to the frame; false when the file cannot seek there.
    bool seek(int64_t frame);
    // Reads the rest of the file into a block grown as frames arrive; false when it fails or grows
    // past MAX_DECODED_BYTES, or when its header already counts more frames than that holds.
    bool readAll(DecodedSound& out);
    // Whether the header counts more frames than MAX_DECODED_BYTES holds (known without decoding).
    bool tooLarge() const;
    // Whether the last readAll stopped at MAX_DECODED_BYTES.
    bool cappedOut() const { return cappedOut_; }

    struct Source {
        const uint8_t* bytes = nullptr;
        int64_t length = 0;
        int64_t position = 0;
    };

private:
    SoundReader() = default;
    Source source_;
    void* file_ = nullptr;  // SNDFILE*
    std::unique_ptr<FFmpegSound> ffmpeg_;  // what libsndfile does not read (AAC, ALAC)
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int64_t sizeHint_ = 0;  // frames a whole decode reserves first
    int64_t headerFrames_ = 0;  // frames the header counts (0 when it does not say)
    bool cappedOut_ = false;
    bool floating_ = false;  // float or double samples, converted at x 32767 (clipped)
    std::vector<float> floatScratch_;
};

// Decodes a whole file of 1 or 2 channels; false (out untouched) when it cannot be read, has more
// channels, decodes past MAX_DECODED_BYTES or to nothing, with why in `why` when it is given.
bool decodeSound(const uint8_t* bytes, size_t length, DecodedSound& out, std::string* why = nullptr);

}  // namespace platform
