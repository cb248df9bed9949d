/*
 * Encodes a generated clip, MPEG-4 pictures with optional mono PCM sound, into a Matroska file.
 * VideoClip::write() sets up the encoders and streams, opens the file, writes the header, then
 * alternates each picture with the sound due by its end, drains the encoders and writes the
 * trailer. The Writing object owns the FFmpeg state, so a return at any step releases what exists
 * so far. Failures go through the failed helpers, which fill in the reason and return false.
 */
#include "VideoClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <numbers>

namespace gvdwriter {

namespace {

// Owns the contexts, frames and packet of one write() call. The free functions used accept null,
// so the destructor works after a setup that stopped halfway. The two streams belong to the format
// context and are freed with it.
struct Writing {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool opened = false;
    ~Writing() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&samples);
        av_frame_free(&frame);
        avcodec_free_context(&sound);
        avcodec_free_context(&video);
        // The file handle is reached through the format context, so it must be closed before that
        // context is freed.
        if (format != nullptr && opened) avio_closep(&format->pb);
        avformat_free_context(format);
    }
    // Sends a frame (null to drain) and writes the packets it gives.
    bool send(AVCodecContext* c, AVStream* s, AVFrame* f) {
        // The packets are read until the encoder has no more, which leaves it ready to accept the
        // next frame. EAGAIN means it wants more input and EOF that draining is complete; both are
        // success here.
        if (avcodec_send_frame(c, f) < 0) return false;
        for (;;) {
            int r = avcodec_receive_packet(c, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The encoder counts in its own time base, but the muxer may have picked another for
            // the stream when the header was written. At 25 fps and a stream base of 1/1000, tick
            // 3 becomes 120.
            av_packet_rescale_ts(packet, c->time_base, s->time_base);
            packet->stream_index = s->index;
            // This call takes over the packet's contents and leaves it blank, so the same packet
            // serves for the next round.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

bool failed(std::string* error, const char* why) {
    if (error != nullptr) *error = why;
    return false;
}

// A step that failed with the library's error code: its text (a full disk says "No space left on
// device").
bool failedWith(std::string* error, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    if (error != nullptr) *error = text;
    return false;
}

// A step that failed once the file is open: the file's own error when it has one, else what failed.
bool failedWriting(const Writing& w, std::string* error, const char* why) {
    // The I/O context remembers an earlier write error, which says more than the name of the step
    // that happened to notice it.
    const int code = w.format != nullptr && w.format->pb != nullptr ? w.format->pb->error : 0;
    return code < 0 ? failedWith(error, code) : failed(error, why);
}

}  // namespace

bool VideoClip::write(const std::string& path, std::string* error) const {
    // Written as !(seconds > 0) so that NaN is refused too. An empty colour list is accepted only
    // with pattern, because the colour branch indexes the list.
    if (width <= 0 || height <= 0 || fps <= 0 || !(seconds > 0) || (!pattern && colours.empty()))
        return failed(error, "bad clip settings");
    Writing w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", path.c_str()) < 0 || w.format == nullptr)
        return failed(error, "no Matroska muxer");
    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (mpeg4 == nullptr) return failed(error, "no MPEG-4 encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(mpeg4);
    if (w.videoStream == nullptr || w.video == nullptr) return failed(error, "no memory");
    w.video->width = width;
    w.video->height = height;
    w.video->time_base = AVRational{1, fps};
    w.video->framerate = AVRational{fps, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = keyInterval;
    // Without B-frames the packets leave the encoder in display order.
    w.video->max_b_frames = 0;
    // Selects a fixed quantiser, here 2, in place of a target bit rate; global_quality takes it in
    // lambda units, hence the factor.
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * 2;
    // Must be set before the encoder opens: its headers then go into the extradata, which
    // avcodec_parameters_from_context() copies to the stream for the container to store.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, mpeg4, nullptr) < 0) return failed(error, "MPEG-4 encoder refused the settings");
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    // A request only; avformat_write_header() may replace it, which is why send() rescales.
    w.videoStream->time_base = w.video->time_base;
    if (sound) {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (pcm == nullptr) return failed(error, "no PCM encoder");
        w.soundStream = avformat_new_stream(w.format, nullptr);
        w.sound = avcodec_alloc_context3(pcm);
        if (w.soundStream == nullptr || w.sound == nullptr) return failed(error, "no memory");
        w.sound->sample_fmt = AV_SAMPLE_FMT_S16;
        w.sound->sample_rate = rate;
        av_channel_layout_default(&w.sound->ch_layout, 1);
        w.sound->time_base = AVRational{1, rate};
        if (avcodec_open2(w.sound, pcm, nullptr) < 0) return failed(error, "PCM encoder refused the settings");
        avcodec_parameters_from_context(w.soundStream->codecpar, w.sound);
        w.soundStream->time_base = w.sound->time_base;
    }
    // opened is set only after this succeeds, so the destructor closes only a file that was really
    // opened. Failures from here on leave a partly written file at the path.
    if (const int code = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE); code < 0) return failedWith(error, code);
    w.opened = true;
    if (avformat_write_header(w.format, nullptr) < 0) return failedWriting(w, error, "cannot write the header");
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (w.frame == nullptr || w.packet == nullptr) return failed(error, "no memory");
    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = width;
    w.frame->height = height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return failed(error, "no memory");
    w.scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                              nullptr, nullptr);
    if (w.scaler == nullptr) return failed(error, "no scaler");
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Both lengths are rounded to whole units: the default 2 s gives 50 pictures and 44100 sound
    // samples.
    const int64_t frames = static_cast<int64_t>(std::llround(seconds * fps));
    const int64_t soundFrames = sound ? static_cast<int64_t>(std::llround(seconds * rate)) : 0;
    const int chunk = 1024;
    int64_t soundDone = 0;
    if (sound) {
        w.samples = av_frame_alloc();
        if (w.samples == nullptr) return failed(error, "no memory");
        w.samples->format = AV_SAMPLE_FMT_S16;
        w.samples->sample_rate = rate;
        av_channel_layout_default(&w.samples->ch_layout, 1);
        w.samples->nb_samples = chunk;
        if (av_frame_get_buffer(w.samples, 0) < 0) return failed(error, "no memory");
    }
    for (int64_t k = 0; k < frames; k++) {
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                if (pattern) {
                    // The casts keep the low 8 bits, so the gradients wrap at 256 and the k terms
                    // move them from picture to picture.
                    p[0] = static_cast<uint8_t>(x + k * 3);
                    p[1] = static_cast<uint8_t>(y * 2 + k);
                    p[2] = static_cast<uint8_t>((x ^ y) + k * 5);
                } else {
                    // Splits the clip evenly: with 50 frames and two colours, k = 24 gives 48 / 50
                    // = 0 and k = 25 gives 1. As k stays below frames, the index stays inside the
                    // list.
                    size_t which = static_cast<size_t>(k * static_cast<int64_t>(colours.size()) / frames);
                    uint32_t c = colours[which];
                    p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
                }
                p[3] = 255;
            }
        // The encoder may still hold a reference to the previous picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(w.frame) < 0) return failed(error, "no memory");
        const uint8_t* planes[1] = {rgba.data()};
        const int strides[1] = {width * 4};
        sws_scale(w.scaler, planes, strides, 0, height, w.frame->data, w.frame->linesize);
        // In the encoder's time base of 1/fps the frame number is the timestamp.
        w.frame->pts = k;
        if (!w.send(w.video, w.videoStream, w.frame)) return failedWriting(w, error, "MPEG-4 encoding failed");
        // The sound of this picture's time.
        const int64_t soundUntil = std::min(soundFrames, (k + 1) * rate / fps);
        while (sound && soundDone < soundUntil) {
            if (av_frame_make_writable(w.samples) < 0) return failed(error, "no memory");
            // Limited by the whole clip's end, not by soundUntil, so only the last block can be
            // short: 44100 samples make 43 full blocks and one of 68. It never exceeds the 1024
            // samples the buffer was allocated for.
            const int n = static_cast<int>(std::min<int64_t>(chunk, soundFrames - soundDone));
            w.samples->nb_samples = n;
            auto* out = reinterpret_cast<int16_t*>(w.samples->data[0]);
            for (int i = 0; i < n; i++) {
                // Time is taken from the start of the clip, so the sine continues without a jump
                // between blocks.
                double t = static_cast<double>(soundDone + i) / rate;
                out[i] = static_cast<int16_t>(std::lround(32767.0 * toneLevel * std::sin(2 * std::numbers::pi * toneHz * t)));
            }
            w.samples->pts = soundDone;
            if (!w.send(w.sound, w.soundStream, w.samples)) return failedWriting(w, error, "PCM encoding failed");
            soundDone += n;
        }
    }
    // A null frame makes the encoder give up the packets it still holds; both encoders must be
    // drained before the trailer ends the file.
    if (!w.send(w.video, w.videoStream, nullptr)) return failedWriting(w, error, "MPEG-4 encoding failed");
    if (sound && !w.send(w.sound, w.soundStream, nullptr)) return failedWriting(w, error, "PCM encoding failed");
    if (av_write_trailer(w.format) < 0) return failedWriting(w, error, "cannot write the trailer");
    // The last bytes reach the file at its close, which may fail too.
    w.opened = false;
    // Because opened is already false, the destructor does not attempt a second close, even if
    // this one reports an error.
    if (const int code = avio_closep(&w.format->pb); code < 0) return failedWith(error, code);
    return true;
}

}  // namespace gvdwriter
