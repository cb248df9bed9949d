// The sound of a video: 16-bit samples handed over in pieces, played through an OpenAL source of its
// own on the application's device. It is outside the sound player's channels, so pausing those
// (or the game) does not stop it. The device refills it once a tick: heard buffers come back for
// new pieces, and a source starved between two ticks goes on with what is queued.
#pragma once

#include <AL/al.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "AudioDevice.h"

namespace platform {

class VideoSound : public AudioDevice::Client {
public:
    static constexpr int BUFFERS = 12;

    // Null without a device, or when the device makes no source.
    static std::unique_ptr<VideoSound> create(AudioDevice* device);
    ~VideoSound() override;
    VideoSound(const VideoSound&) = delete;
    VideoSound& operator=(const VideoSound&) = delete;

    // Queues a piece (interleaved, one or two channels); false when no buffer is free or the piece is
    // not one OpenAL takes, and then nothing was queued.
    bool queue(const int16_t* samples, size_t count, int32_t rate, int32_t channels);
    bool hasRoom() const { return !free_.empty(); }
    void play();
    void pause();
    // Stops and drops what is queued.
    void flush();
    bool isPlaying() const { return playing_; }

    void refill() override;

private:
    VideoSound() = default;
    void reclaim();

    AudioDevice* device_ = nullptr;
    ALuint source_ = 0;
    std::array<ALuint, BUFFERS> buffers_{};
    std::vector<ALuint> free_;
    bool playing_ = false;
};

}  // namespace platform
