#include "Corpora.h"
#include "EventRecords.h"
#include "EventWriter.h"

namespace {

using namespace eventparam;

Seeds eventSeeds() {
    Seeds seeds;
    for (bool unicode : {false, true}) {
        EventProgramWriter w(unicode);
        w.maxObjects = 120;
        w.nConditions = {5, 12, 23, 5, 10, 9, 26, 0, 0, 40, 40, 40, 40, 40, 40, 40, 40};
        w.qualifiers = {{0x8001, 2}, {0x8002, 7}};
        ExpressionWriter e = w.expression();
        e.integer(3).add().real(0.5).mul().open().object(2, 80, 4).sub().string(u"text").close();
        e.separator().function(-1, 10).object(7, 80, 0x8001);
        EventPosition pos{4, 1, 10, 20, 0, 0, -1, 2, 0};
        w.event({condition(-1, -10, -1, {shortValue(39, 1)})}, {});
        w.event({condition(2, -14, 4, {object(5, 2)}), condition(-1, -25), condition(2, -4, 4, {object(0x8001, 2)})},
                {action(2, 4, 4), action(-5, 0, -1, {create(pos, 5)}), action(-2, 0, -1, {sound(1, 8)})});
        w.event({condition(2, -13, 4, {collisionPlane(2)}), condition(-4, -3, -1, {time(100)})},
                {action(7, 80, 6, {expression(22, 0, e)}), action(2, 1, 4, {position(pos, 16), every(250)})});
        w.event({condition(-1, -11)}, {action(-1, 3, -1, {counter(5), expression(59, 0, w.expression().integer(1))})});
        seeds.push_back(w.body());
        seeds.push_back(w.body(16));
    }
    return seeds;
}

CorpusRegistration registration("fuzz_events", eventSeeds);

}  // namespace
