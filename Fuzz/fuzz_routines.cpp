// Any bytes as the event program of a small frame of actives, a text, a counter, a score and lives,
// played for a few ticks with the pointer moving and clicking: the routines read only what their
// records hold and leave the frame, the objects and the players in a state the next tick can run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDocuments.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "RoutineFuzzSupport.h"
#include "RunClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    std::vector<uint8_t> file = routinefuzz::application(std::vector<uint8_t>(data, data + size));
    ManualRunClock clock(1000);
    auto app = CRunApp::initWithFile(CFile::initWithBytes(file.data(), static_cast<int32_t>(file.size())));
    app->folders.documents = FUZZ_DOCUMENTS;
    if (!app->load()) return 0;
    app->startApplication();
    if (app->run) {
        app->run->setClock(&clock);
        // Fast loops of any size are the game's own; here they share a small budget of turns.
        app->run->fastLoopTurnsLeft = 20000;
    }
    for (int tick = 0; tick < 6; tick++) {
        clock.advance(tick == 3 ? 700 : 20);
        app->mouseMoved(90 + 40 * tick, 95 + 30 * tick);
        app->mouseDown(tick % 2 == 0);
        if (tick == 2 || tick == 4) app->mouseClicked(tick == 4 ? 2 : 1);
        if (!app->playApplication(false)) break;
        // A pause waits for a touch; the next tick's click resumes it.
        if (app->run && app->run->rh2PauseCompteur != 0) app->run->resume();
    }
    app->endApplication();
    return 0;
}
