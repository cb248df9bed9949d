#include "Widgets/CMoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "VideoSound.h"

int32_t& CMoviePlayer::lateFrameWait() {
    static int32_t ms = 0;
    return ms;
}

CMoviePlayer::CMoviePlayer(const Settings& settings) : settings_(settings) {
    sound_ = platform::VideoSound::create(settings.device);
}

CMoviePlayer::~CMoviePlayer() {
    // The decoding thread ends before the sound goes.
    decoder_.reset();
}

void CMoviePlayer::setContent(const std::string& name, bool address) {
    name_ = name;
    address_ = address;
    platform::VideoDecoder::Options o;
    o.protocols = address ? "http,tcp" : "file";
    o.maxSize = settings_.maxTextureSize;
    o.stallSeconds = settings_.stallSeconds;
    o.sound = sound_ != nullptr;
    decoder_.reset();
    decoder_ = platform::VideoDecoder::open(name, o);
    failed_ = false;
    exitAsked_ = false;
    time_ = startTime() * 1000.0;
    backwardTarget_ = -1;
    if (time_ > 0) decoder_->seek(startTime());
    silence();
    state_ = autoplay_ ? PLAYING : STOPPED;
}

double CMoviePlayer::duration() const {
    if (!decoder_) return 0;
    return decoder_->info().duration;
}

double CMoviePlayer::playableDuration() const {
    if (!decoder_) return 0;
    // A file is there whole; of an address, what has been decoded.
    if (!address_ || decoder_->state() == platform::VideoDecoder::State::Ended) return duration();
    return decoder_->decodedTime();
}

double CMoviePlayer::endTime() const {
    double d = duration();
    if (end_ >= 0) return d > 0 ? std::min(end_, d) : end_;
    return d > 0 ? d : -1;
}

void CMoviePlayer::silence() {
    pendingSound_.clear();
    if (sound_) sound_->flush();
}

void CMoviePlayer::restartAt(double seconds) {
    const double s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    time_ = s * 1000.0;
    if (decoder_) decoder_->seek(s);
    backwardTarget_ = -1;
    silence();
}

void CMoviePlayer::play() {
    // Media that could not be played stays stopped: nothing would move.
    if (state_ == PLAYING || failed_) return;
    double e = endTime();
    if (state_ == STOPPED && e >= 0 && currentTime() >= e) restartAt(startTime());
    state_ = PLAYING;
}

void CMoviePlayer::pause() {
    if (failed_) return;
    if (state_ == SEEKING_FORWARD || state_ == SEEKING_BACKWARD) restartAt(currentTime());
    state_ = PAUSED;
    if (sound_) sound_->pause();
}

void CMoviePlayer::stop() {
    state_ = STOPPED;
    restartAt(startTime());
}

void CMoviePlayer::setCurrentTime(double seconds) {
    if (!std::isfinite(seconds)) return;
    double d = duration();
    restartAt(d > 0 ? std::min(seconds, d) : seconds);
}

void CMoviePlayer::beginSeekingForward() {
    if (failed_) return;
    if (state_ != SEEKING_FORWARD && state_ != SEEKING_BACKWARD) beforeSeeking_ = state_;
    state_ = SEEKING_FORWARD;
    silence();
}

void CMoviePlayer::beginSeekingBackward() {
    if (failed_) return;
    if (state_ != SEEKING_FORWARD && state_ != SEEKING_BACKWARD) beforeSeeking_ = state_;
    state_ = SEEKING_BACKWARD;
    silence();
}

void CMoviePlayer::endSeeking() {
    if (state_ != SEEKING_FORWARD && state_ != SEEKING_BACKWARD) return;
    state_ = beforeSeeking_ == PAUSED || beforeSeeking_ == STOPPED ? beforeSeeking_ : PLAYING;
    // The sound goes on from the picture's time.
    restartAt(currentTime());
}

void CMoviePlayer::feedSound() {
    if (!decoder_) return;
    // Taken even without a source or while scanning, so that the decoder never waits for it.
    for (platform::VideoSamples& s : decoder_->takeSound(currentTime() + SOUND_LEAD)) pendingSound_.push_back(std::move(s));
    if (!sound_ || state_ != PLAYING) {
        if (state_ != PAUSED) pendingSound_.clear();
        return;
    }
    sound_->refill();
    while (!pendingSound_.empty()) {
        platform::VideoSamples& s = pendingSound_.front();
        // A piece that ended before the current time is not heard any more.
        if (s.time + s.seconds() < currentTime() - 0.05) {
            pendingSound_.pop_front();
            continue;
        }
        if (!sound_->hasRoom()) break;
        sound_->queue(s.samples.data(), s.samples.size(), s.rate, s.channels);
        pendingSound_.pop_front();
    }
    sound_->play();
}

CMoviePlayer::Finish CMoviePlayer::update(double clockMs) {
    if (!decoder_ || failed_) return Finish::None;
    double dt = 0;  // milliseconds
    if (clockKnown_ && std::isfinite(clockMs) && clockMs > lastClock_) dt = clockMs - lastClock_;
    if (std::isfinite(clockMs)) {
        lastClock_ = clockMs;
        clockKnown_ = true;
    }
    if (exitAsked_) {
        exitAsked_ = false;
        state_ = STOPPED;
        silence();
        return Finish::Exit;
    }
    const int32_t wait = address_ ? 0 : lateFrameWait();
    using DState = platform::VideoDecoder::State;
    DState ds = decoder_->state();
    if (ds == DState::Opening) ds = decoder_->waitOpened(wait);
    if (ds == DState::Failed) {
        failed_ = true;
        state_ = STOPPED;
        silence();
        return Finish::Error;
    }
    // Nothing moves until the media is open.
    if (ds == DState::Opening) return Finish::None;

    Finish finish = Finish::None;
    switch (state_) {
        case PLAYING: time_ += dt; break;
        case SEEKING_FORWARD: time_ += dt * SEEK_SPEED; break;
        case SEEKING_BACKWARD:
            if (dt > 0) {
                time_ = std::max(0.0, time_ - dt * SEEK_SPEED);
                // A seek empties the decoder's queue: the next is asked only once the picture of
                // the last has been shown, so that scanning back shows the picture of each time.
                if (backwardTarget_ < 0) {
                    backwardTarget_ = currentTime();
                    decoder_->seek(backwardTarget_);
                }
            }
            break;
        default: break;
    }
    const double e = endTime();
    const bool moving = state_ == PLAYING || state_ == SEEKING_FORWARD;
    if (moving && e >= 0 && time_ >= e * 1000.0) {
        if (repeat_) {
            restartAt(startTime());
        } else {
            time_ = e * 1000.0;
            state_ = STOPPED;
            silence();
            finish = Finish::Ended;
        }
    }
    // The last picture due by now: those before it are dropped, and while none is due the one
    // shown stays, so a clip decoded slower than it plays never holds the game's tick.
    const bool scanningBack = state_ == SEEKING_BACKWARD && backwardTarget_ >= 0;
    if (decoder_->takeFrame(scanningBack ? backwardTarget_ : currentTime(), picture_, wait)) {
        pictureVersion_++;
        backwardTarget_ = -1;
    }
    if (decoder_->state() == DState::Failed) {
        failed_ = true;
        state_ = STOPPED;
        silence();
        return Finish::Error;
    }
    // Media that does not tell its duration ends with its last picture.
    if (finish == Finish::None && moving && e < 0 && decoder_->state() == DState::Ended &&
        currentTime() > decoder_->decodedTime() + 0.1) {
        if (repeat_) {
            restartAt(startTime());
        } else {
            state_ = STOPPED;
            silence();
            finish = Finish::Ended;
        }
    }
    feedSound();
    return finish;
}
