/*
 * Decodes compressed sound held in the caller's memory into interleaved 16-bit samples, on demand.
 * Opening builds a chain of FFmpeg objects whose input callbacks walk the bytes with a cursor; the
 * bytes are not copied, so they must outlive the sound. Reading and seeking both drain one buffer
 * of decoded samples, refilled from the decoder when it runs dry. Seeking rebuilds the whole chain
 * and decodes forward again, so its cost grows with the target frame.
 */
#include "FFmpegSound.h"

#include <algorithm>
#include <cstring>

#include "FFmpegLibrary.h"

namespace platform {

struct FFmpegSoundBytes {
    const uint8_t* data = nullptr;
    int64_t length = 0;
    int64_t position = 0;
};

namespace {

constexpr int IO_BLOCK = 64 << 10;
using Bytes = FFmpegSoundBytes;

// The end is answered with AVERROR_EOF, since FFmpeg does not take 0 for it. The count is capped
// by the size asked for, so it fits the int returned.
int readBytes(void* opaque, uint8_t* out, int size) {
    auto* b = static_cast<Bytes*>(opaque);
    if (size <= 0 || b->position >= b->length) return AVERROR_EOF;
    int64_t n = std::min<int64_t>(size, b->length - b->position);
    std::memcpy(out, b->data + b->position, static_cast<size_t>(n));
    b->position += n;
    return static_cast<int>(n);
}

int64_t seekBytes(void* opaque, int64_t offset, int whence) {
    auto* b = static_cast<Bytes*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return b->length;
    int64_t base = whence == SEEK_CUR ? b->position : whence == SEEK_END ? b->length : 0;
    // Added as unsigned, so a huge offset wraps to a negative target and is refused below instead
    // of overflowing. With 1000 bytes, SEEK_END and -100 give 900; 1000 itself is allowed, and the
    // next read there answers the end.
    auto target = static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(offset));
    if (target < 0 || target > b->length) return -1;
    b->position = target;
    return target;
}

}  // namespace

struct FFmpegSound::Media {
    Bytes bytes;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool inputEnded = false;
    // Runs for a half-built chain too, as these calls accept null members. The format is closed
    // before the reader it reads through. The buffer is freed by way of the reader because FFmpeg
    // may have replaced the one first given.
    ~Media() {
        avlib.av_frame_free(&frame);
        avlib.av_packet_free(&packet);
        avlib.swr_free(&resampler);
        avlib.avcodec_free_context(&codec);
        avlib.avformat_close_input(&format);
        if (io != nullptr) {
            avlib.av_free(io->buffer);
            avlib.avio_context_free(&io);
        }
    }
};

bool FFmpegSound::recognises(const uint8_t* b, size_t length) {
    if (b == nullptr || length < 12) return false;
    if (std::memcmp(b + 4, "ftyp", 4) == 0) return true;                        // .m4a, .mp4, .3gp
    if (std::memcmp(b, "caff", 4) == 0) return true;                            // .caf
    if (std::memcmp(b, "ADIF", 4) == 0) return true;                            // AAC, ADIF
    // Twelve sync bits, then a layer that must be zero; the mask leaves out the version and
    // checksum bits. So FF F1 and FF F9 pass, while an MP3's FF FB gives F2 and fails. The rate
    // index must be below 13: a third byte of 50 gives 4 and passes.
    return b[0] == 0xFF && (b[1] & 0xF6) == 0xF0 && ((b[2] >> 2) & 0x0F) < 13;  // AAC, ADTS
}

std::unique_ptr<FFmpegSound> FFmpegSound::open(const uint8_t* bytes, size_t length, std::string& why) {
    if (!loadFFmpeg(why)) return nullptr;
    std::unique_ptr<FFmpegSound> sound(new FFmpegSound());
    sound->bytes_ = bytes;
    sound->length_ = length;
    if (!sound->start()) {
        why = "it cannot be decoded";
        return nullptr;
    }
    const Media& m = *sound->media_;
    sound->channels_ = m.codec->ch_layout.nb_channels;
    sound->rate_ = m.codec->sample_rate;
    AVStream* s = m.format->streams[m.stream];
    // A length guessed from the bit rate where the file starts (an ADTS stream) counts nothing: a
    // stream that opens with silence is guessed many times longer than it is.
    if (m.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return sound;
    // A missing stream duration is negative in FFmpeg, so the test falls through to the
    // container's, counted in microseconds: 1500000 is 1.5 seconds, or 66150 frames at 44100. The
    // bounds below leave the count at 0 for an absurd length and keep the product within range.
    double seconds = s->duration > 0 ? static_cast<double>(s->duration) * av_q2d(s->time_base)
                     : m.format->duration > 0 ? static_cast<double>(m.format->duration) / AV_TIME_BASE
                                              : 0.0;
    if (seconds > 0 && seconds < 1.0e9) sound->frames_ = static_cast<int64_t>(seconds * sound->rate_ + 0.5);
    return sound;
}

FFmpegSound::~FFmpegSound() = default;

// Builds the chain in a local object and hands it over only when every step has worked; after a
// failure media_ stays null and decodeMore answers false. The buffer and the flags are cleared
// first, so a reopened sound carries nothing over from its old position.
bool FFmpegSound::start() {
    media_.reset();
    pending_.clear();
    pendingAt_ = 0;
    ended_ = failed_ = false;
    auto m = std::make_unique<Media>();
    m->bytes = {bytes_, static_cast<int64_t>(length_), 0};
    auto* buffer = static_cast<uint8_t*>(avlib.av_malloc(IO_BLOCK));
    if (buffer == nullptr) return false;
    // The callbacks keep the address of m->bytes. It stays valid when the pointer moves into
    // media_, because the Media object itself does not move.
    m->io = avlib.avio_alloc_context(buffer, IO_BLOCK, 0, &m->bytes, readBytes, nullptr, seekBytes);
    if (m->io == nullptr) {
        avlib.av_free(buffer);
        return false;
    }
    m->format = avlib.avformat_alloc_context();
    if (m->format == nullptr) return false;
    m->format->pb = m->io;
    // Tells FFmpeg that the reader is the caller's, so closing the format leaves it for the
    // destructor to free.
    m->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avlib.avformat_open_input(&m->format, nullptr, nullptr, nullptr) < 0) {
        m->format = nullptr;  // freed by the failed open
        return false;
    }
    if (avlib.avformat_find_stream_info(m->format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    m->stream = avlib.av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m->stream < 0 || codec == nullptr) return false;
    m->codec = avlib.avcodec_alloc_context3(codec);
    if (m->codec == nullptr ||
        avlib.avcodec_parameters_to_context(m->codec, m->format->streams[m->stream]->codecpar) < 0 ||
        avlib.avcodec_open2(m->codec, codec, nullptr) < 0)
        return false;
    const int channels = m->codec->ch_layout.nb_channels;
    const int rate = m->codec->sample_rate;
    if (channels <= 0 || rate <= 0 || rate > 384000) return false;
    // The channels as they are: a sound of more than two is refused by the caller, by its count.
    AVChannelLayout layout;
    avlib.av_channel_layout_default(&layout, channels);
    // The rate is the same on both sides; what changes is the sample format, from the decoder's
    // own, often one plane per channel, to interleaved 16-bit.
    int made = avlib.swr_alloc_set_opts2(&m->resampler, &layout, AV_SAMPLE_FMT_S16, rate, &m->codec->ch_layout,
                                         m->codec->sample_fmt, rate, 0, nullptr);
    avlib.av_channel_layout_uninit(&layout);
    if (made < 0 || avlib.swr_init(m->resampler) < 0) return false;
    m->packet = avlib.av_packet_alloc();
    m->frame = avlib.av_frame_alloc();
    if (m->packet == nullptr || m->frame == nullptr) return false;
    // A reopened file must decode as the first opening did.
    if (channels_ != 0 && (channels != channels_ || rate != rate_)) return false;
    media_ = std::move(m);
    return true;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants more, since one
// packet may yield several frames or none. It loops until samples are added, the stream ends or
// the decoder reports an error.
bool FFmpegSound::decodeMore() {
    if (!media_ || ended_ || failed_) return false;
    Media& m = *media_;
    for (;;) {
        int r = avlib.avcodec_receive_frame(m.codec, m.frame);
        if (r == 0) {
            const int capacity = avlib.swr_get_out_samples(m.resampler, m.frame->nb_samples);
            if (capacity <= 0) {
                avlib.av_frame_unref(m.frame);
                continue;
            }
            // What was read is dropped before more is added.
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_));
            pendingAt_ = 0;
            const size_t old = pending_.size();
            pending_.resize(old + static_cast<size_t>(capacity) * static_cast<size_t>(channels_));
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(pending_.data() + old)};
            int got = avlib.swr_convert(m.resampler, planes, capacity,
                                        const_cast<const uint8_t**>(m.frame->extended_data), m.frame->nb_samples);
            avlib.av_frame_unref(m.frame);
            // The capacity was an upper bound, so the excess is cut off: with room for 1024 stereo
            // frames and 1000 converted, 2048 added samples shrink to 2000. A failed conversion
            // adds nothing and the loop goes on to the next frame.
            pending_.resize(old + static_cast<size_t>(got > 0 ? got : 0) * static_cast<size_t>(channels_));
            if (got > 0) return true;
            continue;
        }
        if (r == AVERROR_EOF) {
            ended_ = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            failed_ = true;
            return false;
        }
        if (m.inputEnded) {
            ended_ = true;
            return false;
        }
        r = avlib.av_read_frame(m.format, m.packet);
        if (r < 0) {
            m.inputEnded = true;
            // A null packet starts draining: the decoder gives up the frames it still holds before
            // it reports the end. A read error is handled the same way, so what was read before it
            // is still heard.
            avlib.avcodec_send_packet(m.codec, nullptr);
            continue;
        }
        // A damaged packet is skipped: what decodes of the rest is still heard.
        if (m.packet->stream_index == m.stream) avlib.avcodec_send_packet(m.codec, m.packet);
        avlib.av_packet_unref(m.packet);
    }
}

int64_t FFmpegSound::read(int16_t* out, int64_t frames) {
    if (out == nullptr || frames <= 0 || channels_ <= 0) return 0;
    const auto channels = static_cast<size_t>(channels_);
    int64_t done = 0;
    while (done < frames) {
        // Whole frames, not samples: the buffer grows and is consumed in multiples of the channel
        // count, so the division leaves no remainder.
        size_t available = (pending_.size() - pendingAt_) / channels;
        if (available == 0) {
            if (!decodeMore()) break;
            continue;
        }
        size_t n = std::min<size_t>(available, static_cast<size_t>(frames - done));
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), n * channels,
                    out + static_cast<size_t>(done) * channels);
        pendingAt_ += n * channels;
        done += static_cast<int64_t>(n);
    }
    return done;
}

bool FFmpegSound::seek(int64_t frame) {
    if (frame < 0) return false;
    // From the first byte, so that every position is the one a read from the start reaches, the
    // encoder's delay taken off as at the start.
    if (!start()) {
        // start() has just cleared this flag; setting it again makes failed() tell this state
        // apart from a normal end, and later reads answer 0.
        failed_ = true;
        return false;
    }
    const auto channels = static_cast<size_t>(channels_);
    int64_t left = frame;
    while (left > 0) {
        size_t available = (pending_.size() - pendingAt_) / channels;
        if (available == 0) {
            if (!decodeMore()) return false;
            continue;
        }
        size_t n = std::min<size_t>(available, static_cast<size_t>(left));
        // Skipped samples are only stepped over. If each refill brings 1024 frames, a seek to
        // 100000 passes 97 of them (99328 frames) and then 672 frames of the next, whose remainder
        // the next read returns.
        pendingAt_ += n * channels;
        left -= static_cast<int64_t>(n);
    }
    // At the very end of the file is still a position (the next read answers 0), as with libsndfile.
    if (pending_.size() == pendingAt_ && !decodeMore() && failed_) return false;
    return true;
}

}  // namespace platform
