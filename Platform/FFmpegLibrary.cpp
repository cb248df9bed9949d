/*
 * Binds every FFmpeg function in the call list to a shared table of pointers, which callers may
 * use only after a load has succeeded. The first load does the binding and its outcome, good or
 * bad, is kept for the rest of the run; the check for hidden libraries is made again on each call.
 */
#include "FFmpegLibrary.h"

#include "SharedLibrary.h"

namespace platform {

FFmpegCalls avlib;

namespace {

// The libraries by their run-time names, whose numbers are those of the headers the engine was
// built with.
#define GVD_FFMPEG_FILE(name, MAJOR) "lib" #name ".so." AV_STRINGIFY(MAJOR)
SharedLibrary& ffmpegLibrary(int which) {
    static SharedLibrary libraries[] = {
        SharedLibrary(GVD_FFMPEG_FILE(avformat, LIBAVFORMAT_VERSION_MAJOR)),
        SharedLibrary(GVD_FFMPEG_FILE(avcodec, LIBAVCODEC_VERSION_MAJOR)),
        SharedLibrary(GVD_FFMPEG_FILE(avutil, LIBAVUTIL_VERSION_MAJOR)),
        SharedLibrary(GVD_FFMPEG_FILE(swscale, LIBSWSCALE_VERSION_MAJOR)),
        SharedLibrary(GVD_FFMPEG_FILE(swresample, LIBSWRESAMPLE_VERSION_MAJOR)),
    };
    return libraries[which];
}
#undef GVD_FFMPEG_FILE
// The order must match the array in ffmpegLibrary, which these values index.
enum FFmpegLibrary { avformat, avcodec, avutil, swscale, swresample, FFMPEG_LIBRARIES };

}  // namespace

bool loadFFmpeg(std::string& why) {
    static const std::string failure = [] {
        bool ok = true;
// After the first failed bind the short circuit skips all the rest, so one missing function fails
// the whole load.
#define GVD_FFMPEG_BIND(library, name) ok = ok && ffmpegLibrary(library).bind(avlib.name, #name);
        GVD_FFMPEG_CALLS(GVD_FFMPEG_BIND)
#undef GVD_FFMPEG_BIND
        if (ok) {
            avlib.av_log_set_level(AV_LOG_FATAL);
            return std::string();
        }
        for (int k = 0; k < FFMPEG_LIBRARIES; k++)
            if (!ffmpegLibrary(k).error().empty()) return ffmpegLibrary(k).error();
        return std::string("FFmpeg's libraries cannot be loaded");
    }();
    why = failure;
    for (int k = 0; k < FFMPEG_LIBRARIES; k++)
        if (SharedLibrary::hidden(ffmpegLibrary(k).file())) why = ffmpegLibrary(k).file() + ": hidden";
    return why.empty();
}

}  // namespace platform
