/*
 * Streams a sound through a ring of four OpenAL buffers. startQueue fills them from cursor_,
 * refill takes back those the source has finished and hands them to fillBuffer again, and
 * clearQueue drops them all. queue_ records which frames of the file each queued buffer holds, so
 * playingFrame can turn the source's sample offset into a file position and a loop count. The
 * decoder runs ahead of what is heard, so loopsLeft_ and decodeAt_ describe the decoder while
 * playing, and stop and setCurrentTime bring loopsLeft_ back to the heard value.
 */
#include "StreamingSoundPlayer.h"

#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

std::unique_ptr<StreamingSoundPlayer> StreamingSoundPlayer::create(AudioDevice* device, const uint8_t* bytes,
                                                                   size_t length, std::string* why) {
    if (device == nullptr) return nullptr;
    std::string failure;
    auto reader = SoundReader::open(bytes, length, &failure);
    if (!reader || reader->channels() > 2) {
        if (why != nullptr)
            *why = reader ? std::to_string(reader->channels()) + " channels (at most 2 play)"
                   : failure.empty() ? "not a sound file of a format that plays"
                                     : failure;
        return nullptr;
    }
    std::unique_ptr<StreamingSoundPlayer> player(new StreamingSoundPlayer());
    // When this fails device_ is still null, so the destructor returns without touching the
    // device.
    if (!device->makeQueuedSource(player->source_, player->buffers_.data(), BUFFERS)) return nullptr;
    player->device_ = device;
    player->format_ = reader->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    player->scratch_.resize(static_cast<size_t>(FRAMES_PER_BUFFER) * static_cast<size_t>(reader->channels()));
    player->queue_.reserve(BUFFERS);
    player->reader_ = std::move(reader);
    device->addClient(player.get());
    return player;
}

StreamingSoundPlayer::~StreamingSoundPlayer() {
    if (device_ == nullptr) return;
    device_->removeClient(this);
    device_->deleteQueuedSource(source_, buffers_.data(), BUFFERS);
}

void StreamingSoundPlayer::setNumberOfLoops(int32_t n) {
    loops_ = n;
    loopsLeft_ = n;
}

void StreamingSoundPlayer::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::fmax(0.0f, volume) : 0.0f;
    device_->makeCurrent();
    alSourcef(source_, AL_GAIN, volume_);
}

// For example, a 3000-frame file queued from its start with 5 loops left has firstFrames and
// passFrames 3000. Offset 7000 is 4000 past the first wrap, so one whole pass fits in between: the
// answer is frame 1000 with 5 - 2 = 3 loops left.
int64_t StreamingSoundPlayer::Queued::frameAt(int64_t offset, int32_t* loops) const {
    if (offset < firstFrames || passFrames <= 0) {
        if (loops != nullptr) *loops = loopsLeft;
        return start + offset;
    }
    // Past the first wrap: whole passes of the file from its start.
    const int64_t k = offset - firstFrames;
    const int64_t pass = k / passFrames;
    if (loops != nullptr)
        *loops = loopsLeft < 0 ? loopsLeft
                               : static_cast<int32_t>(std::max<int64_t>(0, int64_t{loopsLeft} - (pass + 1)));
    return k % passFrames;
}

// The source counts its offset from the oldest buffer still queued, so the walk takes off each
// buffer's length until the offset falls inside one. An offset past them all gives the end of the
// last buffer.
int64_t StreamingSoundPlayer::playingFrame(int32_t* loopsLeft) const {
    if (queue_.empty()) {
        if (loopsLeft != nullptr) *loopsLeft = loopsLeft_;
        return cursor_;
    }
    device_->makeCurrent();
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    int64_t left = offset > 0 ? offset : 0;
    for (const Queued& q : queue_) {
        if (left < q.frames) return q.frameAt(left, loopsLeft);
        left -= q.frames;
    }
    const Queued& last = queue_.back();
    return last.frameAt(last.frames, loopsLeft);
}

double StreamingSoundPlayer::currentTime() const {
    int64_t frame = playing_ ? playingFrame(nullptr) : cursor_;
    return static_cast<double>(frame) / reader_->rate();
}

void StreamingSoundPlayer::setCurrentTime(double seconds) {
    double frames = std::isfinite(seconds) ? seconds * reader_->rate() : 0.0;
    // The limit stays below 2^63, since converting a larger double to int64_t is undefined.
    int64_t frame = frames <= 0 ? 0 : frames >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(frames);
    if (!playing_) {
        cursor_ = frame;
        return;
    }
    // Must come before clearQueue, which empties the records it reads. It gives back the loops
    // that were decoded ahead but not yet heard.
    playingFrame(&loopsLeft_);
    clearQueue();
    cursor_ = frame;
    startQueue();
}

// Returns false with nothing queued once the data has ended, which leaves the buffer out of the
// source's queue.
bool StreamingSoundPlayer::fillBuffer(ALuint buffer) {
    if (dataEnded_) return false;
    const auto channels = static_cast<size_t>(reader_->channels());
    Queued q;
    q.buffer = buffer;
    q.start = decodeAt_;
    q.loopsLeft = loopsLeft_;
    q.firstFrames = -1;
    int64_t got = 0;
    // A buffer holds as many passes as fit, so that a loop of a sound shorter than the mixer's
    // period plays on without a gap.
    while (got < FRAMES_PER_BUFFER) {
        int64_t n = reader_->read(scratch_.data() + static_cast<size_t>(got) * channels, FRAMES_PER_BUFFER - got);
        if (n > 0) {
            got += n;
            decodeAt_ += n;
            continue;
        }
        // The end of a pass: the next loop starts from the beginning, unless this was the last one
        // or the file gives nothing from its start either.
        if (loopsLeft_ == 0 || decodeAt_ == 0 || !reader_->seek(0)) {
            dataEnded_ = true;
            break;
        }
        if (loopsLeft_ > 0) loopsLeft_--;
        if (got == 0) {
            // The buffer begins the new pass.
            q.start = 0;
            q.loopsLeft = loopsLeft_;
        } else {
            if (q.firstFrames < 0) q.firstFrames = got;
            // At the end of a pass decodeAt_ equals the file's length, even when the pass began in
            // the middle.
            q.passFrames = decodeAt_;
        }
        decodeAt_ = 0;
    }
    if (got == 0) return false;
    q.frames = got;
    if (q.firstFrames < 0) q.firstFrames = got;
    alBufferData(buffer, format_, scratch_.data(), static_cast<ALsizei>(got * reader_->channels() * 2),
                 reader_->rate());
    alSourceQueueBuffers(source_, 1, &buffer);
    queue_.push_back(q);
    return true;
}

void StreamingSoundPlayer::startQueue() {
    device_->makeCurrent();
    dataEnded_ = false;
    decodeAt_ = cursor_;
    if (!reader_->seek(cursor_)) {
        // A position past the end finishes this pass.
        if (loopsLeft_ == 0 || !reader_->seek(0)) {
            dataEnded_ = true;
        } else {
            if (loopsLeft_ > 0) loopsLeft_--;
            decodeAt_ = cursor_ = 0;
        }
    }
    for (ALuint buffer : buffers_)
        if (!fillBuffer(buffer)) break;
    alSourcePlay(source_);
}

void StreamingSoundPlayer::clearQueue() {
    device_->makeCurrent();
    alSourceStop(source_);
    // A source lets go of its queued buffers only when stopped, hence the stop first.
    alSourcei(source_, AL_BUFFER, 0);
    queue_.clear();
}

bool StreamingSoundPlayer::play() {
    if (playing_) return true;
    // Reading the error clears it, so an old one is not taken for a failure of startQueue.
    alGetError();
    startQueue();
    playing_ = alGetError() == AL_NO_ERROR;
    if (!playing_) clearQueue();
    return playing_;
}

void StreamingSoundPlayer::stop() {
    if (!playing_) return;
    cursor_ = playingFrame(&loopsLeft_);
    clearQueue();
    playing_ = false;
}

void StreamingSoundPlayer::refill() {
    if (!playing_) return;
    device_->makeCurrent();
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed && !queue_.empty(); i++) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        // Erased in step with the unqueue, as playingFrame relies on both queues matching.
        queue_.erase(queue_.begin());
        fillBuffer(buffer);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return;
    if (!queue_.empty()) {
        // Starved between two updates: it goes on with what is queued.
        alSourcePlay(source_);
        return;
    }
    // The state is reset before the notice, so that the callback can call play again.
    playing_ = false;
    cursor_ = 0;
    loopsLeft_ = loops_;
    clearQueue();
    if (onFinished) onFinished(true);
}

}  // namespace platform
