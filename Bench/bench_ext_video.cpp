// The video player: a 640 × 360 clip played picture by picture through the movie player (its
// decoding thread, the RGBA conversion and the texture upload), beside FFmpeg decoding and
// converting the same clip alone on one thread (the limit); and twenty movie views on screen,
// drawn with their control bars, per tick.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CRenderer.h"
#include "Tests/Display/RendererTestSupport.h"
#include "VideoClipWriter.h"
#include "Widgets/CMoviePlayer.h"
#include "Widgets/CMovieView.h"

namespace {

constexpr int32_t FPS = 25;

// A folder of the process, removed at its end.
std::string benchFolder() {
    // The lambda runs on the first call only, so one folder serves the whole process and later
    // calls return the same path.
    static const std::string folder = [] {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/gvd-bench-video-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string f = made != nullptr ? made : "/tmp";
        // When mkdtemp fails the clips go to /tmp itself, and no removal is registered, since that
        // would delete a directory other programs share.
        if (made != nullptr)
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(benchFolder(), ec);
            });
        return f;
    }();
    return folder;
}

// The clip, written once: 2 s of a moving pattern with sound.
const std::string& wideClip() {
    static const std::string path = [] {
        gvdwriter::VideoClip c;
        c.width = 640;
        c.height = 360;
        c.fps = FPS;
        // 2 s at 25 pictures a second gives 50 pictures.
        c.seconds = 2;
        c.pattern = true;
        c.sound = false;
        const std::string file = benchFolder() + "/wide.mkv";
        // A failed write is remembered as an empty path and not tried again; both benchmarks that
        // use this clip test for it and skip.
        return c.write(file) ? file : std::string();
    }();
    return path;
}

void videoPictureThroughThePlayer(benchmark::State& state) {
    const std::string& clip = wideClip();
    HeadlessRenderer h(false, 640, 360);
    if (clip.empty() || !h.renderer) {
        state.SkipWithError("no clip or no renderer");
        return;
    }
    CMoviePlayer::lateFrameWait() = 5000;
    CMoviePlayer::Settings s;
    CMoviePlayer player(s);
    player.setAutoplay(true);
    // The clip holds 50 pictures and the loop usually asks for more, so it has to start over for
    // new pictures to keep coming.
    player.setRepeat(true);
    player.setContent(clip, false);
    CMovieTexture texture;
    double clock = 0;
    player.update(clock);
    // The first update comes before the timed loop, so whatever picture it brings is the baseline
    // and is not counted.
    uint64_t shown = player.pictureVersion();
    int64_t pictures = 0;
    for (auto _ : state) {
        // The clock is in milliseconds: 1000 / 25 moves it 40 ms, one picture's duration, in each
        // iteration.
        clock += 1000.0 / FPS;
        player.update(clock);
        // An unchanged version means no new picture, so the iteration ends without an upload and
        // is left out of the count.
        if (player.pictureVersion() == shown) continue;
        shown = player.pictureVersion();
        const platform::VideoFrame& f = player.picture();
        texture.setPicture(f.width, f.height, f.rgba.data());
        h.renderer->uploadTexture(&texture);
        pictures++;
    }
    glFinish();
    // Averaged over the iterations: 1 means each one uploaded a new picture, and a lower value
    // means some found none, which makes the time per iteration look better than it is.
    state.counters["pictures"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(videoPictureThroughThePlayer)->Unit(benchmark::kMicrosecond);

// Decoding and converting to RGBA alone, the file read again from its start at its end.
void videoPictureDecodedAlone(benchmark::State& state) {
    const std::string& clip = wideClip();
    AVFormatContext* format = nullptr;
    if (clip.empty() || avformat_open_input(&format, clip.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
        state.SkipWithError("the clip does not open");
        return;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, format->streams[stream]->codecpar);
    // Has to be set before avcodec_open2, which sets up the decoder's threading.
    c->thread_count = 1;
    avcodec_open2(c, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    // Four bytes a pixel with no padding between rows: 640 x 360 x 4 = 921,600 bytes, matching the
    // stride of width x 4 given to the scaler.
    std::vector<uint8_t> rgba(static_cast<size_t>(c->width) * static_cast<size_t>(c->height) * 4);
    for (auto _ : state) {
        bool got = false;
        while (!got) {
            if (av_read_frame(format, packet) < 0) {
                // A failed read is taken as the end of the file. After the seek the decoder is
                // flushed, because it still holds state from the old position; pictures it had not
                // yet handed out are dropped.
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(c);
                continue;
            }
            // A decoder may need several packets before it gives a picture. Until then receive
            // fails, got stays false and the next packet is read.
            if (packet->stream_index == stream && avcodec_send_packet(c, packet) >= 0 &&
                avcodec_receive_frame(c, frame) >= 0) {
                // Returns the same context while sizes and format stay the same, so the setup is
                // paid once, not per picture.
                scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                              c->width, c->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                              nullptr);
                uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
                int strides[4] = {c->width * 4, 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                av_frame_unref(frame);
                got = true;
            }
            // Reached for packets of other streams and for refused ones too, as each successful
            // read hands over a reference that must be released.
            av_packet_unref(packet);
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
    avformat_close_input(&format);
}
BENCHMARK(videoPictureDecodedAlone)->Unit(benchmark::kMicrosecond);

// Twenty views of one small clip, each with its control bar, drawn as the run view draws its
// controls.
void videoTwentyViewsDrawn(benchmark::State& state) {
    const std::string file = benchFolder() + "/small.mkv";
    gvdwriter::VideoClip small;
    small.sound = false;
    HeadlessRenderer h(false, 640, 480);
    if (!small.write(file) || !h.renderer) {
        state.SkipWithError("no clip or no renderer");
        return;
    }
    CMoviePlayer::lateFrameWait() = 5000;
    // Declared before the views, which keep a plain pointer to it, so it is destroyed after them.
    CMoviePlayer player(CMoviePlayer::Settings{});
    player.setContent(file, false);
    // The only update: the clock stands still in the loop, which therefore times drawing and not
    // playback.
    player.update(0);
    std::vector<std::unique_ptr<CMovieView>> views;
    for (int k = 0; k < 20; k++) {
        auto v = std::make_unique<CMovieView>();
        v->player = &player;
        // Alternates between 1 and 2, while the scaling below cycles through 0 to 3, so the twenty
        // views mix the variants.
        v->controls = 1 + k % 2;
        v->scaling = k % 4;
        // A grid of five columns and four rows. View 7 is in column 2, row 1, at (256, 120); the
        // last, view 19, ends at (632, 460), inside the 640 x 480 target.
        v->frame[0] = (k % 5) * 128;
        v->frame[1] = (k / 5) * 120;
        v->frame[2] = 120;
        v->frame[3] = 100;
        views.push_back(std::move(v));
    }
    for (auto _ : state) {
        h.renderer->clear(0, 0, 0);
        for (auto& v : views) v->drawControl(*h.renderer);
        h.renderer->flush();
    }
    // Waits for the remaining GL work once, after the timing has ended, so the figure is the cost
    // of issuing the drawing, not of the GPU completing each tick.
    glFinish();
}
BENCHMARK(videoTwentyViewsDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
