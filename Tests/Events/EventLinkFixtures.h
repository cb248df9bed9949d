// Frames of chosen object types, qualifiers and level objects playing an event program written by the
// writer: the run links the program when the frame starts. Helpers read the lists linking built.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Application/AppFixtures.h"
#include "CEventProgram.h"
#include "CObject.h"
#include "CRun.h"
#include "EventWriter.h"
#include "ObjectWriter.h"
#include "RunClock.h"

namespace eventlink {

constexpr uint32_t MOVES = gvdwriter::oeflags::movements, SPRITES = gvdwriter::oeflags::sprites;
constexpr uint32_t QUICKDISPLAY = 0x1000;

struct LinkType {
    int handle = 0;
    int kind = gvdwriter::objtype::active;
    uint32_t oeFlags = SPRITES;
    std::vector<int16_t> qualifiers{};  // qualifier numbers (without bit 15)
    gvdwriter::Bytes movements{};       // the movement block (movementBlock()), none by default
};

struct LinkFrame {
    std::vector<LinkType> types;
    std::vector<LevelObjectRecord> objects;  // placed at frame start
    bool unicode = false;
    std::vector<ExtensionRecord> extensions;
    int extensionMaxHandles = 0;
    // The frame opens with a fade-in; none can be made here, so it ends at once: the frame's
    // opening loop runs under it, the held-back objects are made and the program is linked again.
    bool fadeIn = false;
    std::optional<std::vector<LayerRecord>> layers;  // the writer's default when not given
    // Changes the application before it is written (banks, definitions of its own).
    std::function<void(AppDescription&)> adjust;
};

inline std::vector<uint8_t> objectInfos(const std::vector<LinkType>& types) {
    std::vector<gvdwriter::ObjectInfo> infos;
    for (const LinkType& t : types) {
        gvdwriter::ObjectDefinition def;
        def.oeFlags = t.oeFlags;
        def.flags2 = 0x8;  // visible at start
        def.movements = t.movements;
        for (size_t i = 0; i < t.qualifiers.size() && i < 8; i++) def.qualifiers[i] = t.qualifiers[i];
        infos.push_back({t.handle, t.kind, 0, 0, 0, u"Type", def.bytes()});
    }
    DataWriter w;
    gvdwriter::writeObjectInfos(w, infos);
    return w.bytes;
}

// The application playing its one frame, linked; run is null when it did not start.
struct LinkedRun {
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;
    CEventProgram* prog = nullptr;

    // `beforePlay` is called with the started application before its frame starts.
    LinkedRun(const LinkFrame& frame, const EventProgramWriter& program,
              const std::function<void(CRunApp&)>& beforePlay = {}) {
        AppDescription d = plainApplication(1, frame.unicode);
        d.objectInfos = objectInfos(frame.types);
        if (!frame.extensions.empty()) {
            d.extensions = frame.extensions;
            d.extensionMaxHandles = frame.extensionMaxHandles;
        }
        d.frames[0].levelObjects = frame.objects;
        d.frames[0].layers = frame.layers;
        d.frames[0].events = program.body();
        if (frame.fadeIn) d.frames[0].fadeIn = std::vector<uint8_t>{1};
        if (frame.adjust) frame.adjust(d);
        app = loadedApp(d);
        if (!app) return;
        app->startApplication();
        app->run->setClock(&clock);
        if (beforePlay) beforePlay(*app);
        if (!app->playApplication(false)) return;
        run = app->run.get();
        prog = run->rhEvtProg;
    }

    CObjInfo* type(int16_t oi) const {
        for (const auto& info : run->rhOiList)
            if (info && info->oilOi == oi) return info.get();
        return nullptr;
    }
    int16_t index(int16_t oi) const {
        for (size_t i = 0; i < run->rhOiList.size(); i++)
            if (run->rhOiList[i] && run->rhOiList[i]->oilOi == oi) return static_cast<int16_t>(i);
        return -1;
    }
    std::vector<CObject*> objects(int16_t oi) const {
        std::vector<CObject*> out;
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoOi == oi) out.push_back(ho);
        return out;
    }
    // Group k of the program, in program order.
    tagEVG group(int k) const {
        tagEVG evg = prog->firstGroup();
        while (k-- > 0) evg = evg.next();
        return evg;
    }
    // Record r of group k (conditions first, then actions).
    tagEVT record(int k, int r) const {
        tagEVT evt = group(k).firstEvent();
        while (r-- > 0) evt = evt.next();
        return evt;
    }
    int32_t offset(const void* p) const {
        return static_cast<int32_t>(static_cast<const uint8_t*>(p) - prog->pEvents.get());
    }
    // The (group, condition record) of each pair of an event list.
    std::vector<std::pair<int, int>> pairs(const int32_t* list) const {
        std::vector<std::pair<int, int>> out;
        for (; list != nullptr && list[0] != -1; list += 2) out.emplace_back(locate(list[0], list[1]));
        return out;
    }
    // The list registered in the slots of a type (from its hoEvents or rhEvents) for condition n.
    std::vector<std::pair<int, int>> registered(const uint32_t* slots, int n) const {
        return pairs(slots != nullptr ? prog->eventListAt(slots[-n]) : nullptr);
    }
    std::vector<std::pair<int, int>> registeredUnder(int16_t oi, int n) const {
        CObjInfo* info = type(oi);
        return registered(prog->listPointers.data() + info->oilEvents / 4, n);
    }
    std::vector<std::pair<int, int>> registeredSystem(int type, int n) const {
        return registered(prog->rhEvents[-type], n);
    }

private:
    std::pair<int, int> locate(int32_t groupOffset, int32_t recordOffset) const {
        int k = 0;
        for (tagEVG evg = prog->firstGroup(); !evg.isEnd(); evg = evg.next(), k++) {
            if (offset(evg.p) != groupOffset) continue;
            tagEVT evt = evg.firstEvent();
            for (int r = 0; r < evg.evgNCond() + evg.evgNAct(); r++, evt = evt.next())
                if (offset(evt.p) == recordOffset) return {k, r};
            return {k, -1};
        }
        return {-1, -1};
    }
};

using Pairs = std::vector<std::pair<int, int>>;

// One record written alone, viewed in place.
struct LooseRecord {
    std::vector<uint8_t> bytes;
    explicit LooseRecord(const EventRecord& r) {
        DataWriter w;
        EventProgramWriter::writeRecord(w, r, r.number < 0);
        bytes = w.bytes;
    }
    tagEVT evt() { return tagEVT{bytes.data()}; }
};

}  // namespace eventlink
