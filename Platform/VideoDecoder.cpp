/*
 * Decodes media on a thread of its own into two bounded queues, RGBA pictures and 16-bit sound,
 * which the caller empties by time. open starts the thread and returns without waiting; run opens
 * the media, publishes its info and stays in decodeLoop, reading packets while the queues have
 * room. seek and the destructor leave the media alone: they change shared state under mutex_, and
 * the thread notices the new generation or the stop flag. changed_ wakes both sides. The Opening
 * is shared by pointer, so a thread still busy opening can outlive its decoder.
 */
#include "VideoDecoder.h"

#include "FFmpegLibrary.h"
#include "Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// A steady clock, so that setting the system's time neither causes nor hides a stall.
int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A missing timestamp counts as 0, before the media's start time is taken off.
double seconds(int64_t ts, AVRational base) {
    return ts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(ts) * av_q2d(base);
}

}  // namespace

// All that the thread holds of FFmpeg. It lives on the stack of run, so every way out of the
// thread frees it, whether opening failed, the decoder was abandoned or the loop ended. The two
// CodecStates are members and so are freed after the body of the destructor.
struct VideoDecoder::Media {
    struct CodecState {
        AVCodecContext* context = nullptr;
        int stream = -1;
        ~CodecState() { avlib.avcodec_free_context(&context); }
    };
    AVFormatContext* format = nullptr;
    CodecState video, sound;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* held = nullptr;  // the last picture before a seek's target, pushed once a later one comes
    AVFrame* late = nullptr;  // a picture due when decoded, pushed unless the next is due too
    double start = 0;         // the media's start time, taken off every time
    int32_t width = 0, height = 0;      // of the pictures handed out: the display size, turned
    int32_t scaledWidth = 0, scaledHeight = 0;  // the display size before turning
    int32_t quarterTurns = 0;           // clockwise, as the display matrix turns the picture
    std::vector<uint8_t> unturned;      // the scaled picture before it is turned
    SwsContext* colourSetFor = nullptr;  // the scaler the colour details were set on, and for what
    int colourSpace = -1, colourRange = -1;
    ~Media() {
        avlib.av_frame_free(&late);
        avlib.av_frame_free(&held);
        avlib.av_frame_free(&frame);
        avlib.av_packet_free(&packet);
        avlib.swr_free(&resampler);
        avlib.sws_freeContext(scaler);
        avlib.avformat_close_input(&format);
    }
};

namespace {

// Decoders alive, for the share of the processors each picture decoder takes.
std::atomic<int> liveDecoders{0};

// For example, 8 processors with 3 live decoders give 2 threads each, 16 with one decoder are held
// to 4, and 2 with 5 decoders come to 0 and are raised to 1. The count is taken when a codec is
// opened and does not change for it later.
int decoderThreads() {
    const int processors = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int live = std::max(1, liveDecoders.load());
    return std::clamp(processors / live, 1, 4);
}

}  // namespace

// A limit of zero, below zero or NaN turns the check off. The time runs from lastProgress, which
// the thread renews whenever data arrives or a wait of its own ends.
bool VideoDecoder::Opening::timedOut() const {
    double limit = options.stallSeconds;
    if (!(limit > 0)) return false;
    return static_cast<double>(steadyNanos() - lastProgress) > limit * 1e9;
}

// FFmpeg asks this during blocking input, and a non-zero answer breaks the call off with an error.
// It is how the stop flag and the stall limit reach a thread stuck in a read.
int videoInterrupt(void* opaque) {
    auto* o = static_cast<VideoDecoder::Opening*>(opaque);
    return o->stop || o->timedOut() ? 1 : 0;
}

// The result is never null: failures show as State::Failed, either at once when the libraries are
// missing or later from the thread. Until the thread has opened the media the state is Opening,
// which waitOpened can wait on.
std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::string& name, const Options& options) {
    std::unique_ptr<VideoDecoder> d(new VideoDecoder());
    d->options_ = options;
    std::string why;
    if (!loadFFmpeg(why)) {
        // Without its libraries the decoder is failed from the start, as with media it cannot open.
        logFormat("Video cannot be played, its decoder cannot be loaded: %@", why);
        d->state_ = State::Failed;
        d->failure_ = "no decoder";
        return d;
    }
    if (d->options_.frameQueue < 2) d->options_.frameQueue = 2;
    d->opening_->options = d->options_;
    d->opening_->owner = d.get();
    d->opening_->lastProgress = steadyNanos();
    // The thread gets its own reference to the Opening and its own copy of the name, since the
    // decoder may be destroyed while the media is still being opened.
    d->thread_ = std::thread([o = d->opening_, name] { run(o, name); });
    return d;
}

VideoDecoder::~VideoDecoder() {
    {
        // Set under the mutex that wakeOrStop waits with, so the flag cannot change between its
        // check and its sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        opening_->stop = true;
    }
    changed_.notify_all();
    if (!thread_.joinable()) return;
    // A thread still opening the media is not waited for: it ends on its own, with what it opened.
    bool abandon = false;
    {
        // Pairs with the same lock in run, and exactly one side comes first. If the thread has set
        // opened, it uses this object and must be joined; if not, it will find abandoned set and
        // return without touching the owner.
        std::lock_guard<std::mutex> lock(opening_->mutex);
        abandon = !opening_->opened;
        opening_->abandoned = abandon;
    }
    if (abandon)
        thread_.detach();
    else
        thread_.join();
}

VideoDecoder::State VideoDecoder::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

VideoDecoder::Info VideoDecoder::info() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_;
}

std::string VideoDecoder::failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

// The furthest time queued so far. It only grows, and a seek back does not lower it.
double VideoDecoder::decodedTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return decoded_;
}

// Only notes the request; decodeLoop carries it out when it next looks at the generation. The
// queues are emptied here, so takeFrame and takeSound give nothing from the old position once this
// returns. Whatever the thread is converting at that moment carries the old generation and is
// dropped by push and pushSound.
void VideoDecoder::seek(double to) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Past a billion seconds every media has ended.
        seekTarget_ = std::isfinite(to) && to > 0 ? std::min(to, 1.0e9) : 0.0;
        // The target is also the time asked for, until the next takeFrame, so decodeLoop judges
        // which pictures are late by the new position.
        asked_ = seekTarget_;
        seekGeneration_++;
        frames_.clear();
        frameBytes_ = 0;
        sound_.clear();
        soundQueued_ = 0;
        if (state_ == State::Ended) state_ = State::Decoding;
    }
    changed_.notify_all();
}

// A wait that runs out answers Opening; zero or a negative time only looks.
VideoDecoder::State VideoDecoder::waitOpened(int32_t waitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(waitMs > 0 ? waitMs : 0),
                      [&] { return state_ != State::Opening; });
    return state_;
}

// Waits until a picture later than the time is queued or no more will come, as only then is the
// newest due picture known. A picture taken before the wait runs out still counts, and out holds
// the latest one. A NaN time takes nothing and leaves asked_ as it was.
bool VideoDecoder::takeFrame(double time, VideoFrame& out, int32_t waitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::isfinite(time)) asked_ = time;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    bool took = false;
    for (;;) {
        took = takeDue(time, out) || took;
        // Taking pictures makes room, and the new asked_ decides which pictures the thread may
        // drop.
        changed_.notify_all();
        bool settled = !frames_.empty() || state_ == State::Ended || state_ == State::Failed;
        if (settled) return took;
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            took = takeDue(time, out) || took;
            changed_.notify_all();
            return took;
        }
    }
}

// Needs mutex_ held. Due pictures overwrite one another in out, so only the last survives: with
// 0.00, 0.04 and 0.08 queued and time 0.05, out ends as 0.04 and 0.08 stays queued.
bool VideoDecoder::takeDue(double time, VideoFrame& out) {
    bool took = false;
    while (!frames_.empty() && frames_.front().time <= time) {
        frameBytes_ -= frames_.front().rgba.size();
        out = std::move(frames_.front());
        frames_.pop_front();
        took = true;
    }
    return took;
}

// Hands over whole blocks by their start, so the last one may reach past the given time.
std::vector<VideoSamples> VideoDecoder::takeSound(double before) {
    std::vector<VideoSamples> out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!sound_.empty() && sound_.front().time < before) {
            soundQueued_ -= sound_.front().seconds();
            out.push_back(std::move(sound_.front()));
            sound_.pop_front();
        }
        // Adding and subtracting fractions of seconds leaves rounding errors; an empty queue is
        // the moment to clear them, before they weigh on hasRoom.
        if (sound_.empty()) soundQueued_ = 0;
    }
    changed_.notify_all();
    return out;
}

// Takes mutex_ itself, so it must be called without it. The queues are emptied too, so nothing
// decoded earlier is handed out after a failure. The callers here end the thread next.
void VideoDecoder::fail(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Failed;
        failure_ = why;
        frames_.clear();
        frameBytes_ = 0;
        sound_.clear();
        soundQueued_ = 0;
    }
    changed_.notify_all();
}

void VideoDecoder::run(std::shared_ptr<Opening> o, std::string name) {
    struct Live {
        // Counted before the media is opened, so that decoderThreads includes this decoder.
        Live() { liveDecoders++; }
        ~Live() { liveDecoders--; }
    } live;
    // What the thread opens is its own: a decoder destroyed meanwhile leaves it to end here.
    Media m;
    Info info;
    std::string why;
    const bool opened = openMedia(name, *o, m, info, why);
    VideoDecoder* self = nullptr;
    {
        // Until this point self must not be touched, as the decoder may be gone. With opened set,
        // the destructor joins instead of detaching, which keeps self alive for the rest of the
        // thread.
        std::lock_guard<std::mutex> lock(o->mutex);
        if (o->abandoned) return;
        o->opened = true;
        self = o->owner;
    }
    // From here the decoder waits for this thread before it goes.
    if (!opened) {
        self->fail(why);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(self->mutex_);
        // Info and state change under one lock, so whoever sees Decoding also sees the size, rate
        // and channels.
        self->info_ = info;
        self->state_ = State::Decoding;
    }
    self->changed_.notify_all();
    self->decodeLoop(m);
}

// Works on the Opening and the Media alone, never on the decoder, which may be destroyed
// meanwhile. On failure it just returns with a reason, and what was allocated goes with the Media.
bool VideoDecoder::openMedia(const std::string& name, Opening& o, Media& m, Info& info, std::string& why) {
    m.format = avlib.avformat_alloc_context();
    if (m.format == nullptr) {
        why = "no memory";
        return false;
    }
    // Set before the input is opened, because opening itself can block on slow data.
    m.format->interrupt_callback.callback = videoInterrupt;
    m.format->interrupt_callback.opaque = &o;
    AVDictionary* settings = nullptr;
    // Limits the protocols FFmpeg may use for this input to those the options name.
    avlib.av_dict_set(&settings, "protocol_whitelist", o.options.protocols.c_str(), 0);
    int error = avlib.avformat_open_input(&m.format, name.c_str(), nullptr, &settings);
    avlib.av_dict_free(&settings);
    if (error < 0) {
        // avformat_open_input frees the context when it fails.
        m.format = nullptr;
        why = o.stop ? "stopped" : o.timedOut() ? "no data" : "cannot be opened";
        return false;
    }
    // Opening and probing each get the full stall time.
    o.lastProgress = steadyNanos();
    if (avlib.avformat_find_stream_info(m.format, nullptr) < 0) {
        why = o.timedOut() ? "no data" : "no streams";
        return false;
    }
    // Picks FFmpeg's best stream of the type and opens a decoder for it. The stream index is
    // stored last, so it stays -1 on every failure.
    auto openCodec = [&](AVMediaType type, Media::CodecState& c) {
        const AVCodec* codec = nullptr;
        int k = avlib.av_find_best_stream(m.format, type, -1, -1, &codec, 0);
        if (k < 0 || codec == nullptr) return false;
        c.context = avlib.avcodec_alloc_context3(codec);
        if (c.context == nullptr || avlib.avcodec_parameters_to_context(c.context, m.format->streams[k]->codecpar) < 0)
            return false;
        // The picture decoder's threads: a few for each clip, fewer while many clips play.
        c.context->thread_count = type == AVMEDIA_TYPE_VIDEO ? decoderThreads() : 1;
        if (avlib.avcodec_open2(c.context, codec, nullptr) < 0) return false;
        c.stream = k;
        return true;
    };
    // Media of sound alone (.m4a, .mp3) plays with an empty picture.
    const bool soundOnly =
        avlib.av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) == AVERROR_STREAM_NOT_FOUND &&
        avlib.av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    if (!soundOnly) {
        if (!openCodec(AVMEDIA_TYPE_VIDEO, m.video)) {
            why = "no video stream";
            return false;
        }
        const int32_t codedWidth = m.video.context->width, codedHeight = m.video.context->height;
        if (codedWidth <= 0 || codedHeight <= 0 || codedWidth > o.options.maxSize || codedHeight > o.options.maxSize) {
            why = "picture size out of range";
            return false;
        }
        AVStream* videoStream = m.format->streams[m.video.stream];
        displayShape(m, videoStream, codedWidth, codedHeight, o.options.maxSize);
    }
    info.width = m.width;
    info.height = m.height;
    // Sound is optional beside a picture: when it cannot be opened or resampled, the video still
    // plays and hasSound is left unset.
    if (o.options.sound && openCodec(AVMEDIA_TYPE_AUDIO, m.sound)) {
        const int inChannels = m.sound.context->ch_layout.nb_channels;
        const int rate = m.sound.context->sample_rate;
        AVChannelLayout outLayout;
        // One channel stays mono and more are mixed to two, so 5.1 sound comes out as stereo. The
        // rate is the same on both sides, which leaves the resampler only the sample format and
        // the channel layout to convert.
        avlib.av_channel_layout_default(&outLayout, inChannels >= 2 ? 2 : 1);
        if (inChannels > 0 && rate > 0 && rate <= 384000 &&
            avlib.swr_alloc_set_opts2(&m.resampler, &outLayout, AV_SAMPLE_FMT_S16, rate, &m.sound.context->ch_layout,
                                m.sound.context->sample_fmt, rate, 0, nullptr) >= 0 &&
            avlib.swr_init(m.resampler) >= 0) {
            info.hasSound = true;
            info.rate = rate;
            info.channels = outLayout.nb_channels;
        } else {
            avlib.swr_free(&m.resampler);
            avlib.avcodec_free_context(&m.sound.context);
            m.sound.stream = -1;
        }
        avlib.av_channel_layout_uninit(&outLayout);
    }
    // The container counts in units of AV_TIME_BASE, a millionth of a second: a start_time of
    // 1400000 is 1.4 s, and a picture stamped 1.4 s is handed out as time 0.
    m.start = m.format->start_time != AV_NOPTS_VALUE ? static_cast<double>(m.format->start_time) / AV_TIME_BASE : 0.0;
    if (m.format->duration > 0) {
        info.duration = static_cast<double>(m.format->duration) / AV_TIME_BASE;
    } else {
        // Without a duration for the whole file, that of the picture's stream is used, or the
        // sound's when there is no picture, counted in the stream's own time base.
        const int k = m.video.stream >= 0 ? m.video.stream : m.sound.stream;
        AVStream* s = k >= 0 ? m.format->streams[k] : nullptr;
        if (s != nullptr && s->duration > 0) info.duration = seconds(s->duration, s->time_base);
    }
    if (!std::isfinite(info.duration) || info.duration < 0) info.duration = 0;
    m.packet = avlib.av_packet_alloc();
    m.frame = avlib.av_frame_alloc();
    if (m.packet == nullptr || m.frame == nullptr) {
        why = "no memory";
        return false;
    }
    return true;
}

// Needs mutex_ held. An empty picture queue takes one more whatever its size, so a picture larger
// than frameBytes cannot block decoding for good. Media without pictures is held back by
// soundQueue alone.
bool VideoDecoder::hasRoom() const {
    const bool pictures = frames_.empty() || (frames_.size() < options_.frameQueue && frameBytes_ < options_.frameBytes);
    return pictures && soundQueued_ < options_.soundQueue;
}

// Waits, the lock held, until there is room (or, with room false, until a seek or the stop);
// answers false once the decoder is to stop.
bool VideoDecoder::wakeOrStop(std::unique_lock<std::mutex>& lock, bool room) {
    // Noted while the lock is still held, so a seek that comes during the wait is seen as a
    // change.
    uint64_t generation = seekGeneration_;
    changed_.wait(lock, [&] {
        if (opening_->stop || seekGeneration_ != generation) return true;
        return room && hasRoom();
    });
    // Time spent waiting for the caller is no stall of the input, so the count starts afresh
    // before the next read.
    opening_->lastProgress = steadyNanos();
    return !opening_->stop;
}

namespace {

// Quarter turns clockwise that the stream's display matrix asks for (0 to 3), to the nearest.
int32_t quarterTurnsOf(AVStream* stream) {
    size_t size = 0;
    const uint8_t* matrix = avlib.av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr || size < 9 * sizeof(int32_t)) return 0;
    // The matrix turns counter-clockwise by this angle.
    const double angle = avlib.av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(angle)) return 0;
    // An angle of -90 gives 1, 90 gives -1, which the wrap turns into 3, and 180 gives -2, which
    // becomes 2. Adding 4 is needed because % keeps the sign in C++.
    const long quarters = std::lround(-angle / 90.0);
    return static_cast<int32_t>(((quarters % 4) + 4) % 4);
}

// A picture of RGBA pixels turned clockwise by the quarter turns.
void turnPicture(const std::vector<uint8_t>& in, int32_t w, int32_t h, int32_t quarters, std::vector<uint8_t>& out) {
    const auto* src = reinterpret_cast<const uint32_t*>(in.data());
    out.resize(in.size());
    auto* dst = reinterpret_cast<uint32_t*>(out.data());
    const size_t W = static_cast<size_t>(w), H = static_cast<size_t>(h);
    if (quarters == 2) {
        for (size_t y = 0; y < H; y++)
            for (size_t x = 0; x < W; x++) dst[(H - 1 - y) * W + (W - 1 - x)] = src[y * W + x];
    } else if (quarters == 1) {  // out is H wide, W high
        for (size_t y = 0; y < H; y++)
            for (size_t x = 0; x < W; x++) dst[x * H + (H - 1 - y)] = src[y * W + x];
    } else {  // three quarters
        for (size_t y = 0; y < H; y++)
            for (size_t x = 0; x < W; x++) dst[(W - 1 - x) * H + y] = src[y * W + x];
    }
}

}  // namespace

// For example, 1440 x 1080 with an aspect ratio of 4:3 becomes 1920 x 1080; under a largest size
// of 1440 the fit is 0.75 and gives 1440 x 810. With one quarter turn the pictures handed out are
// 810 x 1440, while the scaler still works at 1440 x 810.
void VideoDecoder::displayShape(Media& m, AVStream* stream, int32_t codedWidth, int32_t codedHeight,
                                int32_t maxSize) {
    // The display size: the width stretched by the sample aspect ratio (the container's, else the
    // codec's), then made to fit the largest picture by its longer side.
    AVRational sar = stream->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0) sar = m.video.context->sample_aspect_ratio;
    double w = codedWidth, h = codedHeight;
    if (sar.num > 0 && sar.den > 0) {
        const double r = static_cast<double>(sar.num) / sar.den;
        // A ratio beyond these bounds is ignored and the pixels are taken as square.
        if (r > 1.0e-3 && r < 1.0e3) w = w * r;
    }
    const double fit = std::min(1.0, static_cast<double>(maxSize) / std::max(w, h));
    // At least 1, since a very thin picture could round to 0 when made to fit.
    m.scaledWidth = std::max<int32_t>(1, static_cast<int32_t>(std::lround(w * fit)));
    m.scaledHeight = std::max<int32_t>(1, static_cast<int32_t>(std::lround(h * fit)));
    m.quarterTurns = quarterTurnsOf(stream);
    const bool sideways = m.quarterTurns % 2 != 0;
    m.width = sideways ? m.scaledHeight : m.scaledWidth;
    m.height = sideways ? m.scaledWidth : m.scaledHeight;
}

bool VideoDecoder::convertPicture(Media& m, AVFrame* f, std::vector<uint8_t>& rgba) {
    // The scaler is kept while the picture's size and format stay the same and replaced when they
    // change in mid-stream. The target size is fixed at opening, so the pictures always match the
    // size in info.
    m.scaler = avlib.sws_getCachedContext(m.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                          m.scaledWidth, m.scaledHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                          nullptr, nullptr);
    if (m.scaler == nullptr) return false;
    // The picture's own colour matrix and range (BT.709 for HD clips), into full-range RGB; a
    // picture that says nothing is taken as BT.601, as it always was.
    const int space = f->colorspace == AVCOL_SPC_UNSPECIFIED || f->colorspace == AVCOL_SPC_RGB ||
                              f->colorspace >= AVCOL_SPC_NB
                          ? SWS_CS_DEFAULT
                          : static_cast<int>(f->colorspace);
    // Only a picture marked as full range is read as such; an unmarked one counts as limited
    // range.
    const int range = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (m.colourSetFor != m.scaler || space != m.colourSpace || range != m.colourRange) {
        // Answers -1 for pictures that are not YUV, which need none.
        avlib.sws_setColorspaceDetails(m.scaler, avlib.sws_getCoefficients(space), range,
                                       avlib.sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        m.colourSetFor = m.scaler;
        m.colourSpace = space;
        m.colourRange = range;
    }
    // A picture that needs no turn is scaled straight into the result; otherwise it goes through
    // the Media's buffer, whose memory serves again for the next picture.
    std::vector<uint8_t>& scaled = m.quarterTurns == 0 ? rgba : m.unturned;
    scaled.assign(static_cast<size_t>(m.scaledWidth) * static_cast<size_t>(m.scaledHeight) * 4, 0);
    uint8_t* planes[4] = {scaled.data(), nullptr, nullptr, nullptr};
    int strides[4] = {m.scaledWidth * 4, 0, 0, 0};
    if (avlib.sws_scale(m.scaler, f->data, f->linesize, 0, f->height, planes, strides) <= 0) return false;
    if (m.quarterTurns != 0) turnPicture(scaled, m.scaledWidth, m.scaledHeight, m.quarterTurns, rgba);
    return true;
}

// Each turn of the loop first deals with a stop or a seek, then with the end of the input, then
// with full queues, and only then reads one packet. generation is the seek this thread has carried
// out; when it differs from seekGeneration_, what is in hand belongs to the old position. FFmpeg
// is called without mutex_, so the caller is not held up by decoding.
void VideoDecoder::decodeLoop(Media& m) {
    uint64_t generation = 0;
    double skipBefore = -1;  // pictures and sound before this time are the seek's, not shown
    bool inputEnded = false;
    bool draining = false;   // the input has ended: the decoder gives its last pictures
    AVStream* videoStream = m.video.stream >= 0 ? m.format->streams[m.video.stream] : nullptr;
    AVStream* soundStream = m.sound.stream >= 0 ? m.format->streams[m.sound.stream] : nullptr;

    auto push = [&](AVFrame* f) {
        VideoFrame out;
        out.time = seconds(f->best_effort_timestamp, videoStream->time_base) - m.start;
        out.width = m.width;
        out.height = m.height;
        if (!convertPicture(m, f, out.rgba)) return false;
        std::unique_lock<std::mutex> lock(mutex_);
        // The conversion ran without the lock, so a seek may have come in between. The picture is
        // then dropped, but that is no failure, hence true.
        if (seekGeneration_ != generation) return true;
        if (out.time > decoded_) decoded_ = out.time;
        frameBytes_ += out.rgba.size();
        frames_.push_back(std::move(out));
        lock.unlock();
        changed_.notify_all();
        return true;
    };
    auto pushSound = [&](AVFrame* f) {
        VideoSamples out;
        out.rate = m.sound.context->sample_rate;
        int outChannels = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            outChannels = info_.channels;
        }
        out.channels = outChannels;
        out.time = seconds(f->best_effort_timestamp, soundStream->time_base) - m.start;
        // An upper bound that includes samples the resampler still holds; the block is cut to the
        // real count after the conversion.
        int capacity = avlib.swr_get_out_samples(m.resampler, f->nb_samples);
        if (capacity <= 0) return;
        out.samples.resize(static_cast<size_t>(capacity) * static_cast<size_t>(outChannels));
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.samples.data())};
        int got = avlib.swr_convert(m.resampler, planes, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (got <= 0) return;
        out.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(outChannels));
        if (skipBefore >= 0 && out.time < skipBefore) {
            // Only the part from the target on.
            double cut = (skipBefore - out.time) * out.rate;
            size_t frames = cut >= static_cast<double>(got) ? static_cast<size_t>(got) : static_cast<size_t>(cut);
            out.samples.erase(out.samples.begin(), out.samples.begin() + static_cast<std::ptrdiff_t>(frames * outChannels));
            out.time += static_cast<double>(frames) / out.rate;
            if (out.samples.empty()) return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (seekGeneration_ != generation) return;
        // Without pictures, the sound tells how far the media is decoded.
        if (videoStream == nullptr && out.time + out.seconds() > decoded_) decoded_ = out.time + out.seconds();
        soundQueued_ += out.seconds();
        sound_.push_back(std::move(out));
        lock.unlock();
        changed_.notify_all();
    };
    auto pushLate = [&] {
        // An unreferenced frame has no buffer, so buf[0] tells whether one is waiting.
        if (m.late == nullptr || m.late->buf[0] == nullptr) return true;
        bool ok = push(m.late);
        avlib.av_frame_unref(m.late);
        return ok;
    };
    // A decoded picture: those before a seek's target are held back, only the last of them shown.
    auto picture = [&](AVFrame* f) {
        double t = seconds(f->best_effort_timestamp, videoStream->time_base) - m.start;
        if (skipBefore >= 0 && t < skipBefore) {
            if (m.held == nullptr) m.held = avlib.av_frame_alloc();
            if (m.held == nullptr) return false;
            avlib.av_frame_unref(m.held);
            return avlib.av_frame_ref(m.held, f) >= 0;
        }
        // The held picture is the one on screen at the target unless a picture falls exactly on
        // it. For a target of 5.0, pictures at 4.97 and 5.03 are both given, while of 4.96 and
        // 5.00 only the second is.
        if (skipBefore >= 0 && m.held != nullptr && m.held->buf[0] != nullptr && t > skipBefore) {
            if (!push(m.held)) return false;
        }
        if (m.held != nullptr) avlib.av_frame_unref(m.held);
        skipBefore = -1;
        // A picture already due when it is decoded is held back unconverted: if the next one is due
        // as well, it would be replaced unseen and is dropped; if not, it is the picture of the time
        // and goes first. (The decoder's last pictures, as the input ends, are all given.)
        double asked = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            asked = asked_;
        }
        // With 1.05 asked for and pictures at 1.00, 1.04 and 1.08, the first is kept back, the
        // second takes its place without the first ever being converted, and the third lets 1.04
        // go out ahead of it.
        if (!draining && t <= asked) {
            if (m.late == nullptr) m.late = avlib.av_frame_alloc();
            if (m.late == nullptr) return false;
            avlib.av_frame_unref(m.late);
            return avlib.av_frame_ref(m.late, f) >= 0;
        }
        // The kept picture is the earlier one and must be queued first, as takeDue expects the
        // queue in order of time.
        if (!pushLate()) return false;
        return push(f);
    };
    auto drain = [&](Media::CodecState& c, bool isVideo) {
        while (true) {
            int r = avlib.avcodec_receive_frame(c.context, m.frame);
            // EAGAIN means the decoder wants another packet and EOF that it has given everything;
            // both are a normal end here, and any other error is a failure.
            if (r < 0) return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
            bool ok = true;
            if (isVideo)
                ok = picture(m.frame);
            else
                pushSound(m.frame);
            avlib.av_frame_unref(m.frame);
            if (!ok) return false;
        }
    };

    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (opening_->stop) return;
            if (seekGeneration_ != generation) {
                generation = seekGeneration_;
                double target = seekTarget_;
                lock.unlock();
                int64_t ts = static_cast<int64_t>((target + m.start) * AV_TIME_BASE);
                // A stream of -1 makes the times count in AV_TIME_BASE units. The upper bound
                // equals the target, so the input lands at or before it and skipBefore drops what
                // lies between.
                avlib.avformat_seek_file(m.format, -1, std::numeric_limits<int64_t>::min(), ts, ts, 0);
                // Pictures and samples from the old position are still inside the decoders and
                // would otherwise come out after the seek.
                if (m.video.context != nullptr) avlib.avcodec_flush_buffers(m.video.context);
                if (m.sound.context != nullptr) avlib.avcodec_flush_buffers(m.sound.context);
                if (m.held != nullptr) avlib.av_frame_unref(m.held);
                if (m.late != nullptr) avlib.av_frame_unref(m.late);
                skipBefore = target;
                inputEnded = false;
                opening_->lastProgress = steadyNanos();
                continue;
            }
            if (inputEnded) {
                if (m.late != nullptr && m.late->buf[0] != nullptr) {
                    lock.unlock();
                    pushLate();
                    lock.lock();
                    // The lock was released for the push, so a seek may have come; marking the
                    // media as ended now would undo the Decoding state that seek has set.
                    if (seekGeneration_ != generation) continue;
                }
                // The end: whatever picture was held back is the last one.
                if (m.held != nullptr && m.held->buf[0] != nullptr) {
                    lock.unlock();
                    skipBefore = -1;
                    push(m.held);
                    avlib.av_frame_unref(m.held);
                    lock.lock();
                    if (seekGeneration_ != generation) continue;
                }
                if (state_ == State::Decoding) state_ = State::Ended;
                changed_.notify_all();
                // The thread stays alive after the end, so a later seek can start it decoding
                // again.
                if (!wakeOrStop(lock, false)) return;
                continue;
            }
            // Room is checked once for each packet, and a packet can give several pictures, so the
            // queues may pass their limits slightly.
            if (!hasRoom()) {
                if (!wakeOrStop(lock, true)) return;
                continue;
            }
        }
        // This may block for long, so the lock has been released by now, and videoInterrupt can
        // break it off.
        int r = avlib.av_read_frame(m.format, m.packet);
        if (r < 0) {
            if (opening_->stop) return;
            if (opening_->timedOut()) {
                fail("no data");
                return;
            }
            // A read error other than a stall is treated as the end of the input, so what was
            // decoded before it still plays. Sending a null packet makes a decoder give the
            // pictures it has kept for reordering.
            draining = true;
            bool drained = true;
            if (m.video.context != nullptr) {
                avlib.avcodec_send_packet(m.video.context, nullptr);
                drained = drain(m.video, true);
            }
            draining = false;
            if (!drained) {
                fail("cannot be decoded");
                return;
            }
            if (m.sound.context != nullptr) {
                avlib.avcodec_send_packet(m.sound.context, nullptr);
                drain(m.sound, false);
            }
            // The decoders are ready for more after a seek.
            if (m.video.context != nullptr) avlib.avcodec_flush_buffers(m.video.context);
            if (m.sound.context != nullptr) avlib.avcodec_flush_buffers(m.sound.context);
            inputEnded = true;
            continue;
        }
        opening_->lastProgress = steadyNanos();
        bool ok = true;
        if (m.video.context != nullptr && m.packet->stream_index == m.video.stream) {
            // A damaged packet is skipped: what decodes of the rest is still shown.
            avlib.avcodec_send_packet(m.video.context, m.packet);
            // An error from the picture decoder or a failed conversion ends the decoding, while
            // the sound's result is ignored and the pictures go on.
            ok = drain(m.video, true);
        } else if (m.packet->stream_index == m.sound.stream && m.sound.context != nullptr) {
            if (avlib.avcodec_send_packet(m.sound.context, m.packet) >= 0) drain(m.sound, false);
        }
        // Each packet read holds a reference to its data, which is given back before the next read
        // and before the failure return.
        avlib.av_packet_unref(m.packet);
        if (!ok) {
            fail("cannot be decoded");
            return;
        }
    }
}

}  // namespace platform
