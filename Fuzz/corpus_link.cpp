/*
 * Builds the same event program twice, once per text encoding, for the link target. Each group
 * names objects directly, such as 4 and 5, or through a qualifier such as 0x8001, in conditions,
 * actions and parameters. The handles must stay in step with the target's frame, or the references
 * would no longer point at the intended types.
 */
#include "Corpora.h"
#include "EventRecords.h"
#include "EventWriter.h"

namespace corpus_link {

using namespace eventparam;

// Programs on the types of the link target's frame: actives 4 and 5 (qualifier 0x8001), counter 6
// (qualifier 0x8002), extension 7.
Seeds linkSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true}) {
        EventProgramWriter w(unicode);
        w.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
        w.qualifiers = {{0x8001, 2}, {0x8002, 7}};
        EventPosition pos{4, 0, 10, 20, 0, 0, -1, 2, 0};
        EventRecord always = condition(-1, -1);
        always.flags = 0x20;
        w.event({condition(-1, -10, -1, {shortValue(34, 1)})});
        w.event({always}, {action(2, 8, 4)});
        w.event({condition(-1, -11)});
        // Object 4 is tested against its own qualifier, then one action addresses 4 alone and the
        // next 0x8001.
        w.event({condition(2, -14, 4, {object(0x8001, 2)}), condition(-1, -24), condition(2, -4, 5, {object(6, 7)})},
                {action(2, 4, 4), action(2, 9, 0x8001), action(-5, 0, -1, {create(pos, 5)})});
        w.event({condition(2, -12, 4, {shortValue(14, 5)}), condition(-1, -25), condition(2, -13, 0x8001)},
                {action(2, 8, 4), action(2, 25, 5)});
        w.event({condition(-4, -3, -1, {time(100)}), condition(-6, -4, -1, {object(5, 2)})},
                {action(-1, 3, -1, {counter(5), expression(59, 0, w.expression().string(u"text").add().object(7, 81, 7))})});
        w.event({condition(32, -82, 7), condition(-6, -7, -1, {shortValue(14, 0), object(0x8002, 7)})},
                {action(7, 80, 6, {position(pos, 9), every(250)})});
        seeds.push_back(w.body());
    }
    return seeds;
}

CorpusRegistration registration("fuzz_link", linkSeeds);

}  // namespace corpus_link
