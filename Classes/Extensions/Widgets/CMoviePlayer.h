// The movie player of the video object: what it plays (a file or a web address, decoded by
// platform::VideoDecoder), its playback state and current time, which follow the engine's clock, the
// picture of the current time and the sound, which goes to a source of its own on the application's
// audio device. Seeking scans at four times the clock's speed without sound. The end time (or the
// end of the media) ends playback, or starts it again at the start time when it repeats; a decoder
// that fails ends playback as an error.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "VideoDecoder.h"

namespace platform {
class AudioDevice;
class VideoSound;
}  // namespace platform

class CMoviePlayer {
public:
    enum State : int32_t {
        STOPPED = 0,
        PLAYING = 1,
        PAUSED = 2,
        INTERRUPTED = 3,  // never entered here
        SEEKING_FORWARD = 4,
        SEEKING_BACKWARD = 5,
    };
    // How playback finished, as its end notice reports it.
    enum class Finish { None, Ended, Error, Exit };
    static constexpr double SEEK_SPEED = 4.0;
    // Sound is handed to the source this far ahead of the current time.
    static constexpr double SOUND_LEAD = 0.3;

    struct Settings {
        platform::AudioDevice* device = nullptr;  // null: no sound
        int32_t maxTextureSize = 4096;
        double stallSeconds = 30;
    };
    // How long an update waits for the picture of a file that the decoder has not given yet, in
    // milliseconds (a web address never waits): 0, the tick is never held; a late picture is
    // dropped for the next one due, and until one is due the one shown stays. Tests that look at
    // the pictures of given times set a wait.
    static int32_t& lateFrameWait();

    explicit CMoviePlayer(const Settings& settings);
    ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    // Plays the file path, or the web address when `address` is set, from the start time: playing
    // with autoplay, stopped on the first picture without. The other settings stay.
    void setContent(const std::string& name, bool address);
    void setAutoplay(bool on) { autoplay_ = on; }
    void setRepeat(bool on) { repeat_ = on; }
    bool repeats() const { return repeat_; }
    // Seconds; negative for none. The start time is where playback starts, stops and repeats.
    void setInitialTime(double seconds) { initial_ = seconds; }
    void setEndTime(double seconds) { end_ = seconds; }

    void play();
    void pause();
    void stop();
    void setCurrentTime(double seconds);
    void beginSeekingForward();
    void beginSeekingBackward();
    void endSeeking();
    // The user left the player (its Done control): playback finishes as an exit at the next update.
    void exit() { exitAsked_ = true; }

    int32_t state() const { return state_; }
    double currentTime() const { return time_ / 1000.0; }
    // The current time in milliseconds, as the clock counts it.
    double currentMs() const { return time_; }
    double duration() const;
    double playableDuration() const;
    bool isAddress() const { return address_; }
    const std::string& content() const { return name_; }

    // Moves the current time to the clock (milliseconds), takes the picture of that time and feeds
    // the sound; answers how playback finished during this update, if it did.
    Finish update(double clockMs);

    // The picture of the current time (empty before the first), and a count that changes with it.
    const platform::VideoFrame& picture() const { return picture_; }
    uint64_t pictureVersion() const { return pictureVersion_; }

private:
    double startTime() const { return initial_ >= 0 ? initial_ : 0.0; }
    // The time playback ends at; negative while unknown.
    double endTime() const;
    void restartAt(double seconds);
    void feedSound();
    void silence();

    Settings settings_;
    std::string name_;
    bool address_ = false;
    std::unique_ptr<platform::VideoDecoder> decoder_;
    std::unique_ptr<platform::VideoSound> sound_;
    std::deque<platform::VideoSamples> pendingSound_;
    int32_t state_ = STOPPED;
    int32_t beforeSeeking_ = PLAYING;
    double time_ = 0;  // milliseconds
    double backwardTarget_ = -1;  // seconds: the seek of a backward scan whose picture is not shown yet
    double lastClock_ = 0;
    bool clockKnown_ = false;
    bool autoplay_ = false, repeat_ = false;
    double initial_ = -1, end_ = -1;
    bool failed_ = false;
    bool exitAsked_ = false;
    platform::VideoFrame picture_;
    uint64_t pictureVersion_ = 0;
};
