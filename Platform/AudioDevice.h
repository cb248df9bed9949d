// The audio output: an OpenAL Soft device with its one context. The default device plays through the
// system (or OpenAL Soft's null or wave back end, chosen by ALSOFT_DRIVERS); a loopback device mixes
// only when asked, so a test can render the mix in step with its own clock. Whoever plays on the
// device registers as a client and is refilled once a tick through update().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace platform {

class AudioDevice {
public:
    // Something fed once a tick: streams and queued plays.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void refill() = 0;
    };

    using Opener = std::function<std::unique_ptr<AudioDevice>()>;

    // The default output device with a context; null when there is none. An opener installed with
    // setOpener makes the device instead (tests use loopback devices).
    static std::unique_ptr<AudioDevice> openDefault();
    // A loopback device mixing 16-bit interleaved samples at the rate; null when OpenAL has none.
    static std::unique_ptr<AudioDevice> openLoopback(int32_t rate, int32_t channels);
    // Replaces the opener; an empty function restores the default. Answers the previous one.
    static Opener setOpener(Opener opener);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Makes the device's context the current one (OpenAL calls go to the current context).
    void makeCurrent();
    // Makes no context current, and the device's again (audio interruptions).
    void releaseCurrent();
    // Stops and restarts the mixing of the whole device (application resigning and becoming active).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Loopback devices: mixes the next frames into out (frames × channels samples).
    bool render(int16_t* out, int32_t frames);
    bool isLoopback() const { return loopback_; }
    int32_t mixRate() const { return rate_; }
    int32_t mixChannels() const { return channels_; }

    void addClient(Client* client);
    void removeClient(Client* client);
    // Refills every client; a client may leave during the call.
    void update();
    // A source of a client's own with `count` buffers to queue on it, made in this device's context;
    // false, with nothing left made, when OpenAL refuses either.
    bool makeQueuedSource(uint32_t& source, uint32_t* buffers, int32_t count);
    // Stops such a source and deletes it with its buffers.
    void deleteQueuedSource(uint32_t source, const uint32_t* buffers, int32_t count);

    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }

private:
    AudioDevice() = default;
    // The device with a new current context of the attributes; closes the device when none is made.
    static std::unique_ptr<AudioDevice> withContext(ALCdevice* device, const int32_t* attributes);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    bool paused_ = false;
    int32_t rate_ = 0, channels_ = 2;
    std::vector<Client*> clients_;
    std::vector<Client*> updating_;
};

}  // namespace platform
