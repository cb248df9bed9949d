/*
 * Builds event programs as seeds for the routines behind conditions and actions. Small helpers
 * make parameters and records, program() gives a writer with the shared header, and each block
 * adds events to its own writer before storing the body. The four seeds cover input and sound,
 * timers and frames, records short of parameters, and object expressions with text and counters.
 * Extreme numbers are mixed in with ordinary ones.
 */
#include "Corpora.h"
#include "EventRecords.h"
#include "EventWriter.h"
#include "RoutineFuzzSupport.h"

namespace corpus_routines {

using namespace eventparam;
using namespace routinefuzz;

// Wraps a plain number as an expression parameter, so the routine has to evaluate tokens even for
// a constant.
EventParam value(int32_t v) { return expression(22, 0, ExpressionWriter().integer(v)); }
EventRecord always() { return everyTick(condition(-1, -1)); }
// Takes the record by value and sets one bit with OR, so the caller's record and the other flags
// stay as they were. It returns a record, which lets it nest inside everyTick.
EventRecord negatedRecord(EventRecord r) {
    r.flags2 |= EVFLAG2_NOT;
    return r;
}

// Returned by value, so each seed starts from the same counts and qualifier and no events leak
// from one into the next.
EventProgramWriter program() {
    EventProgramWriter w;
    w.nConditions = {6, 12, 23, 5, 10, 9, 26, 0, 0, 1, 0, 3, 0, 0, 1, 0, 4};
    // Events below may name QUALIFIER where they would name an object, which relies on this entry.
    w.qualifiers = {{QUALIFIER, 2}};
    return w;
}

// The sound, keyboard-and-mouse, timer and frame routines over the frame's objects.
Seeds routineSeeds() {
    Seeds seeds;
    {
        EventProgramWriter w = program();
        w.event({condition(-6, -5, -1, {click(0)})}, {action(-2, 0, -1, {sound(SOUND, 1)}), action(-2, 17, -1, {value(1), value(50)})});
        w.event({condition(-6, -7, -1, {click(0x100), object(ACTIVE, 2)})},
                {action(-2, 12, -1, {sound(SOUND, 0), value(3), value(2)}), action(-3, 8, -1, {value(400)})});
        // The same condition as the event above, but reached through the qualifier rather than
        // through one object.
        w.event({condition(-6, -7, -1, {click(0), object(QUALIFIER, 2)})}, {action(-2, 13, -1, {value(33)})});
        w.event({everyTick(condition(-6, -4, -1, {object(ACTIVE, 2)}))}, {action(-3, 9, -1, {value(300)})});
        w.event({everyTick(negatedRecord(condition(-6, -3, -1, {zone(0, 0, 200, 200)})))}, {action(-2, 24)});
        w.event({everyTick(condition(-2, -9, -1, {value(0)}))}, {action(-2, 25), action(-2, 1)});
        // Path-node actions on objects that may not move on a path.
        w.event({everyTick(condition(-1, -1))}, {action(2, 46, ACTIVE, {expression(45, 0, ExpressionWriter().string(u"node"))}),
                                                 action(2, 48, ACTIVE, {expression(45, 0, ExpressionWriter().string(u""))})});
        seeds.push_back(w.body());
    }
    {
        EventProgramWriter w = program();
        EventPosition atActive;
        // The position is tied to the active object: x is an offset of 10 and y keeps its default.
        atActive.parentOi = ACTIVE;
        atActive.parentType = 2;
        atActive.x = 10;
        atActive.layer = 7;
        w.event({everyTick(condition(-4, -4, -1, {every(100)}))},
                {action(-3, 7, -1, {position(atActive)}), action(-3, 21, -1, {value(-5)}), action(-3, 26, -1, {value(-300)})});
        // 0x7FFFFFF0 is 15 below the largest signed 32-bit number, so adding 16 or more to it
        // overflows.
        w.event({condition(-4, -3, -1, {time(500)})},
                {action(-3, 27, -1, {value(0x7FFFFFF0)}), action(-3, 22, -1, {value(0x7FFFFFF0)}), action(-4, 0, -1, {time(0)})});
        w.event({everyTick(condition(-4, -1, -1, {value(600)}))},
                {action(-3, 23, -1, {colour(0x123456)}), action(-3, 24, -1, {value(2), value(10), value(10), value(1)}),
                 action(-3, 25, -1, {value(-1)}), action(-3, 16, -1, {value(1001)})});
        // The two arguments need a separator between them and a close after the last; the writer
        // is told of both explicitly.
        w.event({everyTick(condition(-3, -1))},
                {action(-1, 3, -1, {shortValue(50, 0),
                                    expression(22, 0, ExpressionWriter().function(-3, 9).integer(5).separator().integer(5).close())})});
        w.event({everyTick(condition(-3, -5, -1, {value(-100), value(0x7FFFFFFF)}))}, {action(-3, 3)});
        w.event({everyTick(condition(-4, -5, -1, {value(10)}))}, {action(-3, 2, -1, {frame(1)})});
        // The event above gives this action a frame parameter; here it gets a computed number, so
        // both forms are read.
        w.event({everyTick(condition(-3, -6, -1, {value(0), value(0)})), condition(-3, -9)}, {action(-3, 2, -1, {value(2)})});
        seeds.push_back(w.body());
    }
    {
        // Records that hold fewer parameters than their routines read.
        EventProgramWriter w = program();
        // Earlier events give actions such as -2/12 three parameters and -3/24 four; here they
        // have none, so a routine that reads on without checking would leave its record.
        w.event({always(), condition(-6, -6), condition(-2, -8), condition(-4, -4)},
                {action(-2, 12), action(-3, 7), action(-3, 24), action(-4, 0), action(-2, 33)});
        // The first function is closed without any argument and the second is never closed, so its
        // argument list runs into the end of the expression.
        w.event({always()},
                {action(-1, 3, -1, {shortValue(50, 1), expression(22, 0, ExpressionWriter().function(-2, 1).close())}),
                 action(-1, 3, -1, {shortValue(50, 2), expression(22, 0, ExpressionWriter().function(-4, 3))})});
        seeds.push_back(w.body());
    }
    {
        // Expressions of the objects, their arguments, and a value token too short for its number;
        // text style, order and layers; the text and counter routines.
        EventProgramWriter w = program();
        auto objExp = [](int type, int number, int oi) { return ExpressionWriter().object(type, number, oi); };
        ExpressionWriter flag = objExp(2, 13, ACTIVE);
        // These calls extend flag in place: the active object's function 13 with argument 40, a
        // plus, then the qualifier's function 30 with argument -1.
        flag.integer(40).close().add().append(objExp(2, 30, QUALIFIER).integer(-1).close());
        ExpressionWriter pixel = objExp(2, 80, ACTIVE);
        // Function 80 takes two arguments and is closed. The counter's expression 82 after the
        // plus takes none, so it has no close.
        pixel.integer(3).separator().integer(4).close().add().append(objExp(7, 82, COUNTER));
        ExpressionWriter shortValue16;
        // Two data bytes hold only the object's number, with nothing left for the number of the
        // value.
        shortValue16.token(evrec::makeCode(2, 16), {static_cast<uint8_t>(ACTIVE), 0});
        EventPosition here;
        here.x = 30;
        here.y = 40;
        w.event({always()},
                {action(7, 80, COUNTER, {expression(22, 0, flag)}), action(7, 81, COUNTER, {expression(22, 0, pixel)}),
                 action(7, 84, COUNTER, {expression(22, 0, ExpressionWriter().real(2.5))}),
                 action(7, 85, COUNTER, {colour(0x10203)}), action(2, 31, ACTIVE, {valueNumber(1), expression(22, 0, shortValue16)}),
                 action(2, 51, ACTIVE, {value(-20), value(1)}), action(3, 51, TEXT, {value(0), value(1)}),
                 action(2, 61, ACTIVE, {value(3)}), action(2, 59, ACTIVE, {object(QUALIFIER, 2)}),
                 action(3, 81, TEXT, {position(here), shortValue(31, 9)}), action(3, 84, TEXT, {value(-7)}),
                 action(3, 88, TEXT, {expression(45, 0, objExp(3, 82, TEXT).integer(100).close())}),
                 action(3, 80, TEXT), action(3, 82, TEXT, {position(here), shortValue(31, 1), time(20)})});
        // The counter is compared with an expression that reads the same counter. The value 0x1FF
        // in the first action needs nine bits; cut to a byte it would become 255.
        w.event({always(), condition(7, -81, COUNTER, {expression(22, 4, objExp(7, 81, COUNTER))})},
                {action(2, 53, QUALIFIER, {value(0x1FF)}), action(3, 86, TEXT), action(2, 60, ACTIVE)});
        seeds.push_back(w.body());
    }
    return seeds;
}

CorpusRegistration registration("fuzz_routines", routineSeeds);

}  // namespace corpus_routines
