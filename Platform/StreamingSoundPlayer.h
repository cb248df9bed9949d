// The long-sound player: plays a sound file held in memory through an OpenAL source of its own,
// decoding a few buffers ahead and refilling them at every update of its device. It has a loop count,
// a volume from 0 to 1, a position in seconds, play, stop, prepare and an end notice.
#pragma once

#include <AL/al.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioDevice.h"
#include "SoundDecoder.h"

namespace platform {

class StreamingSoundPlayer : public AudioDevice::Client {
public:
    static constexpr int BUFFERS = 4;
    static constexpr int64_t FRAMES_PER_BUFFER = 8192;

    // A player over bytes the caller keeps alive; null without a device, when the bytes are no sound
    // file that is read, or when it has more than 2 channels (with why in `why`, when it is given).
    static std::unique_ptr<StreamingSoundPlayer> create(AudioDevice* device, const uint8_t* bytes, size_t length,
                                                        std::string* why = nullptr);
    ~StreamingSoundPlayer() override;
    StreamingSoundPlayer(const StreamingSoundPlayer&) = delete;
    StreamingSoundPlayer& operator=(const StreamingSoundPlayer&) = delete;

    // Plays n + 1 times in a row; a negative count plays endlessly.
    void setNumberOfLoops(int32_t n);
    int32_t numberOfLoops() const { return loops_; }
    void setVolume(float volume);
    float volume() const { return volume_; }
    // The play position in seconds; setting it while playing goes on from there.
    void setCurrentTime(double seconds);
    double currentTime() const;
    bool prepareToPlay() { return true; }
    // Plays from the position; false when the source cannot start.
    bool play();
    // Stops, keeping the position; no end notice.
    void stop();
    bool isPlaying() const { return playing_; }
    int32_t rate() const { return reader_->rate(); }
    // Called once the last loop has been heard, with true; the position is then 0.
    std::function<void(bool successfully)> onFinished;

    // Unqueues what was heard, decodes ahead, restarts after a starved source and notices the end.
    void refill() override;

private:
    // A queued buffer: from `start` to the end of the file (firstFrames frames), then, when it wraps,
    // whole passes of passFrames frames from the file's start.
    struct Queued {
        ALuint buffer = 0;
        int64_t start = 0;   // first frame of the file the buffer holds
        int64_t frames = 0;
        int64_t firstFrames = 0;  // frames before the first wrap (all of them when it does not wrap)
        int64_t passFrames = 0;   // the file's length in frames, known once it wrapped
        int32_t loopsLeft = 0;    // loops still to start after the pass the buffer begins in
        // The frame of the file and the loops left at an offset into the buffer.
        int64_t frameAt(int64_t offset, int32_t* loops) const;
    };

    StreamingSoundPlayer() = default;
    bool fillBuffer(ALuint buffer);
    void startQueue();
    void clearQueue();
    int64_t playingFrame(int32_t* loopsLeft) const;

    AudioDevice* device_ = nullptr;
    std::unique_ptr<SoundReader> reader_;
    ALuint source_ = 0;
    std::array<ALuint, BUFFERS> buffers_{};
    std::vector<Queued> queue_;  // mirrors the source's queue, oldest first
    std::vector<int16_t> scratch_;
    ALenum format_ = 0;
    int32_t loops_ = 0;
    int32_t loopsLeft_ = 0;
    int64_t cursor_ = 0;      // frame the next play starts from
    int64_t decodeAt_ = 0;    // next frame the decoder gives
    bool dataEnded_ = false;  // the last loop has been decoded
    bool playing_ = false;
    float volume_ = 1.0f;
};

}  // namespace platform
