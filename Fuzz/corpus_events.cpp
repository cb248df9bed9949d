/*
 * Builds event programs as seeds for fuzz_events, once for each text encoding. Each round writes a
 * first program, saved twice with different arguments to body, and then a second one that borrows
 * its condition counts and qualifiers. Conditions and actions go into a writer group by group
 * through event, and their expressions are taken from a writer as well.
 */
#include "Corpora.h"
#include "EventRecords.h"
#include "EventWriter.h"

namespace corpus_events {

using namespace eventparam;

Seeds eventSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true}) {
        EventProgramWriter w(unicode);
        w.maxObjects = 120;
        w.nConditions = {5, 12, 23, 5, 10, 9, 26, 0, 0, 40, 40, 40, 40, 40, 40, 40, 40};
        // The numbers listed here come back as object numbers: 0x8001 stands in an expression, in
        // a condition of the second event and in one of the second program. Keep them in step.
        w.qualifiers = {{0x8001, 2}, {0x8002, 7}};
        ExpressionWriter e = w.expression();
        // Reads 3 + 0.5 * (object value - "text"), so a number meets a string inside the
        // parentheses. After the separator comes a second expression, whose object is named
        // through 0x8001.
        e.integer(3).add().real(0.5).mul().open().object(2, 80, 4).sub().string(u"text").close();
        e.separator().function(-1, 10).object(7, 80, 0x8001);
        EventPosition pos{4, 1, 10, 20, 0, 0, -1, 2, 0};
        w.event({condition(-1, -10, -1, {shortValue(39, 1)})}, {});
        w.event({condition(2, -14, 4, {object(5, 2)}), condition(-1, -25), condition(2, -4, 4, {object(0x8001, 2)})},
                {action(2, 4, 4), action(-5, 0, -1, {create(pos, 5)}), action(-2, 0, -1, {sound(1, 8)})});
        // The same `pos` serves creation, positioning and shooting, so one change to it alters all
        // three parameters.
        w.event({condition(2, -13, 4, {collisionPlane(2)}), condition(-4, -3, -1, {time(100)})},
                {action(7, 80, 6, {expression(22, 0, e)}), action(2, 1, 4, {position(pos, 16), every(250)})});
        w.event({condition(-1, -11)}, {action(-1, 3, -1, {counter(5), expression(59, 0, w.expression().integer(1))})});
        seeds.push_back(w.body());
        seeds.push_back(w.body(16));
        // The parameters of the routines common to the object kinds and of the active's own.
        EventProgramWriter c(unicode);
        // Both tables must be copied before the events are written about, as `c` is a fresh writer
        // that knows nothing of `w`.
        c.nConditions = w.nConditions;
        c.qualifiers = w.qualifiers;
        ExpressionWriter ten = c.expression().integer(10);
        c.event({condition(-1, -1), condition(2, -17, 4, {expression(22, 7, ten)}),
                 condition(2, -8, 4, {direction(0x10)}), condition(2, -27, 0x8001, {valueNumber(3), expression(22, 2, ten)}),
                 condition(2, -30, 4, {zone(0, 0, 50, 50), expression(22, 4, ten)}), condition(2, -2, 4, {animation(6)})},
                {action(2, 29, 4, {shoot(pos, -1, 5, 48)}), action(2, 34, 4, {valueNumber(2), expression(22, 0, ten), raw(26, {0, 0, 0, 0})}),
                 action(2, 63, 4, {inkName("Mono")}), action(2, 84, 4, {colour(0xFF0000), colour(0x00FF00)}),
                 action(2, 38, 4, {inkEffect(1, 64)}), action(2, 80, 4, {obstacle(1)}),
                 action(2, 49, 4, {stringNumber(1), expression(45, 0, c.expression().string(u"s"))})});
        // 0xFF sets eight direction bits, where the condition above sets the single bit 0x10.
        c.event({condition(2, -11, 4, {border(5)})}, {action(2, 23, 4, {direction(0xFF)})});
        seeds.push_back(c.body());
    }
    return seeds;
}

CorpusRegistration registration("fuzz_events", eventSeeds);

}  // namespace corpus_events
