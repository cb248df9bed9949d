// Games of three frames for the sub-application object: frame 0 (320 x 240, blue) holds the
// sub-application object of handle HOST; frame 1 (160 x 120, green, with a red 80 x 60 block at its
// top-left) and frame 2 (160 x 120, yellow) are the frames it runs. With `nested` set, frame 1
// holds an object (handle TO_OTHER) running frame 2 and frame 2 one (handle TO_CHILD) running
// frame 1: frames that host each other. With `recorders` set, frames 0 and 1 also hold an extension
// object (handle RECORDER) of the extension named RECORDER_NAME, made before any fade-in. Global
// values 1 and 2 start at 10 and 20, global strings at "one" and "two". The event programs of the
// frames are given.
#pragma once

#include <optional>
#include <vector>

#include "AppWriter.h"
#include "EventWriter.h"
#include "ObjectWriter.h"

namespace subapp_test {

using namespace gvdwriter;

constexpr int HOST = 0, TO_OTHER = 1, TO_CHILD = 2, BLOCK = 3, FILLER = 4, RECORDER = 5;
constexpr const char16_t* RECORDER_NAME = u"IIF";
constexpr uint32_t BLUE = 0x0000FF, GREEN = 0x00FF00, RED = 0xFF0000, YELLOW = 0xFFFF00;
constexpr int32_t HOST_X = 40, HOST_Y = 30;
constexpr int EVERY_TICK = 0x20;

struct SubAppGame {
    SubApplication host;  // the object of frame 0
    bool nested = false;
    bool hostFrameLayers = true;  // frame 0 without layers when false
    bool secondHost = false;      // frame 0 also places an object of handle TO_OTHER, after HOST
    bool recorders = false;
    std::optional<EventProgramWriter> hostEvents, childEvents, otherEvents;
    int fillerObjects = 0;  // counters (8 x 8 red bars) frame 1 adds below its block
};

inline EventProgramWriter eventProgram() {
    EventProgramWriter p(true);
    const int counts[17] = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
    for (int k = 0; k < 17; k++) p.nConditions[static_cast<size_t>(k)] = counts[k];
    return p;
}

// "Global value `global` (from 1) of this application equals v", the head of an every-tick event.
inline EventRecord whenGlobal(int global, int32_t v) {
    ExpressionWriter e(true);
    e.integer(v);
    EventRecord r = condition(-1, -8, -1, {eventparam::shortValue(50, global - 1), eventparam::expression(22, 0, e)});
    r.flags |= EVERY_TICK;
    return r;
}
inline EventRecord always() {
    EventRecord r = condition(-1, -1);
    r.flags |= EVERY_TICK;
    return r;
}
// Sets global value `global` (from 1) of this application to the expression.
inline EventRecord setGlobal(int global, const ExpressionWriter& e) {
    return action(-1, 3, -1, {eventparam::shortValue(50, global - 1), eventparam::expression(22, 0, e)});
}
inline EventRecord setGlobal(int global, int32_t v) {
    ExpressionWriter e(true);
    e.integer(v);
    return setGlobal(global, e);
}
inline ExpressionWriter number(int32_t v) {
    ExpressionWriter e(true);
    e.integer(v);
    return e;
}

inline AppDescription subAppGame(const SubAppGame& g) {
    AppDescription d = plainApplication(3, true);
    d.header.nbFrames = 3;
    d.globalValues = {10, 20};
    d.globalStrings = {u"one", u"two"};
    std::vector<ObjectInfo> infos;
    infos.push_back({HOST, objtype::subApplication, 0, 0, 0, u"Host", g.host.bytes()});
    SubApplication toOther;
    toOther.startFrame = 2;
    SubApplication toChild;
    toChild.startFrame = 1;
    infos.push_back({TO_OTHER, objtype::subApplication, 0, 0, 0, u"To other", toOther.bytes()});
    infos.push_back({TO_CHILD, objtype::subApplication, 0, 0, 0, u"To child", toChild.bytes()});
    QuickBackdrop block;
    block.cx = 80, block.cy = 60;
    block.color1 = block.color2 = RED;
    infos.push_back({BLOCK, objtype::quickBackdrop, 0, 0, 0, u"Block", block.bytes()});
    ObjectDefinition filler;
    filler.oeFlags = oeflags::sprites;
    filler.flags2 = 0x8;
    CounterDisplay bar;
    bar.displayType = 2;  // a vertical bar, full at the maximum
    bar.cx = bar.cy = 8;
    bar.color1 = bar.color2 = RED;
    filler.kindData = bar.bytes();
    filler.counterValues = counterValuesBlock(10, 0, 10);
    infos.push_back({FILLER, objtype::counter, 0, 0, 0, u"Filler", filler.bytes()});
    if (g.recorders) {
        ObjectDefinition recorder;
        recorder.oeFlags = 0x8;  // made with the frame, before its fade-in
        recorder.flags2 = 0x8;
        infos.push_back({RECORDER, 32, 0, 0, 0, u"Recorder", recorder.bytes()});
        d.extensions = std::vector<ExtensionRecord>{{0, RECORDER_NAME, u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
    }
    DataWriter w(true);
    writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;

    const std::vector<LayerRecord> oneLayer{{0x10, 1.0, 1.0, 0, 0, u"Layer"}};
    FrameDescription& host = d.frames[0];
    host.width = 320, host.height = 240, host.background = BLUE;
    if (g.hostFrameLayers) host.layers = oneLayer; else host.layers = std::vector<LayerRecord>{};
    host.levelObjects = std::vector<LevelObjectRecord>{{0, HOST, HOST_X, HOST_Y, 0, 0, 0}};
    if (g.secondHost) host.levelObjects->push_back({1, TO_OTHER, 200, 150, 0, 0, 0});
    if (g.recorders) host.levelObjects->push_back({static_cast<int>(host.levelObjects->size()), RECORDER, 0, 0, 0, 0, 0});
    if (g.hostEvents) host.events = g.hostEvents->body();

    FrameDescription& child = d.frames[1];
    child.width = 160, child.height = 120, child.background = GREEN;
    std::vector<LevelObjectRecord> childObjects{{0, BLOCK, 0, 0, 0, 0, 0}};
    std::vector<LayerRecord> childLayers{{0x10, 1.0, 1.0, 1, 0, u"Layer"}};
    if (g.nested) childObjects.push_back({static_cast<int>(childObjects.size()), TO_OTHER, 0, 0, 0, 0, 0});
    for (int i = 0; i < g.fillerObjects; i++)
        childObjects.push_back({static_cast<int>(childObjects.size()), FILLER, (i * 8) % 160, 64 + (i / 20) % 7 * 8, 0, 0, 0});
    if (g.recorders) childObjects.push_back({static_cast<int>(childObjects.size()), RECORDER, 0, 0, 0, 0, 0});
    child.layers = childLayers;
    child.levelObjects = childObjects;
    if (g.childEvents) child.events = g.childEvents->body();

    FrameDescription& other = d.frames[2];
    other.width = 160, other.height = 120, other.background = YELLOW;
    other.layers = oneLayer;
    if (g.nested) other.levelObjects = std::vector<LevelObjectRecord>{{0, TO_CHILD, 0, 0, 0, 0, 0}};
    if (g.otherEvents) other.events = g.otherEvents->body();
    return d;
}

}  // namespace subapp_test
