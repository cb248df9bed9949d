/*
 * Wraps an OpenAL device together with its one context and drives the refilling of whoever plays
 * on it. Both built-in ways of opening end in withContext, which makes the pair and leaves the
 * context current. OpenAL calls act on the current context, so update() and the source helpers
 * select this one first. A loopback device mixes in render() alone, which is why pausing it is
 * just a flag that render() checks.
 */
#include "AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Built at the first call, so an opener can be installed even during another file's static
// initialisation.
AudioDevice::Opener& currentOpener() {
    static AudioDevice::Opener opener;
    return opener;
}

// F must be the exact type alext.h gives the named function, as the cast checks nothing.
template <typename F>
F deviceFunction(ALCdevice* device, const char* name) {
    return reinterpret_cast<F>(alcGetProcAddress(device, name));
}

}  // namespace

AudioDevice::Opener AudioDevice::setOpener(Opener opener) { return std::exchange(currentOpener(), std::move(opener)); }

std::unique_ptr<AudioDevice> AudioDevice::withContext(ALCdevice* device, const int32_t* attributes) {
    // A failed open passes straight through as null. Past this line the device is owned here:
    // closed when no context can be made, else handed to the object.
    if (device == nullptr) return nullptr;
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<AudioDevice> out(new AudioDevice());
    out->device_ = device;
    out->context_ = context;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    out->rate_ = rate;
    out->makeCurrent();
    return out;
}

std::unique_ptr<AudioDevice> AudioDevice::openDefault() {
    if (currentOpener()) return currentOpener()();
    return withContext(alcOpenDevice(nullptr), nullptr);
}

std::unique_ptr<AudioDevice> AudioDevice::openLoopback(int32_t rate, int32_t channels) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || rate <= 0 || (channels != 1 && channels != 2))
        return nullptr;
    auto open = deviceFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    if (open == nullptr) return nullptr;
    // Key and value pairs, ended by 0. ALC_SHORT_SOFT matches the int16_t samples that render()
    // writes.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,            rate,
                                 0};
    auto out = withContext(open(nullptr), attributes);
    if (!out) return nullptr;
    out->loopback_ = true;
    out->rate_ = rate;
    out->channels_ = channels;
    return out;
}

AudioDevice::~AudioDevice() {
    // The order matters: a context must not be current when destroyed, and a device can be closed
    // only once its contexts are gone.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    if (context_ != nullptr) alcDestroyContext(context_);
    if (device_ != nullptr) alcCloseDevice(device_);
}

void AudioDevice::makeCurrent() {
    if (context_ != nullptr && alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void AudioDevice::releaseCurrent() {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
}

void AudioDevice::pause() {
    if (paused_ || device_ == nullptr) return;
    paused_ = true;
    // The flag is already set, so isPaused() answers alike with or without the extension.
    if (loopback_ || !alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) return;
    if (auto f = deviceFunction<LPALCDEVICEPAUSESOFT>(device_, "alcDevicePauseSOFT")) f(device_);
}

void AudioDevice::resume() {
    if (!paused_ || device_ == nullptr) return;
    paused_ = false;
    if (loopback_ || !alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) return;
    if (auto f = deviceFunction<LPALCDEVICERESUMESOFT>(device_, "alcDeviceResumeSOFT")) f(device_);
}

bool AudioDevice::render(int16_t* out, int32_t frames) {
    if (!loopback_ || out == nullptr || frames <= 0) return false;
    // A paused device mixes nothing: silence, and the sources do not move on.
    if (paused_) {
        // A frame holds one sample per channel: 512 stereo frames clear 1024 values. Widening
        // before the product keeps it from overflowing int32_t.
        std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels_), int16_t{0});
        return true;
    }
    auto f = deviceFunction<LPALCRENDERSAMPLESSOFT>(device_, "alcRenderSamplesSOFT");
    if (f == nullptr) return false;
    f(device_, out, frames);
    return true;
}

void AudioDevice::addClient(Client* client) {
    if (client != nullptr && std::find(clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_back(client);
}

void AudioDevice::removeClient(Client* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
    // Blanking instead of erasing keeps the size and indexes of a pass under way in update() valid
    // when a client leaves from inside refill().
    std::replace(updating_.begin(), updating_.end(), client, static_cast<Client*>(nullptr));
}

void AudioDevice::update() {
    makeCurrent();
    // A client that leaves during the pass is blanked out of the copy and not called.
    updating_ = clients_;
    // A client added during the pass goes into clients_ only and is first refilled on the next
    // one.
    for (size_t i = 0; i < updating_.size(); i++)
        if (updating_[i] != nullptr) updating_[i]->refill();
    updating_.clear();
}

static_assert(sizeof(ALuint) == sizeof(uint32_t));

bool AudioDevice::makeQueuedSource(uint32_t& source, uint32_t* buffers, int32_t count) {
    makeCurrent();
    // Clears an error left by earlier calls, which would otherwise be read as a failure of
    // alGenSources.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;
    alGenBuffers(count, buffers);
    if (alGetError() == AL_NO_ERROR) return true;
    alDeleteSources(1, &source);
    return false;
}

void AudioDevice::deleteQueuedSource(uint32_t source, const uint32_t* buffers, int32_t count) {
    makeCurrent();
    // Buffers still attached to a source cannot be deleted, so it is stopped, its queue is
    // detached with buffer 0, and only then do both go.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(count, buffers);
}

}  // namespace platform
