// Any bytes as the chunk list of a frame, in an application with object types: the frame is loaded
// (header, layers, level objects, options, event program, definitions), run for a few ticks with
// quit codes and restarts, and ended. No crash, hang or bad access.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDocuments.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "FrameFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    std::vector<uint8_t> bytes = applicationAroundFrame(std::vector<uint8_t>(data, data + size));
    auto app = CRunApp::initWithFile(CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
    app->folders.documents = FUZZ_DOCUMENTS;
    if (!app->load()) return 0;
    app->startApplication();
    // Fast loops of any size are the game's own; here they share a small budget of turns.
    if (app->run) app->run->fastLoopTurnsLeft = 20000;
    static const int16_t codes[] = {0, 101, 5, 0, 1};
    ManualRunClock clock;
    if (app->run) app->run->setClock(&clock);
    for (int tick = 0; tick < 5 && app->playApplication(false); tick++) {
        clock.advance(tick * 7);
        if (app->frame && app->frame->LOList) {
            CLOList& los = *app->frame->LOList;
            for (int h = -1; h <= los.lHandleToIndex; h++) los.getLOFromHandle(h);
            for (CLO* lo = los.first_LevObj(); lo != nullptr; lo = los.next_LevObj()) {
            }
        }
        if (app->run) {
            app->run->random(static_cast<uint32_t>(size));
            app->run->rhQuit = codes[tick];
            if (codes[tick] == 0) app->run->resume();
        }
    }
    app->endApplication();
    return 0;
}
