// Checks the engine's evaluation of one expression against the exhaustive reader
// (ExpressionReadings.h): the expression is the last parameter of a program of its own, in an
// application whose extension list holds a kind with counts (object type 32, without instances)
// and a kind the engine does not host (33). With `tell`, parameters before it show the file's
// closing and separator in a parenthesis and a two-argument call.
//
// When exactly one reading completes, the engine's value is that reading's and nothing says the
// expression can be read two ways; when several do, it is the documented one's, which is said; when
// none does, no call without a count takes arguments (the value of the same tokens with the number 0
// written for each such call) and the expression is said to be damaged.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CEventProgram.h"
#include "CExtLoad.h"
#include "CExtLoader.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "EventRecords.h"
#include "EventWriter.h"
#include "Tests/Extensions/ExpressionReadings.h"
#include "Tests/Support/LogCapture.h"

namespace readings {

constexpr int COUNTED = 32, UNCOUNTED = 33;
// Expressions 80 to 87 of the counted kind take 1, 2, 3, 0, 2, 2, 1 and 1 arguments.
constexpr const char* COUNTS = "12302211";

// The log lines the checks look for.
constexpr const char* TWO_WAYS = "can be read two ways";
constexpr const char* DAMAGED = "is damaged";
constexpr const char* TOO_DEEP = "too deep";

inline Kinds engineKinds() {
    Kinds k;
    k.countedType = COUNTED;
    k.counts = COUNTS;
    k.uncountedType = UNCOUNTED;
    return k;
}

inline CRunApp& checkApplication() {
    static CRunApp app;
    static const bool listed = [] {
        auto list = std::make_unique<CExtLoader>(&app);
        auto counted = std::make_unique<CExtLoad>();
        counted->handle = 0;
        counted->name = u"IIF";
        list->expressionArguments = {COUNTS, {}};
        list->extensions.push_back(std::move(counted));
        list->extensions.push_back(nullptr);
        list->numOfConditions = {0, 0};
        list->extMaxHandles = 2;
        app.extLoader = std::move(list);
        return true;
    }();
    (void)listed;
    return app;
}

struct EngineAnswer {
    bool loaded = false;
    int32_t value = 0;
    bool twoWays = false, damaged = false, tooDeep = false;
    Told told;  // what the engine learned of the file's codes
};

inline EngineAnswer evaluateAlone(const ExpressionWriter& e, bool tell) {
    EngineAnswer answer;
    std::vector<EventParam> params;
    if (tell) {
        ExpressionWriter parenthesis, pair;
        parenthesis.endings = pair.endings = e.endings;
        parenthesis.open().integer(1).add().integer(2).close();
        pair.function(OBJ_SYSTEM, 41).integer(1).separator().integer(2).close();
        params.push_back(eventparam::expression(PARAM_EXPRESSION, 0, parenthesis));
        params.push_back(eventparam::expression(PARAM_EXPRESSION, 0, pair));
    }
    params.push_back(eventparam::expression(PARAM_EXPRESSION, 0, e));
    EventProgramWriter w;
    w.event({condition(OBJ_SYSTEM, -1)}, {action(OBJ_SYSTEM, 3, -1, params)});
    const std::vector<uint8_t> body = w.body();
    CRunApp& app = checkApplication();
    app.extLoader->endings = CExtLoader::Endings::UNKNOWN;  // each program is a file of its own
    app.extLoader->closingCode = app.extLoader->separatorCode = 0;
    auto file = CFile::initWithBytes(body.data(), static_cast<int32_t>(body.size()));
    CEventProgram prog(nullptr);
    if (!prog.load(*file, static_cast<int32_t>(body.size()))) return answer;
    CRun run(nullptr);
    run.rhApp = &app;
    run.rhEvtProg = &prog;
    LogCapture log;
    std::vector<tagEVP> expressions;
    prog.forEachParam([&](tagEVT, tagEVP evp) {
        if (isExpressionParam(evp.evpCode())) expressions.push_back(evp);
    });
    if (expressions.empty()) return answer;
    for (const tagEVP& evp : expressions) answer.value = run.get_EventExpressionAnyNoCopy(evp)->getInt();
    answer.loaded = true;
    answer.twoWays = log.contains(TWO_WAYS);
    answer.damaged = log.contains(DAMAGED);
    answer.tooDeep = log.contains(TOO_DEEP);
    if (app.extLoader->endings == CExtLoader::Endings::LEARNED)
        answer.told = {true, app.extLoader->closingCode, app.extLoader->separatorCode};
    return answer;
}

// The same tokens with a call of no arguments that answers 0 and has the same size written in place
// of every call of the kind without counts: a system expression "not available" (number 25), whose
// code, like the call's, ends an expression in operator position.
inline ExpressionWriter withZeros(const std::vector<Token>& tokens, const ExpressionEndings& endings) {
    ExpressionWriter z;
    z.endings = endings;
    for (const Token& t : tokens) {
        if (t.code == END) break;
        if (t.type() == UNCOUNTED && t.size >= HEADER + 4)
            z.token(static_cast<int32_t>(0x0019FFFF), std::vector<uint8_t>(t.data.size(), 0));
        else
            z.token(t.code, t.data);
    }
    return z;
}

// The tokens as text: numbers, operators, "(", C and S for the writer's closing and separator, U a
// call without a count, K the counted kind's expression n, F the system function n.
inline std::string describe(const std::vector<Token>& tokens, const ExpressionEndings& endings) {
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty()) out += ' ';
        if (t.code == END) out += ".";
        else if (t.code == endings.closing && t.size == HEADER) out += "C";
        else if (t.code == endings.separator && t.size == HEADER) out += "S";
        else if (t.code == INTEGER) out += std::to_string(detail::s32(t.data));
        else if (t.code == OPEN) out += "(";
        else if (t.code == PLUS) out += "+";
        else if (t.code == MINUS) out += "-";
        else if (t.code == 0x00060000) out += "*";
        else if (t.type() == UNCOUNTED) out += "U";
        else if (t.type() == COUNTED) out += "K" + std::to_string(t.number() - 80);
        else if (t.type() == -1) out += "F" + std::to_string(t.number());
        else out += "?";
    }
    return out;
}

// Empty when the engine's evaluation agrees with the exhaustive reader (or the reader does not model
// the tokens); otherwise what differs. `told` answers whether the engine learned the codes.
inline std::string check(const ExpressionWriter& e, bool tell, bool* toldOut = nullptr, size_t* readingsOut = nullptr) {
    const std::vector<uint8_t> bytes = e.bytes();
    const std::vector<Token> tokens = tokensOf(bytes.data(), bytes.size());
    const EngineAnswer a = evaluateAlone(e, tell);
    if (!a.loaded) return "";
    if (toldOut) *toldOut = a.told.told;
    const Result r = read(tokens, engineKinds(), a.told);
    // The engine takes at most ten tokens both ways as an ending or a function (those it can decide by
    // what the structure counts aside); past them it takes the others as functions, which this reader
    // does not model.
    constexpr size_t MOST_TAKEN_BOTH_WAYS = 10;
    if (!r.modelled || !r.holdsUncounted || r.eitherTokens > MOST_TAKEN_BOTH_WAYS) return "";
    if (readingsOut) *readingsOut = r.complete.size();
    std::ostringstream out;
    auto flags = [&] {
        out << " [" << describe(tokens, e.endings) << "] (engine " << a.value << (a.twoWays ? ", two ways" : "") << (a.damaged ? ", damaged" : "")
            << (a.tooDeep ? ", too deep" : "") << (a.told.told ? ", told" : ", untold") << ")";
    };
    if (r.complete.size() == 1) {
        const int32_t v = r.complete[0].value.getInt();
        if (a.value != v || a.twoWays || a.damaged || a.tooDeep) {
            out << "one reading, worth " << v;
            flags();
        }
    } else if (r.complete.size() > 1) {
        const int32_t v = r.complete[0].value.getInt();
        if (a.value != v || !a.twoWays || a.damaged || a.tooDeep) {
            out << r.complete.size() << " readings, the documented one worth " << v;
            flags();
        }
    } else {
        const EngineAnswer zero = evaluateAlone(withZeros(tokens, e.endings), tell);
        if (a.value != zero.value || !a.damaged || a.twoWays || a.tooDeep != zero.tooDeep) {
            out << "no reading: with no call taking arguments worth " << zero.value;
            flags();
        }
    }
    return out.str();
}

}  // namespace readings
