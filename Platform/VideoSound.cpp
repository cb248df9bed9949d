/*
 * Streams 16-bit samples through one OpenAL source fed from a fixed pool of buffers. A buffer
 * leaves free_ when queue() hands it to the source, and comes back through reclaim() during
 * refill(), or with all the others in flush(). playing_ holds what the caller asked for rather
 * than what the source is doing, so a source that ran dry is started again by the next queue() or
 * refill().
 */
#include "VideoSound.h"

#include <limits>

namespace platform {

std::unique_ptr<VideoSound> VideoSound::create(AudioDevice* device) {
    if (device == nullptr) return nullptr;
    std::unique_ptr<VideoSound> sound(new VideoSound());
    // device_ is still null if this fails, so the destructor returns early and neither unregisters
    // nor deletes anything.
    if (!device->makeQueuedSource(sound->source_, sound->buffers_.data(), BUFFERS)) return nullptr;
    sound->device_ = device;
    sound->free_.assign(sound->buffers_.begin(), sound->buffers_.end());
    device->addClient(sound.get());
    return sound;
}

VideoSound::~VideoSound() {
    if (device_ == nullptr) return;
    device_->removeClient(this);
    device_->deleteQueuedSource(source_, buffers_.data(), BUFFERS);
}

bool VideoSound::queue(const int16_t* samples, size_t count, int32_t rate, int32_t channels) {
    if (free_.empty() || samples == nullptr || count == 0 || rate <= 0 || (channels != 1 && channels != 2)) return false;
    if (count % static_cast<size_t>(channels) != 0 ||
        count > static_cast<size_t>(std::numeric_limits<ALsizei>::max()) / sizeof(int16_t))
        return false;
    device_->makeCurrent();
    // Clears any older error, so that the checks below answer for these calls alone.
    alGetError();
    ALuint buffer = free_.back();
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(count * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) return false;
    alSourceQueueBuffers(source_, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    // The buffer leaves the list only after both calls succeeded; a refused piece costs no buffer.
    free_.pop_back();
    if (playing_) {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(source_);
    }
    return true;
}

void VideoSound::play() {
    if (playing_) return;
    playing_ = true;
    device_->makeCurrent();
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    // With nothing queued only the flag is set, and the first queue() starts the source.
    if (queued > 0) alSourcePlay(source_);
}

void VideoSound::pause() {
    if (!playing_) return;
    playing_ = false;
    device_->makeCurrent();
    alSourcePause(source_);
}

void VideoSound::flush() {
    playing_ = false;
    device_->makeCurrent();
    alSourceStop(source_);
    // Detaches the whole queue, which OpenAL allows only on a source that is not playing or
    // paused, hence the stop first. After it every buffer can be listed as free.
    alSourcei(source_, AL_BUFFER, 0);
    free_.assign(buffers_.begin(), buffers_.end());
}

void VideoSound::reclaim() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; i++) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        free_.push_back(buffer);
    }
}

void VideoSound::refill() {
    device_->makeCurrent();
    alGetError();
    // Heard buffers must go before the restart below, because a stopped source plays again from
    // the head of its queue.
    reclaim();
    if (!playing_) return;
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING && queued > 0) alSourcePlay(source_);
}

}  // namespace platform
