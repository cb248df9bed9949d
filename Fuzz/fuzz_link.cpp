// Any bytes as the body of an event-program chunk, prepared and linked against a small frame of
// several object types and qualifiers: what the reader accepts links without reading or writing
// outside its buffers, and every event list names groups and conditions of the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CEventProgram.h"
#include "CFile.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"

namespace {

// Two actives of qualifier 1, a counter of qualifier 2 and an extension type; one object of each
// active in the table.
struct Frame {
    CRun run{nullptr};
    CObject objects[2];

    Frame() {
        const int16_t handles[] = {4, 5, 6, 7}, types[] = {2, 2, 7, 32}, qualifiers[] = {1, 1, 2, -1};
        const int32_t flags[] = {0x210, 0x200, 0x1200, 0};
        for (int i = 0; i < 4; i++) {
            auto info = std::make_unique<CObjInfo>();
            info->oilOi = handles[i];
            info->oilType = types[i];
            info->oilOEFlags = flags[i];
            info->oilQualifiers[0] = qualifiers[i];
            run.rhOiList.push_back(std::move(info));
        }
        run.rhMaxOI = 4;
        run.rhObjectList = {&objects[0], &objects[1]};
        for (int i = 0; i < 2; i++) {
            objects[i].hoNumber = static_cast<int16_t>(i);
            objects[i].hoOi = handles[i];
            run.rhOiList[i]->oilObject = static_cast<int16_t>(i);
            run.rhOiList[i]->oilNObjects = 1;
        }
    }
};

void checkList(const CEventProgram& prog, const int32_t* list) {
    for (; list != nullptr && list[0] != -1; list += 2) {
        if (list[0] < 0 || list[0] >= prog.eventsLength || list[1] <= list[0] || list[1] >= prog.eventsLength)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    auto file = CFile::initWithBytes(data, static_cast<int32_t>(size));
    Frame frame;
    CEventProgram prog(nullptr);
    prog.setCRun(&frame.run);
    frame.run.rhEvtProg = &prog;
    if (!prog.load(*file, static_cast<int32_t>(size))) return 0;
    // Linked twice, the second time as at the end of a fade-in.
    frame.run.rhGameFlags = size > 0 && (data[0] & 1) != 0 ? CRun::GAMEFLAGS_FIRSTLOOPFADEIN : 0;
    for (int pass = 0; pass < 2; pass++) {
        prog.prepareProgram();
        prog.assemblePrograms();
        checkList(prog, prog.rhEventAlways);
        for (uint32_t slot : prog.listPointers) checkList(prog, prog.eventListAt(slot));
        frame.run.rhGameFlags = 0;
    }
    prog.unBranchPrograms();
    return 0;
}
