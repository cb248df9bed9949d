/*
 * Drives OpenAL sources through arrays indexed by slot, all of which must be kept in step. A play
 * creates or reuses the slot's source, and attach either loops one buffer or queues the first few
 * repeats; queueMore later tops the queue up, called from refill and from checkPlaying. OpenAL
 * acts on the current context, so the slot controls go through bind before touching a source,
 * while housekeeping goes through opened, which leaves an unopened device unopened. A source
 * outlives the sound it played and is reused until stop, resetSources or deleteSources removes it.
 */
#include "CALPlayer.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "CSound.h"
#include "Log.h"

std::unique_ptr<CALPlayer> CALPlayer::init() { return std::unique_ptr<CALPlayer>(new CALPlayer()); }

std::unique_ptr<CALPlayer> CALPlayer::initWithPlayer(CALPlayer* parent) {
    std::unique_ptr<CALPlayer> player(new CALPlayer());
    player->parentPlayer = parent;
    return player;
}

platform::AudioDevice* CALPlayer::getDevice() {
    // The answer is remembered even when it is null, so a failed opening is not tried again at
    // each play.
    if (deviceAsked) return mDevice;
    deviceAsked = true;
    if (parentPlayer != nullptr) {
        // Asking the parent may open the device there; this player keeps only a plain pointer, so
        // the parent must outlive it.
        mDevice = parentPlayer->getDevice();
    } else {
        ownedDevice = platform::AudioDevice::openDefault();
        mDevice = ownedDevice.get();
    }
    if (mDevice != nullptr) mDevice->addClient(this);
    return mDevice;
}

CALPlayer::~CALPlayer() {
    if (mDevice == nullptr) return;
    // The order matters: the device must stop calling this client before its slots go, and the
    // sources must be deleted while the device and its context still exist.
    mDevice->removeClient(this);
    deleteSources();
    // The root player's device (and its context) goes with it; a sub-application's leaves it.
    ownedDevice.reset();
}

bool CALPlayer::opened() {
    if (mDevice == nullptr) return false;
    mDevice->makeCurrent();
    return true;
}

bool CALPlayer::bind() {
    if (getDevice() == nullptr) return false;
    mDevice->makeCurrent();
    return true;
}

void CALPlayer::deleteSources() {
    if (!opened()) return;
    for (int32_t slot = 0; slot < NSLOTS; slot++) {
        if (pSources[slot] != 0) alSourceStop(pSources[slot]);
        clearSlot(slot);
    }
}

// Expects the device's context to be current. The pause flag is left alone, so stop resets it
// separately.
void CALPlayer::clearSlot(int32_t slot) {
    if (pSources[slot] != 0) alDeleteSources(1, &pSources[slot]);
    pSources[slot] = 0;
    pSounds[slot] = nullptr;
    slotBuffers[slot] = 0;
    toQueue[slot] = 0;
}

// Works out how many entries cover QUEUE_AHEAD_SECONDS. A 16-bit stereo buffer of 17640 bytes at
// 44100 Hz has 4410 frames, or 0.1 seconds, so 5 entries are wanted; a buffer of one second would
// need 1 and is raised to 2.
int32_t CALPlayer::queueLength(uint32_t buffer) const {
    ALint size = 0, channels = 0, bits = 0, frequency = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    int64_t frameBytes = int64_t{channels} * (bits / 8);
    // Guards the divisions below against a buffer that reports no usable format.
    if (size <= 0 || frameBytes <= 0 || frequency <= 0) return MIN_QUEUED;
    double seconds = static_cast<double>(size / frameBytes) / frequency;
    double wanted = std::ceil(QUEUE_AHEAD_SECONDS / seconds);
    return static_cast<int32_t>(std::clamp(wanted, double{MIN_QUEUED}, double{MAX_QUEUED}));
}

// The source must be stopped and hold no buffer here, because OpenAL does not mix a buffer set
// directly with queued ones. A count below 1 means endless play, left to OpenAL's own looping with
// nothing to refill.
void CALPlayer::attach(int32_t slot, uint32_t buffer, int32_t loops) {
    ALuint source = pSources[slot];
    slotBuffers[slot] = buffer;
    toQueue[slot] = 0;
    if (loops < 1) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        return;
    }
    alSourcei(source, AL_LOOPING, AL_FALSE);
    // The plays in a row are queued a few at a time; refill adds the rest as they are heard.
    int32_t n = std::min(loops, queueLength(buffer));
    std::array<ALuint, MAX_QUEUED> entries;
    entries.fill(buffer);
    alSourceQueueBuffers(source, n, entries.data());
    // With 10 loops and a queue length of 5, 5 entries are queued now and 5 remain; a single play
    // queues 1 and leaves 0.
    toQueue[slot] = int64_t{loops} - n;
}

int32_t CALPlayer::play(CSound* sound, int32_t loops, int32_t slot) {
    if (sound == nullptr || sound->bufferID == 0 || !validSlot(slot) || !bind()) return -1;
    bPaused[slot] = false;
    ALuint& source = pSources[slot];
    // Playing the same sound again on its slot keeps the source's present volume and pitch; the
    // longer path below sets both back to 1.
    if (pSounds[slot] == sound && source != 0) {
        nLoops[slot] = loops;
        alSourceStop(source);
        // Setting buffer 0 empties the queue as well, which OpenAL permits only on a source that
        // is not playing or paused, hence the stop before it.
        alSourcei(source, AL_BUFFER, 0);
        attach(slot, sound->bufferID, loops);
        alSourceRewind(source);
        alSourcePlay(source);
        return slot;
    }
    // Clears any older error, so that the one logged at the end comes from this play.
    alGetError();
    if (pSounds[slot] != nullptr && source != 0) alSourceStop(source);
    if (source == 0) alGenSources(1, &source);
    pSounds[slot] = sound;
    nLoops[slot] = loops;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    attach(slot, sound->bufferID, loops);
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    alSourceRewind(source);
    alSourcePlay(source);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) platform::logFormat("AL Error: %i", static_cast<long long>(error));
    return slot;
}

void CALPlayer::stop(int32_t slot) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourceStop(pSources[slot]);
    clearSlot(slot);
    bPaused[slot] = false;
}

void CALPlayer::pause(int32_t slot) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourcePause(pSources[slot]);
    bPaused[slot] = true;
}

// Meant for a paused source, which goes on where it stood; OpenAL starts a source that is already
// playing from the beginning.
void CALPlayer::resume(int32_t slot) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourcePlay(pSources[slot]);
    bPaused[slot] = false;
}

void CALPlayer::rewind(int32_t slot) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourceRewind(pSources[slot]);
}

void CALPlayer::restart(int32_t slot) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourcePlay(pSources[slot]);
}

// Has no effect before the slot has a source, so the volume is set after play, which may itself
// reset it.
void CALPlayer::setVolume(int32_t slot, float gain) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourcef(pSources[slot], AL_GAIN, gain);
}

void CALPlayer::setPitch(int32_t slot, float pitch) {
    if (!validSlot(slot) || pSources[slot] == 0 || !bind()) return;
    alSourcef(pSources[slot], AL_PITCH, pitch);
}

// Takes the heard entries off and fills the queue up again. An endlessly looping source has
// nothing left to queue and returns at once, so its buffer is never unqueued.
void CALPlayer::queueMore(int32_t slot) {
    ALuint source = pSources[slot];
    if (source == 0 || toQueue[slot] <= 0) return;
    ALint processed = 0, queued = 0, state = AL_STOPPED;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    std::array<ALuint, MAX_QUEUED> entries;
    // Heard entries still count as queued until removed, so they must come off before the room is
    // measured. They leave in batches no larger than the array.
    while (processed > 0) {
        ALsizei n = std::min<ALint>(processed, MAX_QUEUED);
        alSourceUnqueueBuffers(source, n, entries.data());
        processed -= n;
    }
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    // With a length of 5, 3 entries still queued and 5 to go, 2 are added and 3 remain.
    int64_t room = int64_t{queueLength(slotBuffers[slot])} - queued;
    auto n = static_cast<ALsizei>(std::clamp<int64_t>(std::min(room, toQueue[slot]), 0, MAX_QUEUED));
    if (n == 0) return;
    entries.fill(slotBuffers[slot]);
    alSourceQueueBuffers(source, n, entries.data());
    toQueue[slot] -= n;
    // A source that ran dry between two refills goes on with the entries just queued.
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) alSourcePlay(source);
}

void CALPlayer::refill() {
    if (!opened()) return;
    for (int32_t slot = 0; slot < NSLOTS; slot++)
        if (toQueue[slot] > 0) queueMore(slot);
}

// A paused slot answers true without touching the device. A finished one forgets its sound but
// keeps its source, so the next play takes the path that resets volume and pitch.
bool CALPlayer::checkPlaying(int32_t slot) {
    if (validSlot(slot) && bPaused[slot]) return true;
    if (!validSlot(slot) || pSources[slot] == 0 || pSounds[slot] == nullptr || !bind()) return false;
    // Refilling comes before the state is read: a source that ran dry with repeats left is started
    // again here instead of being reported as finished.
    queueMore(slot);
    ALint state = AL_STOPPED;
    alGetSourcei(pSources[slot], AL_SOURCE_STATE, &state);
    if (state == AL_INITIAL || state == AL_PLAYING || state == AL_PAUSED) return true;
    pSounds[slot] = nullptr;
    return false;
}

void CALPlayer::resetSources() {
    if (!opened()) return;
    for (int32_t slot = 0; slot < NSLOTS; slot++) {
        if (pSources[slot] == 0) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(pSources[slot], AL_SOURCE_STATE, &state);
        // A source that was rewound and not started again is in the initial state, so it is let go
        // too.
        if (state == AL_PLAYING || state == AL_PAUSED) continue;
        clearSlot(slot);
    }
}

void CALPlayer::beginInterruption() {
    if (mDevice != nullptr) mDevice->releaseCurrent();
}

void CALPlayer::endInterruption() { bind(); }

// OpenAL refuses to delete a buffer that is still attached to a source, so this has to run before
// the deletion.
void CALPlayer::detachSound(CSound* sound, uint32_t buffer) {
    if (!opened()) return;
    for (int32_t slot = 0; slot < NSLOTS; slot++) {
        if (sound != nullptr && pSounds[slot] == sound) {
            stop(slot);
        } else if (buffer != 0 && slotBuffers[slot] == buffer && pSources[slot] != 0) {
            alSourceStop(pSources[slot]);
            alSourcei(pSources[slot], AL_BUFFER, 0);
            slotBuffers[slot] = 0;
            toQueue[slot] = 0;
        }
    }
}

void CALPlayer::pauseDevice() {
    if (mDevice != nullptr) mDevice->pause();
}

void CALPlayer::resumeDevice() {
    if (mDevice != nullptr) mDevice->resume();
}

void CALPlayer::update() {
    // Players can share one device, so only the root updates it, once per tick.
    if (mDevice != nullptr && parentPlayer == nullptr) mDevice->update();
}

void CALPlayer::feedEachTick(CTickServices* services) {
    if (services == nullptr || parentPlayer != nullptr) {
        feed.reset();
        return;
    }
    // The callback captures this player; the registration is kept in a member, so it goes when the
    // player does.
    feed = services->add([this] { update(); });
}
