#include "CRunFrame.h"

#include "CChunk.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CRunApp.h"

CRunFrame::CRunFrame(CRunApp* application) : app(application) {}

CRunFrame::~CRunFrame() = default;

bool CRunFrame::loadFullFrame(int32_t index) {
    if (app == nullptr || app->file == nullptr) return false;
    if (index < 0 || index >= app->frameMaxIndex || static_cast<size_t>(index) >= app->frameOffsets.size())
        return false;
    CFile& file = *app->file;
    file.clearFailed();
    file.seek(app->frameOffsets[static_cast<size_t>(index)]);
    m_wRandomSeed = -1;
    bool ok = walkChunks(file, [&](CChunk& chunk, CFile& f) {
        CChunkRef body{f.getFilePointer(), chunk.chSize};
        switch (static_cast<uint16_t>(chunk.chID)) {
            case 0x3334:
                leWidth = f.readAInt();
                leHeight = f.readAInt();
                leBackground = static_cast<int32_t>(swapRedBlue(f.readAColor()));
                leFlags = f.readAInt();
                leEditWinWidth = minInt(app->gaCxWin, leWidth);
                leEditWinHeight = minInt(app->gaCyWin, leHeight);
                break;
            case 0x3335: frameName = f.readAString(); break;
            case 0x3338: levelObjectsChunk = body; break;
            case 0x333B: fadeIn = body; break;
            case 0x333C: fadeOut = body; break;
            case 0x333D:
                if (app->events == nullptr || !app->events->load(f)) return false;
                maxObjects = app->events->maxObjects;
                break;
            case 0x3341: layersChunk = body; break;
            case 0x3342:
                leVirtualRect.left = f.readAInt();
                leVirtualRect.top = f.readAInt();
                leVirtualRect.right = f.readAInt();
                leVirtualRect.bottom = f.readAInt();
                break;
            case 0x3344: m_wRandomSeed = f.readAShort(); break;
            case 0x3347: m_dwMvtTimerBase = f.readAInt(); break;
            case 0x334A:
                joystick = f.readAShort();
                iPhoneOptions = f.readAUnichar();
                break;
            default: break;
        }
        return true;
    });
    return ok;
}
