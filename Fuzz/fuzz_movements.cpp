// A frame of moving actives over a fuzzed movement block and fuzzed collision data: the first
// bytes give the object types' limit flags, collision lists (absent types and damaged indexes
// included) and obstacle lists, the rest is a movement-definition block. Six actives of the loaded
// definitions are created and moved for a few ticks over obstacles, platforms and ladders, with
// pointer positions and presses, joystick input, speeds, directions, approaches, stops, bounces, reversals,
// path nodes, shots, switches of movement and the extension movements' numbered actions taken from
// the data; the object events the moves raise stop, bounce or reverse the movement as the data says.
// No crash, no read out of bounds, no hang.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "CColMask.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CImageBank.h"
#include "CLOList.h"
#include "CLayer.h"
#include "CMove.h"
#include "CMoveBullet.h"
#include "CMoveDefList.h"
#include "CMovePath.h"
#include "COIList.h"
#include "CObject.h"
#include "CObjectCommon.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CRunLoopParts.h"
#include "CSpriteGen.h"
#include "Helpers.h"

namespace {

// The events of the moves: each answered by a reaction of the data's choosing.
struct Reactions : CRunLoopParts {
    const uint8_t* data = nullptr;
    size_t size = 1;
    size_t next = 0;
    int depth = 0;
    void handle_Event(CRun& run, CObject* ho, int32_t code) override {
        if (run.rhEvtProg != nullptr) run.rhEvtProg->rhCurCode = code;
        if (ho == nullptr || !ho->rom || !ho->rom->rmMovement || depth > 2) return;
        depth++;
        CMove& m = *ho->rom->rmMovement;
        switch (data[next++ % size] % 6) {
            case 0: m.stop(); break;
            case 1: m.bounce(); break;
            case 2: m.reverse(); break;
            case 3: ho->rom->setSpeed(data[next++ % size]); break;
            default: break;
        }
        depth--;
    }
};

constexpr size_t HEADER = 24;

// The first number of each extension movement's block of numbered actions.
constexpr int32_t kFirstActions[] = {3345, 3445, 3545, 3645, 3745, 3945, 4145};

struct Frame {
    CMaskHistory history;
    CRunApp app;
    std::unique_ptr<CSpriteGen> sprites;
    CEventProgram program{nullptr};
    CRun* run = nullptr;

    Frame(int w, int h) {
        app.OIList = std::make_unique<COIList>();
        app.imageBank = CImageBank::initWithApp(&history, nullptr);
        sprites = CSpriteGen::initWithBank(app.imageBank.get(), &app);
        app.frame = std::make_unique<CRunFrame>(&app);
        CRunFrame& f = *app.frame;
        f.leWidth = w, f.leHeight = h, f.leEditWinWidth = w, f.leEditWinHeight = h;
        f.leVirtualRect = CRect{0, 0, w, h};
        f.maxObjects = 64;
        f.LOList = std::make_unique<CLOList>(&app);
        auto layer = std::make_unique<CLayer>();
        layer->xCoef = layer->yCoef = 1;
        f.layers.push_back(std::move(layer));
        f.nLayers = 1;
        f.colMask = CColMask::create(0, 0, w, h, 3);
        app.run = std::make_unique<CRun>(&app);
        run = app.run.get();
        run->rhFrame = &f;
        run->spriteGen = sprites.get();
        run->rhLevelSx = w, run->rhLevelSy = h;
    }
    ~Frame() {
        run->killFrameObjects();
        run->freeLayerLists();
        sprites.reset();
    }
    int16_t addType(std::unique_ptr<CObjectCommon> oc) {
        auto oi = std::make_unique<COI>();
        auto handle = static_cast<int16_t>(app.OIList->ois.size());
        oi->oiHandle = handle;
        oi->oiType = 2;
        oi->oiOC = std::move(oc);
        app.OIList->ois.push_back(std::move(oi));
        app.OIList->oiMaxHandle = handle + 1;
        app.OIList->oiHandleToIndex.push_back(handle);
        app.OIList->oiMaxIndex = static_cast<int16_t>(handle + 1);
        return handle;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEADER || size > (1 << 16)) return 0;
    auto byte = [&](size_t i) { return static_cast<int>(data[i % size]); };
    for (int unicode = 0; unicode < 2; unicode++) {
        Frame frame(byte(0) * 4 + 1, byte(1) * 4 + 1);
        int16_t image = -1;
        {
            std::vector<uint32_t> pixels(64, 0xFF0000FFu);
            auto made = CImage::initWithBitmap(8, 8, pixels.data());
            image = frame.app.imageBank->addImage(made.get(), 2, 2, 0, 0, 1);
        }
        for (int t = 0; t < 2; t++) {
            auto oc = std::make_unique<CObjectCommon>();
            oc->ocOEFlags = 0x10 | 0x20 | 0x200;
            oc->ocFlags2 = 0x8;
            auto file = CFile::initWithBytes(data + HEADER, static_cast<int32_t>(size - HEADER));
            file->setUnicode(unicode != 0);
            oc->ocMovements = std::make_unique<CMoveDefList>();
            oc->ocMovements->load(*file);
            frame.addType(std::move(oc));
        }
        CRun& run = *frame.run;
        run.allocRunHeader();
        run.prepareFrame();
        run.rhEvtProg = &frame.program;
        Reactions reactions;
        reactions.data = data;
        reactions.size = size;
        run.setParts(&reactions);
        frame.app.currentFrame = byte(16) % 3;  // a show steps back to a previous frame from the second one
        run.rhTimerDelta = byte(19) * 4;
        run.rh3Graine = static_cast<uint16_t>(byte(17) << 8 | byte(18));
        if (byte(15) & 1) {
            frame.app.frame->leFlags |= 0x8000;
            run.rh4MvtTimerCoef = byte(13) / 16.0;
        }
        // Obstacles, platforms and a ladder.
        int w = frame.app.frame->leWidth, h = frame.app.frame->leHeight;
        frame.app.frame->colMask->fillRectangle(0, h - byte(21) % 64 - 1, w - 1, h - 1, 3);
        frame.app.frame->colMask->fillRectangle(byte(22), byte(23), byte(22) + 60, byte(23) + 4, 2);
        run.y_Ladder_Add(0, byte(24), byte(25), byte(24) + 20, byte(25) + 90);
        frame.program.limitBuffer = {static_cast<int16_t>(byte(2) % 4 - 1), static_cast<int16_t>(byte(3) % 3), -1};
        for (size_t i = 0; i < run.rhOiList.size(); i++) {
            CObjInfo* info = run.rhOiList[i].get();
            if (info == nullptr) continue;
            info->oilLimitFlags = static_cast<int16_t>((byte(4 + i) << 8) | byte(6 + i));
            info->oilLimitList = byte(8 + i) % 4 - 1;
            info->oilWrap = static_cast<uint8_t>(byte(10 + i) & 0xF);
            if (byte(12 + i) & 1) {
                info->oilColList = std::make_unique<int16_t[]>(6);
                info->oilColList[0] = static_cast<int16_t>(byte(14 + i) % 5 - 1);
                info->oilColList[1] = static_cast<int16_t>(byte(16 + i) % 5 - 2);
                info->oilColList[2] = 0;
                info->oilColList[3] = static_cast<int16_t>(byte(18 + i) - 128);
                info->oilColList[4] = info->oilColList[5] = -1;
            }
        }
        std::vector<CObject*> objects;
        for (int n = 0; n < 6; n++) {
            int32_t number = run.f_CreateObject(-1, static_cast<int16_t>(n & 1), byte(20 + n) * 3 - 100,
                                                byte(26 + n) * 3 - 100, byte(32 + n) % 40 - 4, 0, 0, -1);
            if (number < 0) continue;
            CObject* ho = run.rhObjectList[static_cast<size_t>(number)];
            ho->roc->rcImage = image;
            ho->setBoxFromImage(image);
            ho->roc->rcChanged = 1;
            ho->modif();
            objects.push_back(ho);
        }
        for (size_t tick = 0; tick < 8; tick++) {
            run.rh2MouseX = byte(40 + tick) * 5 - 200;
            run.rh2MouseY = byte(48 + tick) * 5 - 200;
            // The emulated mouse in the window, its button held or not.
            frame.app.mouseX = run.rh2MouseX, frame.app.mouseY = run.rh2MouseY;
            frame.app.bMouseDown = (byte(112 + tick) & 1) != 0;
            run.rh3CollisionCount++;
            frame.program.rhCurCode = static_cast<int32_t>(static_cast<uint32_t>(0xFFF0 + byte(56 + tick) % 16) << 16);
            run.rhPlayer = static_cast<uint8_t>(byte(100 + tick));
            run.rhLoopCount++;
            run.rhTimer += run.rhTimerDelta;
            for (size_t k = 0; k < objects.size(); k++) {
                CObject* ho = objects[k];
                int b = byte(64 + tick * 6 + k);
                CRMvt& slot = *ho->rom;
                slot.move();
                CMove& m = *slot.rmMovement;
                int v = byte(120 + tick * 6 + k);
                switch (b % 16) {
                    case 0: m.newMake_Move(b % 251, b); break;
                    case 1: m.mv_Approach((b & 8) != 0); break;
                    case 2: m.mb_Approach((b & 8) != 0); break;
                    case 3: m.stop(); break;
                    case 4: m.start(); break;
                    case 5: slot.selectMovement(ho, b % 5 - 1); break;
                    case 6: slot.initSimple(ho, 11, false); break;
                    case 7: m.bounce(); break;
                    case 8: m.reverse(); break;
                    case 9: slot.setSpeed(v * 2 - 100); break;
                    case 10: m.setMaxSpeed(v * 2 - 100); break;
                    case 11: ho->roc->rcDir = v & 31, m.setDir(v); break;
                    case 12:
                        if (auto* path = dynamic_cast<CMovePath*>(&m)) {
                            std::u16string name = (v & 1) != 0 ? u"a" : u"END";
                            if ((v & 2) != 0)
                                path->mtGotoNode(name);
                            else
                                path->mtBranchNode(name);
                        }
                        break;
                    case 13: {
                        slot.initSimple(ho, 13, false);
                        ho->roc->rcSpeed = v;
                        CObject* shooter = objects[static_cast<size_t>(v) % objects.size()];
                        if (CMoveBullet* shot = slot.bullet()) shot->init2(shooter != ho ? shooter : nullptr);
                        break;
                    }
                    case 14:
                        m.setGravity(v * 64 - 8000);
                        m.setRotSpeed(v * 300 - 9000);
                        m.setDec(v * 300 - 9000);
                        m.set8Dirs(static_cast<int32_t>(static_cast<uint32_t>(v) * 0x01010101u));
                        // A numbered action of the extension movements' blocks.
                        m.callMovement(kFirstActions[static_cast<size_t>(v) % std::size(kFirstActions)] + (v / 8) % 21,
                                       (v - 128) * 37.5);
                        // And one of the small action numbers of the flying and sliding movements.
                        m.callMovement(v % 18, (v - 128) * 0.75);
                        m.callMovement(3845 + (v / 8) % 30, (v - 128) * 37.5);  // the vector's block
                        break;
                    default:  // saturated: a movement may have put the object at either end of the range
                        slot.setXPosition(saturate32(static_cast<int64_t>(ho->hoX) + b - 128));
                        break;
                }
            }
            run.modif_ChangedObjects();
        }
        run.killFrameObjects();
        run.setParts(nullptr);
    }
    return 0;
}
