// The sounds libsndfile does not read (AAC in .m4a, .mp4 and .aac, ALAC in .m4a and .caf), decoded
// from bytes held in memory through FFmpeg's libraries, opened only when such a sound comes.
// Samples come out as signed 16-bit, interleaved, at the stream's own rate and channel count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FFmpegSound {
public:
    // Whether the bytes begin as a file this reader is for (an ISO media file, CAF, or AAC in ADTS or
    // ADIF); nothing is loaded to answer.
    static bool recognises(const uint8_t* bytes, size_t length);
    // Null when the libraries cannot be loaded or the bytes hold no sound stream they decode, with why
    // in `why`.
    static std::unique_ptr<FFmpegSound> open(const uint8_t* bytes, size_t length, std::string& why);
    ~FFmpegSound();
    FFmpegSound(const FFmpegSound&) = delete;
    FFmpegSound& operator=(const FFmpegSound&) = delete;

    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    // The frames the header counts; 0 when it does not say.
    int64_t frames() const { return frames_; }
    // Reads up to `frames` frames; the frames read, 0 at the end or once decoding failed.
    int64_t read(int16_t* out, int64_t frames);
    // Moves to the frame; false past the end or when the file cannot be read again.
    bool seek(int64_t frame);
    // Whether decoding stopped on an error rather than at the end.
    bool failed() const { return failed_; }

    struct Media;

private:
    FFmpegSound() = default;
    bool start();       // (re)opens the media from its first byte
    bool decodeMore();  // appends the next decoded samples to pending_; false at the end

    const uint8_t* bytes_ = nullptr;
    size_t length_ = 0;
    std::unique_ptr<Media> media_;
    std::vector<int16_t> pending_;  // decoded, not yet read
    size_t pendingAt_ = 0;          // samples of pending_ already read
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int64_t frames_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace platform
