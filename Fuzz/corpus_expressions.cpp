#include "Corpora.h"
#include "EventRecords.h"
#include "EventWriter.h"

namespace corpus_expressions {

Seeds expressionSeeds() {
    constexpr int SYSTEM = OBJ_SYSTEM;
    ExpressionWriter arithmetic;
    arithmetic.integer(1).add().integer(2).mul().open().real(3.5).sub().sub().integer(4).close().pow().integer(2)
        .mod().integer(0).xorLog().integer(7);
    ExpressionWriter functions;
    functions.function(SYSTEM, 19).function(SYSTEM, 4).function(SYSTEM, 1).integer(1000).close().close()
        .separator().function(SYSTEM, 40).integer(2).separator().real(1.5).close().close().add()
        .function(SYSTEM, 47);
    ExpressionWriter deep;
    for (int i = 0; i < 170; i++) deep.open();
    deep.integer(1);
    ExpressionWriter unfinished;
    unfinished.function(SYSTEM, 53).integer(2).add();

    EventProgramWriter w;
    w.event({condition(SYSTEM, -1)},
            {action(SYSTEM, 3, -1,
                    {eventparam::expression(PARAM_EXPRESSION, 0, arithmetic),
                     eventparam::expression(PARAM_EXPRESSION, 0, functions),
                     eventparam::expression(PARAM_EXPRESSION, 0, deep),
                     eventparam::expression(PARAM_EXPRESSION, 0, unfinished)})});
    return {w.body()};
}

CorpusRegistration registration("fuzz_expressions", expressionSeeds);

}  // namespace corpus_expressions
