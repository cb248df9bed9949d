/*
 * Builds seed inputs out of object definitions, first with the unicode flag off and then with it
 * on. Blocks are assembled into an ObjectDefinition, turned into bytes and passed to
 * writeObjectInfos, which fills a DataWriter whose bytes become one seed. A pass yields five
 * seeds: three lone sub-applications, one list of six object types and one damaged active object,
 * so ten in all. The same flag has to reach the block builders and the writer, because both are
 * given strings.
 */
#include "Corpora.h"
#include "DataWriter.h"
#include "ObjectWriter.h"

// Writer records are written with designated initializers that name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace corpus_objects {

using namespace gvdwriter;

Seeds objectSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true}) {
        Animation anim;
        anim.directions[0] = AnimDirection{10, 50, 0, 0, {1, 2}};
        anim.directions[16] = AnimDirection{10, 50, 1, 0, {3}};
        ObjectDefinition active;
        active.oeFlags = oeflags::movements | oeflags::animations | oeflags::values | oeflags::sprites;
        // The empty first slot puts anim at index 1, so the block has a missing animation ahead of
        // a filled one.
        active.animations = animationBlock({std::nullopt, anim});
        // Only the path movement takes the flag for its own data, since one of its steps has a
        // name; the block takes it again for the extension's file name.
        active.movements = movementBlock(
            {{.kind = 3, .kindData = genericMovementData(50, 20, 20, 0, -1)},
             {.kind = 5, .kindData = pathMovementData(1, 9, 1, 0, 0, {{.speed = 5, .name = u"n"}, {.dx = 4}}, unicode)},
             {.kind = 14, .id = 3, .name = u"spaceship.mvx", .kindData = extensionMovementData({9, 9})},
             {.kind = 9, .kindData = words({10, 20, 30, 0, 40, 50})}},
            unicode);
        active.values = valuesBlock({1, 2, 3});
        active.strings = stringsBlock({u"x", u"y"}, unicode);
        active.extension = extensionBlock(1, 2, 3, {4, 5, 6});
        active.fadeIn = transitionRecord("FADE", 100, 1, 0xFF, u"twtrans.dll", {0, 0}, unicode);

        ObjectDefinition text;
        text.kindData = textsBlock(50, 20, {{1, 0, 0, u"a"}, {2, 0, 0, u"b"}}, unicode);
        ObjectDefinition counter;
        CounterDisplay display;
        display.displayType = 1;
        display.frames = {1, 2, 3};
        counter.counterValues = counterValuesBlock(0, 0, 10);
        counter.kindData = display.bytes();
        ObjectDefinition sub;
        sub.kindData = subApplicationBlock(100, 100, 0, 1, 0x4000);
        // Sub-applications alone, each the first definition: stretched, refused frames, damaged boxes.
        for (const SubApplication& s : {SubApplication{.cx = 60, .cy = 40, .startFrame = 1, .options = 0x4010},
                                        SubApplication{.cx = 0, .cy = -5, .startFrame = -1, .options = -1},
                                        SubApplication{.cx = 500, .cy = 500, .startFrame = 2, .options = 0x4107}}) {
            // A fresh writer for each case makes it a seed of its own, so a reader that gives up
            // on one case still meets the other two.
            DataWriter one(unicode);
            writeObjectInfos(one, {{9, objtype::subApplication, 0, 0, 0, u"s", s.bytes()}});
            seeds.push_back(one.bytes);
        }
        QuickBackdrop quick;
        quick.fillType = 3;
        quick.image = 4;

        DataWriter w(unicode);
        // The handles rise with gaps (0, 1, 2, 5, 6, 9), so a handle is not the same as a position
        // in the list: the text is fourth but has handle 5. The counter has no name at all, which
        // differs from an empty one.
        writeObjectInfos(w, {{0, objtype::quickBackdrop, 0, 0, 0, u"q", quick.bytes()},
                             {1, objtype::backdrop, 0, 0, 0, u"b", backdropDefinition(1, 0, 8, 8, 2)},
                             {2, objtype::active, 4, 0, 0, u"a", active.bytes()},
                             {5, objtype::text, 0, 0, 0, u"t", text.bytes()},
                             {6, objtype::counter, 0, 0, 0, std::nullopt, counter.bytes()},
                             {9, objtype::subApplication, 0, 0, 0, u"s", sub.bytes()}});
        seeds.push_back(w.bytes);

        // Animation data a damaged file could hold: an animation without directions, a direction
        // without frames, loop frames outside the frames, negative image handles.
        Animation bare, empty, looping;
        empty.directions[8] = AnimDirection{0, 100, 0, 0, {}};
        // With two frames the valid indexes are 0 and 1, so 9 points past the end.
        looping.directions[0] = AnimDirection{0, 100, 3, 9, {1, 2}};
        looping.directions[24] = AnimDirection{100, 0, -2, -5, {-1, 3, 4}};
        ObjectDefinition damaged;
        damaged.oeFlags = oeflags::movements | oeflags::animations | oeflags::sprites;
        damaged.flags2 = 0x40;
        // The same looping animation fills indexes 3 and 4, after one without directions, one
        // without frames and a missing slot.
        damaged.animations = animationBlock({bare, empty, std::nullopt, looping, looping});
        DataWriter d(unicode);
        writeObjectInfos(d, {{3, objtype::active, 0, 0, 0, u"d", damaged.bytes()}});
        seeds.push_back(d.bytes);
    }
    return seeds;
}

// Defined at namespace scope, so the function is handed over during static initialisation and
// needs no explicit call. In a static library the linker may drop an object file that nothing
// refers to, and the seeds with it.
CorpusRegistration registration("fuzz_objects", objectSeeds);
}  // namespace corpus_objects
