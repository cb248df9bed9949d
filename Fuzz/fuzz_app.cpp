// Any bytes as an application data file: the header, every application chunk, the extension list,
// embedded files, then the frames started through the state machine. No crash, hang or bad access.
#include <cstddef>
#include <cstdint>

#include "FuzzDocuments.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    auto app = CRunApp::initWithFile(CFile::initWithBytes(data, static_cast<int32_t>(size)));
    app->folders.documents = FUZZ_DOCUMENTS;
    if (!app->load()) return 0;
    for (const auto& embedded : app->embeddedFiles) embedded->open();
    app->HCellToNCell(0);
    app->startApplication();
    // Fast loops of any size are the game's own; here they share a small budget of turns.
    if (app->run) app->run->fastLoopTurnsLeft = 20000;
    for (int tick = 0; tick < 8 && app->playApplication(false); tick++) {
        if (app->run) app->run->rhQuit = static_cast<int16_t>(tick % 4 + 1), app->run->rhQuitParam = tick;
    }
    app->endApplication();
    return 0;
}
