/*
 * Writes expressions into event programs as seeds for fuzz_expressions. The first program carries
 * four expressions as parameters of one action: mixed arithmetic, nested calls, deep nesting and
 * an unfinished call. A further program follows for each entry of extfuzz::ENDINGS, with calls
 * whose closings can be matched in more than one way.
 */
#include "Corpora.h"
#include "EventRecords.h"
#include "EventWriter.h"
#include "ExtensionFuzzInput.h"

namespace corpus_expressions {

Seeds expressionSeeds() {
    constexpr int SYSTEM = OBJ_SYSTEM;
    ExpressionWriter arithmetic;
    // Reads 1 + 2 * (3.5 - -4) ^ 2 mod 0 xor 7: the second minus stands where an operand is due,
    // and the modulus has a zero divisor.
    arithmetic.integer(1).add().integer(2).mul().open().real(3.5).sub().sub().integer(4).close().pow().integer(2)
        .mod().integer(0).xorLog().integer(7);
    ExpressionWriter functions;
    // Nests as f19(f4(f1(1000)), f40(2, 1.5)) + f47, with four closings for four calls; f47 takes
    // no arguments and gets none.
    functions.function(SYSTEM, 19).function(SYSTEM, 4).function(SYSTEM, 1).integer(1000).close().close()
        .separator().function(SYSTEM, 40).integer(2).separator().real(1.5).close().close().add()
        .function(SYSTEM, 47);
    ExpressionWriter deep;
    // None of the 170 parentheses is closed, so a reader that recurses goes that deep before it
    // meets the integer.
    for (int i = 0; i < 170; i++) deep.open();
    deep.integer(1);
    ExpressionWriter unfinished;
    // Ends on an operator with no right operand, inside a call that is never closed.
    unfinished.function(SYSTEM, 53).integer(2).add();

    EventProgramWriter w;
    w.event({condition(SYSTEM, -1)},
            {action(SYSTEM, 3, -1,
                    {eventparam::expression(PARAM_EXPRESSION, 0, arithmetic),
                     eventparam::expression(PARAM_EXPRESSION, 0, functions),
                     eventparam::expression(PARAM_EXPRESSION, 0, deep),
                     eventparam::expression(PARAM_EXPRESSION, 0, unfinished)})});
    Seeds seeds = {w.body()};
    // Calls of the listed kinds under every assignment of the ending codes: a counted one with its
    // arguments, unhosted ones taking arguments, before a subtraction and taking a negative one,
    // inside parentheses and counted calls.
    constexpr int COUNTED = 32, UNHOSTED = 33;
    for (const ExpressionEndings& endings : extfuzz::ENDINGS) {
        // Nothing below names this object, but it has to be declared before the writers: it lives
        // to the end of the round, so it covers the expressions and body() alike.
        const ScopedExpressionEndings writing(endings);
        ExpressionWriter counted;
        // Reads A(1, 2, 3) + B(-4, (5)).
        counted.object(COUNTED, 80, 1).integer(1).separator().integer(2).separator().integer(3).close().add()
            .object(COUNTED, 81, 1).sub().integer(4).separator().open().integer(5).close().close();
        ExpressionWriter unhosted;
        // Reads 1000 + 2 * (U - 5) + V(1, -6). If -5 is taken as an argument of U, the closing
        // ends that call and the parenthesis is left open.
        unhosted.integer(1000).add().integer(2).mul().open().object(UNHOSTED, 80, 2).sub().integer(5).close()
            .add().object(UNHOSTED, 81, 2).integer(1).separator().sub().integer(6).close();
        ExpressionWriter competing;
        // One counted call is followed by two closings, so one of the inner calls must own the
        // spare: either A(U(-5, V - 3)) or A(U - 5, V(-3)).
        competing.object(COUNTED, 80, 1).object(UNHOSTED, 80, 2).sub().integer(5).separator()
            .object(UNHOSTED, 81, 2).sub().integer(3).close().close();
        EventProgramWriter program;
        program.event({condition(SYSTEM, -1)},
                      {action(SYSTEM, 3, -1,
                              {eventparam::expression(PARAM_EXPRESSION, 0, counted),
                               eventparam::expression(PARAM_EXPRESSION, 0, unhosted),
                               eventparam::expression(PARAM_EXPRESSION, 0, competing)})});
        seeds.push_back(program.body());
    }
    return seeds;
}

CorpusRegistration registration("fuzz_expressions", expressionSeeds);

}  // namespace corpus_expressions
