// A video decoder of the platform layer: a thread of its own opens a file or a web address with
// FFmpeg, decodes the first video stream into RGBA pictures and the first sound stream into 16-bit
// interleaved samples (one or two channels, at the stream's rate), and hands both to the main thread
// through two short bounded queues. The thread waits while the queues are full, so it decodes only a
// little ahead of what is shown. Times are seconds from the start of the media.
//
// Every failure (a name that cannot be opened, bytes that are no video, a picture larger than the
// largest texture, no data for `stallSeconds`) leaves the decoder failed; nothing is thrown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVStream;
struct AVFrame;

namespace platform {

struct VideoFrame {
    double time = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4 bytes, rows from the top
};

struct VideoSamples {
    double time = 0;  // of the first sample
    int32_t rate = 0, channels = 0;
    std::vector<int16_t> samples;  // interleaved
    double seconds() const {
        return rate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / rate : 0.0;
    }
};

class VideoDecoder {
public:
    struct Options {
        // The protocols FFmpeg may use (its protocol whitelist): "file" for a file, "http,tcp" for an
        // address.
        std::string protocols = "file";
        int32_t maxSize = 4096;     // the largest width or height a picture may have
        double stallSeconds = 30;   // this long without data fails the decoder
        size_t frameQueue = 6;      // pictures decoded ahead
        size_t frameBytes = 32 << 20;  // and their bytes (at least one picture is queued)
        double soundQueue = 1.0;    // seconds of sound decoded ahead
        bool sound = true;          // whether the sound stream is decoded at all
    };
    enum class State { Opening, Decoding, Ended, Failed };
    struct Info {
        int32_t width = 0, height = 0;
        double duration = 0;  // 0 when the media does not say
        bool hasSound = false;
        int32_t rate = 0, channels = 0;
    };

    // Starts opening the name on the decoding thread.
    static std::unique_ptr<VideoDecoder> open(const std::string& name, const Options& options);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    State state() const;
    // Known once the state is no longer Opening (zeros when it failed).
    Info info() const;
    // What failed, for the log; empty while nothing did.
    std::string failure() const;

    // Goes on decoding from the time: what was queued is dropped, and the first picture handed out
    // is the one shown at that time (the last one that begins at it or before it).
    void seek(double seconds);

    // The picture shown at the time: takes the queued pictures that begin at it or before it into
    // `out` (the last of them) and answers whether it took any. When none begins after the time yet
    // and the decoder is still working, it waits up to waitMs for one, for the end or for a failure.
    bool takeFrame(double time, VideoFrame& out, int32_t waitMs);
    // Takes the queued sound that begins before the time.
    std::vector<VideoSamples> takeSound(double before);
    // The furthest time decoded so far.
    double decodedTime() const;
    // Waits up to waitMs for the decoder to leave the Opening state; answers the state.
    State waitOpened(int32_t waitMs);

private:
    struct Media;
    // What the decoding thread shares with the decoder while it opens the media; the thread keeps
    // it, so that a decoder destroyed during the opening need not wait for it.
    struct Opening {
        Options options;
        std::atomic<bool> stop{false};
        // The last sign of progress, for the stall limit (steady clock, nanoseconds); read by
        // FFmpeg's interrupt callback on the decoding thread.
        std::atomic<int64_t> lastProgress{0};
        std::mutex mutex;
        bool opened = false;     // the thread is past the opening: the decoder waits for it
        bool abandoned = false;  // the decoder went first: the thread ends on its own
        VideoDecoder* owner = nullptr;
        bool timedOut() const;
    };
    VideoDecoder() = default;
    static void run(std::shared_ptr<Opening> opening, std::string name);
    static bool openMedia(const std::string& name, Opening& o, Media& m, Info& info, std::string& why);
    void decodeLoop(Media& m);
    // The size of the pictures handed out: the display size by the sample aspect ratio, turned as
    // the display matrix says.
    static void displayShape(Media& m, AVStream* stream, int32_t codedWidth, int32_t codedHeight, int32_t maxSize);
    // The frame scaled to RGBA by its own colour space and range, and turned.
    static bool convertPicture(Media& m, AVFrame* frame, std::vector<uint8_t>& rgba);
    bool wakeOrStop(std::unique_lock<std::mutex>& lock, bool room);
    void fail(const std::string& why);

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Opening;
    Info info_;
    std::string failure_;
    std::deque<VideoFrame> frames_;
    std::deque<VideoSamples> sound_;
    double soundQueued_ = 0;
    size_t frameBytes_ = 0;
    bool hasRoom() const;
    bool takeDue(double time, VideoFrame& out);
    double decoded_ = 0;
    uint64_t seekGeneration_ = 0;
    double seekTarget_ = 0;
    double asked_ = 0;  // the time the last picture was asked for: pictures well before it are not converted
    std::shared_ptr<Opening> opening_ = std::make_shared<Opening>();
    std::thread thread_;

    friend int videoInterrupt(void* opaque);
};

}  // namespace platform
