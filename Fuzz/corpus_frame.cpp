/*
 * Builds six frame chunk lists for the frame target, from a default frame up to one with a working
 * event program. Most start from a FrameDescription that is changed field by field and turned into
 * bytes by frameChunkList; one is written by hand as a bare header chunk. Later descriptions are
 * copies or fresh starts, so a change to one seed reaches only those copied from it afterwards.
 */
#include <cstdint>

#include "Corpora.h"
#include "EventWriter.h"
#include "FrameFuzzSupport.h"

namespace corpus_frame {
Seeds frameSeeds() {
    Seeds seeds;
    FrameDescription plain;
    seeds.push_back(frameChunkList(plain));

    FrameDescription full = frameWithLevelObjects();
    full.virtualRect = std::vector<int32_t>{0, 0, 1280, 960};
    full.joystick = 1;
    full.iPhoneOptions = 0x3F;
    full.fadeIn = std::vector<uint8_t>{1, 2, 3};
    full.fadeOut = std::vector<uint8_t>{4};
    seeds.push_back(frameChunkList(full));

    // Copied from the full frame, so it keeps the virtual rectangle and fades; only the flags and
    // the event program differ, and that program has a maxObjects of 1000 but no events.
    FrameDescription resized = full;
    resized.flags = 0x100 | 0x8000;
    EventProgramWriter program;
    program.maxObjects = 1000;
    resized.events = program.body();
    seeds.push_back(frameChunkList(resized));

    // A frame whose width is -2^31: the header alone, then with layers that wrap, backdrops and
    // no event chunk.
    DataWriter header;
    header.chunk(0x3334, DataWriter().i32(INT32_MIN).i32(480).color(0x102030).i32(0)).endList();
    seeds.push_back(header.bytes);
    FrameDescription huge = frameWithLevelObjects();
    huge.width = huge.height = INT32_MIN;
    huge.withoutEvents = true;
    // The bits are ORed in so that each layer keeps its other options; the dereference relies on
    // frameWithLevelObjects having filled the layers.
    for (LayerRecord& layer : *huge.layers) layer.options |= 0x10 | 0x20 | 0x40;
    seeds.push_back(frameChunkList(huge));

    // The create-objects and players routines: Heroes made at Heroes and in the frame, picked in a
    // zone, by value and on a line, and the players' lives and score changed every tick.
    FrameDescription creating = frameWithLevelObjects();
    EventProgramWriter routines;
    routines.nConditions = {6, 12, 23, 5, 10, 9, 26};
    EventRecord always = condition(-1, -1);
    always.flags = 0x20;
    // Wraps a constant as an expression parameter of code 22, the form used below for plain
    // numbers.
    auto number = [](int32_t v) { return eventparam::expression(22, 3, ExpressionWriter().integer(v)); };
    EventPosition atHero;
    atHero.parentOi = 2, atHero.parentType = 2, atHero.flags = 1 | 2 | 4, atHero.slope = 12, atHero.angle = 5;
    EventPosition inFrame;
    inFrame.x = 30, inFrame.y = 40, inFrame.layer = 7, inFrame.flags = 8;
    EventRecord fewer = condition(-5, -3, -1, {number(6)});
    fewer.flags = 0x20;
    // Both actions create object 2: first from a position whose parent is object 2 itself, then at
    // the fixed point 30, 40 on layer 7.
    routines.event({fewer}, {action(-5, 0, -1, {eventparam::create(atHero, 2)}), action(-5, 0, -1, {eventparam::create(inFrame, 2)})});
    EventRecord inZone = condition(-5, -16, -1, {eventparam::raw(24, DataWriter().i16(0).i16(0).i16(400).i16(400).bytes)});
    inZone.flags = 0x20;
    routines.event({inZone, condition(-5, -23, -1, {number(0), number(0), number(300), number(300)})},
                   {action(-7, 7, 1, {number(1)}), action(-7, 4, 0, {number(7)})});
    routines.event({condition(-7, -5, 1)}, {action(-7, 1, 1, {number(3)}), action(-7, 10, 3, {number(0)})});
    EventRecord held = condition(-7, -6, 0, {eventparam::shortValue(8, 16)});
    held.flags = 0x20;
    routines.event({always, held}, {action(-7, 2, 0)});
    creating.events = routines.body();
    seeds.push_back(frameChunkList(creating));
    return seeds;
}

CorpusRegistration registration("fuzz_frame", frameSeeds);
}  // namespace corpus_frame
