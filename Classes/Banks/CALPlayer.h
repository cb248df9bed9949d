// The OpenAL player: 32 source slots, one per channel of the sample player. The root application's
// player opens the audio device when a sound first needs it (an application without sounds opens
// none); a sub-application's player plays on its parent's device. A slot's
// source plays the buffer of one decoded sound, as many times in a row as its play asks: a few
// entries are queued at once and the rest are added as they are heard.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "AudioDevice.h"
#include "CTickServices.h"

class CSound;

class CALPlayer : public platform::AudioDevice::Client {
public:
    static constexpr int32_t NSLOTS = 32;
    // Queued entries of a looping play: enough for about this long, within these bounds.
    static constexpr double QUEUE_AHEAD_SECONDS = 0.5;
    static constexpr int32_t MIN_QUEUED = 2, MAX_QUEUED = 64;

    // The root player; it opens the default device (platform::AudioDevice::openDefault) on first
    // use. Without a device every play answers -1.
    static std::unique_ptr<CALPlayer> init();
    // A sub-application's player on the parent's device.
    static std::unique_ptr<CALPlayer> initWithPlayer(CALPlayer* parent);
    ~CALPlayer() override;
    CALPlayer(const CALPlayer&) = delete;
    CALPlayer& operator=(const CALPlayer&) = delete;

    // Starts the sound's buffer on the slot; the slot, or -1 when the sound has no buffer, there is
    // no device or the slot is outside 0 to 31.
    int32_t play(CSound* sound, int32_t loops, int32_t slot);
    void stop(int32_t slot);
    void pause(int32_t slot);
    void resume(int32_t slot);
    void rewind(int32_t slot);
    // Plays the slot's source on from where it stands, leaving the pause flag alone.
    void restart(int32_t slot);
    void setVolume(int32_t slot, float gain);
    void setPitch(int32_t slot, float pitch);
    bool checkPlaying(int32_t slot);
    // The application becomes active: slots whose source is neither playing nor paused let it go.
    void resetSources();
    void beginInterruption();
    void endInterruption();
    // Stops every slot that holds the sound, and takes the buffer off every source that has it, so
    // that the buffer can be deleted.
    void detachSound(CSound* sound, uint32_t buffer);
    // Deletes every source (a sub-application's player when it ends).
    void deleteSources();

    // Whole-device pause and resume, when the application resigns and becomes active.
    void pauseDevice();
    void resumeDevice();
    // Refills the device's clients: streams and queued plays (root player).
    void update();
    // Registers update with the services, run before each tick, for the life of the player; a
    // sub-application's player plays on its parent's device and registers nothing.
    void feedEachTick(CTickServices* services);

    // Queues further entries of looping plays as the heard ones come off.
    void refill() override;

    // The device, opened on the first call; null when there is none.
    platform::AudioDevice* getDevice();
    // Makes the device's context current; false without a device.
    bool bind();

    platform::AudioDevice* mDevice = nullptr;  // the root's device (owned by the root player)
    std::array<uint32_t, NSLOTS> pSources{};
    std::array<CSound*, NSLOTS> pSounds{};
    std::array<int32_t, NSLOTS> nLoops{};
    CALPlayer* parentPlayer = nullptr;
    // Per slot: paused by pause and not resumed, played or stopped since. A paused slot polls as
    // playing; the others answer from their own source.
    std::array<bool, NSLOTS> bPaused{};

private:
    CALPlayer() = default;
    // Makes the device's context current when a device was opened; never opens one.
    bool opened();
    static bool validSlot(int32_t slot) { return slot >= 0 && slot < NSLOTS; }
    // Deletes the slot's source and forgets what it played.
    void clearSlot(int32_t slot);
    void attach(int32_t slot, uint32_t buffer, int32_t loops);
    void queueMore(int32_t slot);
    int32_t queueLength(uint32_t buffer) const;

    std::unique_ptr<platform::AudioDevice> ownedDevice;
    CTickServices::Registration feed;
    bool deviceAsked = false;
    // Per slot: the buffer on its source, and the entries of a play in a row still to queue.
    std::array<uint32_t, NSLOTS> slotBuffers{};
    std::array<int64_t, NSLOTS> toQueue{};
};
