// A frame of drawn boxes ("JxBoxA" is type 32, "JxBoxB" type 33) played on the manual clock, each
// object type with its own data block and the kind's shared identifier, an 8 by 8 image (handle 1)
// in the bank and four global values for the events to count into. The pointer is moved and
// pressed as the platform layer does (window coordinates).
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../Application/AppFixtures.h"
#include "AppWriter.h"
#include "Boxes/CRunJxBoxA.h"
#include "Boxes/CRunJxBoxB.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventWriter.h"
#include "ExtBoxesBlocks.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "StringUtilities.h"

namespace boxtest {

constexpr int KIND_A = 32, KIND_B = 33;
// The identifiers the kinds' definitions share.
constexpr int32_t ID_A = 0x4158424A, ID_B = 0x4258424A;
constexpr int IMAGE = 1;

struct BoxType {
    BoxType(int type, gvdwriter::BoxBlock b, bool isPlain = false) : oi(type), block(std::move(b)), plain(isPlain) {}
    int oi;
    gvdwriter::BoxBlock block;
    bool plain = false;  // a "JxBoxB"
    int32_t identifier = 0;  // 0: the kind's
    std::optional<std::vector<uint8_t>> raw;  // the block's bytes in place of `block`'s
};
struct Placed {
    int oi;
    int32_t x, y;
};

inline EventProgramWriter boxProgram() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}
inline EventRecord boxAlways() {
    EventRecord r = condition(-1, -1);
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}
inline EventParam boxInt(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline EventParam boxText(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
// The box's condition or action n, on the object type oi of the kind.
inline EventRecord boxCondition(int oi, int n, bool plain = false) {
    return condition(plain ? KIND_B : KIND_A, -(81 + n), oi);
}
inline EventRecord boxAction(int oi, int n, std::vector<EventParam> params = {}, bool plain = false) {
    return action(plain ? KIND_B : KIND_A, 80 + n, oi, std::move(params));
}
// Adds v to global value `global` (from 1).
inline EventRecord addGlobal(int global, int32_t v) {
    return action(-1, 5, -1, {eventparam::shortValue(50, global - 1), boxInt(v)});
}
inline EventRecord setGlobal(int global, const ExpressionWriter& e) {
    return action(-1, 3, -1, {eventparam::shortValue(50, global - 1), eventparam::expression(22, 0, e)});
}

class BoxFrame {
public:
    BoxFrame(const std::vector<BoxType>& types, const std::vector<Placed>& placed,
             EventProgramWriter program = boxProgram(), bool unicode = false, int32_t frameWidth = 320) {
        AppDescription d = plainApplication(1, unicode);
        d.frames[0].width = frameWidth;
        d.frames[0].virtualRect = std::vector<int32_t>{0, 0, frameWidth, d.frames[0].height};
        d.globalValues = {0, 0, 0, 0};
        std::vector<gvdwriter::ObjectInfo> infos;
        for (const BoxType& t : types) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = 0x200;  // drawn through its sprite
            def.flags2 = 0x8;
            def.identifier = t.identifier != 0 ? t.identifier : (t.plain ? ID_B : ID_A);
            def.extension = gvdwriter::extensionBlock(0, 0, 0, t.raw ? *t.raw : gvdwriter::boxBlock(t.block, unicode));
            infos.push_back({t.oi, t.plain ? KIND_B : KIND_A, 0, 0, 0, t.plain ? u"Plain" : u"Box", def.bytes()});
        }
        DataWriter bank;
        writeImageBankBody(bank, 2, {solidImage(IMAGE, 8, 8, 0, 0, 0xFF00FF00)});
        d.imageBank = bank.bytes;
        DataWriter w;
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, u"JxBoxA", u"", std::nullopt, 0},
                                                    {1, u"JxBoxB", u"", std::nullopt, 0}};
        d.extensionMaxHandles = 2;
        std::vector<LevelObjectRecord> objects;
        int handle = 1;
        for (const Placed& p : placed) objects.push_back({handle++, p.oi, p.x, p.y, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        program.maxObjects = std::max(program.maxObjects, static_cast<int>(placed.size()) + 20);
        d.frames[0].events = program.body();
        run = startedOnClock(app, writeApplication(d), clock);
    }
    ~BoxFrame() { app.reset(); }
    BoxFrame(const BoxFrame&) = delete;
    BoxFrame& operator=(const BoxFrame&) = delete;

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    // The pointer at (x, y) of the window, down or up, then a tick.
    void pointer(int32_t x, int32_t y, bool down) {
        app->mouseMoved(x, y);
        app->mouseDown(down);
        tick();
    }
    // The boxes of the frame in table order; of one object type when oi is given.
    std::vector<CRunJxBox*> boxes(int oi = 0) const {
        std::vector<CRunJxBox*> out;
        if (run == nullptr) return out;
        for (CObject* o : run->rhObjectList)
            if (auto* host = o != nullptr ? o->extensionHost() : nullptr; host != nullptr && (oi == 0 || o->hoOi == oi))
                if (auto* b = dynamic_cast<CRunJxBox*>(host->ext.get())) out.push_back(b);
        return out;
    }
    CRunJxBox* box(size_t k, int oi = 0) const {
        std::vector<CRunJxBox*> all = boxes(oi);
        return k < all.size() ? all[k] : nullptr;
    }
    CRunJxBoxA* boxA(size_t k, int oi = 0) const { return dynamic_cast<CRunJxBoxA*>(box(k, oi)); }
    int32_t global(int n) const { return app->getGlobalValueAt(n - 1)->getInt(); }

    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
};

}  // namespace boxtest

#include "CCreateObjectInfo.h"
#include "CFile.h"

namespace boxtest {

// A box made outside the frame's object list, on the frame's run and the kind's identifier, as a
// box created during the frame would be: it shares the kind's record with the frame's boxes.
template <typename Box>
struct LooseBox {
    LooseBox(CRun* run, const gvdwriter::BoxBlock& block, int32_t x, int32_t y) {
        host.hoAdRunHeader = run;
        host.hoIdentifier = std::is_same_v<Box, CRunJxBoxB> ? ID_B : ID_A;
        box.initialize(&host);
        CCreateObjectInfo cob;
        cob.cobX = x, cob.cobY = y;
        const std::vector<uint8_t> bytes = gvdwriter::boxBlock(block, run != nullptr && run->rhApp != nullptr && run->rhApp->bUnicode);
        std::unique_ptr<CFile> file = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        file->setUnicode(run != nullptr && run->rhApp != nullptr && run->rhApp->bUnicode);
        box.createRunObject(file.get(), &cob, 0);
    }
    ~LooseBox() { destroy(); }
    void destroy() {
        if (alive) box.destroyRunObject(false);
        alive = false;
    }
    CExtension host;
    Box box;
    bool alive = true;
};

}  // namespace boxtest
