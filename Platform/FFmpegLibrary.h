// FFmpeg's libraries, opened on first use through one table of calls: the video object and the sound
// decoder (for what libsndfile does not read) share it, so a game that needs neither never maps them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace platform {

// FFmpeg's functions the engine calls, by the library that has them.
#define GVD_FFMPEG_CALLS(X) \
    X(avformat, avformat_alloc_context) \
    X(avformat, avformat_open_input) \
    X(avformat, avformat_find_stream_info) \
    X(avformat, avformat_close_input) \
    X(avformat, avformat_seek_file) \
    X(avformat, av_find_best_stream) \
    X(avformat, av_read_frame) \
    X(avformat, av_stream_get_side_data) \
    X(avformat, avio_alloc_context) \
    X(avformat, avio_context_free) \
    X(avcodec, avcodec_alloc_context3) \
    X(avcodec, avcodec_free_context) \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_open2) \
    X(avcodec, avcodec_send_packet) \
    X(avcodec, avcodec_receive_frame) \
    X(avcodec, avcodec_flush_buffers) \
    X(avcodec, av_packet_alloc) \
    X(avcodec, av_packet_free) \
    X(avcodec, av_packet_unref) \
    X(avutil, av_log_set_level) \
    X(avutil, av_malloc) \
    X(avutil, av_free) \
    X(avutil, av_display_rotation_get) \
    X(avutil, av_dict_set) \
    X(avutil, av_dict_free) \
    X(avutil, av_frame_alloc) \
    X(avutil, av_frame_free) \
    X(avutil, av_frame_ref) \
    X(avutil, av_frame_unref) \
    X(avutil, av_channel_layout_default) \
    X(avutil, av_channel_layout_uninit) \
    X(swscale, sws_getCachedContext) \
    X(swscale, sws_scale) \
    X(swscale, sws_freeContext) \
    X(swscale, sws_setColorspaceDetails) \
    X(swscale, sws_getCoefficients) \
    X(swresample, swr_alloc_set_opts2) \
    X(swresample, swr_init) \
    X(swresample, swr_free) \
    X(swresample, swr_get_out_samples) \
    X(swresample, swr_convert)

struct FFmpegCalls {
#define GVD_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    GVD_FFMPEG_CALLS(GVD_FFMPEG_POINTER)
#undef GVD_FFMPEG_POINTER
};

// The table, filled by loadFFmpeg.
extern FFmpegCalls avlib;

// Opens the libraries and fills `avlib`, once; false when that failed, with what failed in `why`.
// FFmpeg's own messages about damaged media stay out of the output: a failure is the caller's state.
bool loadFFmpeg(std::string& why);

}  // namespace platform
