// Any bytes as a video of the application's folder: a video object plays the file for a few ticks,
// seeks, pauses, repeats and goes. No crash, no read beyond the file, and a player that has failed
// has stopped.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "AppWriter.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "ExtVideoBlocks.h"
#include "FileWriting.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "Widgets/CRuniOSVideo.h"

namespace {

// Made once and kept to the end of the process, when it is removed.
const std::string& bundle() {
    static const std::string* folder = [] {
        char pattern[] = "/tmp/gvd-fuzz-video-XXXXXX";
        const char* made = mkdtemp(pattern);
        auto* f = new std::string(made != nullptr ? made : "/tmp/gvd-fuzz-video");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return f;
    }();
    return *folder;
}

// An application of one frame holding a video object over "f.mkv", with the flags.
std::vector<uint8_t> application(int32_t flags) {
    AppDescription d = plainApplication(1, true);
    gvdwriter::ObjectDefinition video;
    video.flags2 = 0x8;
    gvdwriter::VideoBlock b;
    b.width = 64;
    b.height = 48;
    b.flags = flags;
    b.controls = 1;
    b.url = u"f.mkv";
    video.extension = gvdwriter::extensionBlock(0, 0, 0, b.bytes(true));
    DataWriter w(true);
    gvdwriter::writeObjectInfos(w, {{1, 32, 0, 0, 0, u"Video", video.bytes()}});
    d.objectInfos = w.bytes;
    d.extensions = std::vector<ExtensionRecord>{{0, u"iOSVideo"}};
    d.extensionMaxHandles = 1;
    d.frames[0].levelObjects = std::vector<LevelObjectRecord>{{1, 1, 10, 10}};
    return writeApplication(d);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

// The first byte chooses the flags and the operations; the rest is the video file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    const uint8_t ops = data[0];
    if (!platform::writeFileWhole(bundle() + "/f.mkv", std::span<const uint8_t>(data + 1, size - 1))) return 0;
    CMoviePlayer::lateFrameWait() = 20;
    const std::vector<uint8_t> file = application(ops & 0x7);
    auto app = CRunApp::initWithFile(CFile::initWithBytes(file.data(), static_cast<int32_t>(file.size())));
    app->folders.documents = bundle();
    app->folders.bundle = {bundle()};
    if (!app->load()) return 0;
    ManualRunClock clock(1000);
    app->startApplication();
    app->run->setClock(&clock);
    if (!app->playApplication(false) || app->run == nullptr) return 0;
    CRuniOSVideo* video = nullptr;
    for (CObject* ho : app->run->rhObjectList)
        if (auto* e = dynamic_cast<CExtension*>(ho))
            if (auto* v = dynamic_cast<CRuniOSVideo*>(e->ext.get())) video = v;
    check(video != nullptr);
    for (int i = 0; i < 6; i++) {
        clock.advance(40);
        app->run->doRunLoop();
        CMoviePlayer* p = video->moviePlayer.get();
        if (p == nullptr) continue;
        if (i == 1 && (ops & 0x08) != 0) p->setCurrentTime(0.5);
        if (i == 2 && (ops & 0x10) != 0) p->beginSeekingForward();
        if (i == 3 && (ops & 0x20) != 0) p->beginSeekingBackward();
        if (i == 4 && (ops & 0x40) != 0) p->pause();
        if (i == 4 && (ops & 0x80) != 0) p->stop();
        (void)p->playableDuration();
        if (video->lastFinish == CMoviePlayer::Finish::Error) check(p->state() == CMoviePlayer::STOPPED);
    }
    app.reset();
    return 0;
}
