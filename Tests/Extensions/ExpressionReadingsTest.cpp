// The engine's reading of calls whose argument count it does not know, checked against the
// exhaustive reader (ExpressionReadings.h) under every assignment of the ending codes, in files that
// tell their codes and in files that do not: rows of known value, and random token strings.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Tests/Extensions/ExpressionReadingCheck.h"

namespace expression_readings_test {
namespace {

using readings::COUNTED;
using readings::UNCOUNTED;

struct Assignment {
    const char* name;
    ExpressionEndings endings;
};
// The pairs the engine's tests write, and the pair whose codes are those of two system functions
// without data: "right part of a text" closes, "length of a text" separates.
const Assignment ASSIGNMENTS[] = {
    {"usual", ExpressionEndings::usual()},
    {"swapped", ExpressionEndings::swapped()},
    {"negative", ExpressionEndings::negative()},
    {"negative-b", {-0x00040000, -0x00020000}},
    {"low positive", {0x00140005, 0x00160007}},
    {"negative with a low half", {-0x00020001, -0x00010001}},
    {"mixed", {0x00140000, -0x00040000}},
    {"system functions", {0x0014FFFF, 0x0016FFFF}},
};
constexpr int MAX = 41, LEN = 22;

using Write = std::function<void(ExpressionWriter&)>;

// The exhaustive reader's readings of an expression written under the writer's endings.
readings::Result readingsOf(const ExpressionWriter& e, bool told) {
    const std::vector<uint8_t> bytes = e.bytes();
    readings::Told t;
    if (told) t = {true, e.endings.closing, e.endings.separator};
    return readings::read(readings::tokensOf(bytes.data(), bytes.size()), readings::engineKinds(), t);
}

ExpressionWriter written(const Write& w) {
    ExpressionWriter e;
    w(e);
    return e;
}

TEST(ExpressionReadings, TheExhaustiveReaderFindsEveryReading) {
    // Its own cases, counted by hand: U is a call of the kind without counts.
    struct Case {
        const char* what;
        Write write;
        size_t untold, told;  // complete readings
        int32_t documented;
    };
    auto u = [](ExpressionWriter& e) { e.object(UNCOUNTED, 80, 2); };
    const Case cases[] = {
        {"U - 5", [&](ExpressionWriter& e) { u(e); e.sub().integer(5); }, 1, 1, -5},
        {"U(-5)", [&](ExpressionWriter& e) { u(e); e.sub().integer(5).close(); }, 1, 1, 0},
        {"U(5) - 6 or U(5, -6): only the first ends at the end",
         [&](ExpressionWriter& e) { u(e); e.integer(5).close().sub().integer(6); }, 1, 1, -6},
        {"(U - 5 + 100 * U(-3)) + 1, either call",
         [&](ExpressionWriter& e) {
             e.open();
             u(e);
             e.sub().integer(5).add().integer(100).mul();
             u(e);
             e.sub().integer(3).close().close().add().integer(1);
         },
         2, 2, -4},
        {"(U(5, -6)) or (U(5) - 6) with a closing left: an untold ending decides",
         [&](ExpressionWriter& e) {
             e.open();
             u(e);
             e.integer(5).separator().sub().integer(6).close().close().add().integer(1);
         },
         1, 1, 1},
        {"max(U - 5, 3 with its closing missing",
         [&](ExpressionWriter& e) {
             e.function(OBJ_SYSTEM, MAX);
             u(e);
             e.sub().integer(5).separator().integer(3);
         },
         0, 0, 0},
        {"2 * 3 + 4 ^ 2 - 1 - 1, no call", [](ExpressionWriter& e) {
             e.integer(2).mul().integer(3).add().integer(4).pow().integer(2).sub().integer(1).sub().integer(1);
         }, 1, 1, 20},
    };
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            for (bool told : {false, true}) {
                const readings::Result r = readingsOf(written(c.write), told);
                ASSERT_TRUE(r.modelled);
                ASSERT_EQ(r.complete.size(), told ? c.told : c.untold) << (told ? "told" : "untold");
                if (!r.complete.empty()) {
                    EXPECT_EQ(r.complete[0].value.getInt(), c.documented);
                }
            }
        }
    }
}

TEST(ExpressionReadings, TheLowHalfPairIsReadBothWays) {
    // Under the system-function pair the separator is "length of a text" and the closing "right part
    // of a text": in operand position either may be the function.
    ScopedExpressionEndings writing(ASSIGNMENTS[7].endings);
    auto u = [](ExpressionWriter& e) { e.object(UNCOUNTED, 80, 2); };
    // 1000 + max(U, 5) + 100: the separator after U, read as a function, leaves no reading.
    const readings::Result a = readingsOf(written([&](ExpressionWriter& e) {
        e.integer(1000).add().function(OBJ_SYSTEM, MAX);
        u(e);
        e.separator().integer(5).close().add().integer(100);
    }), false);
    ASSERT_EQ(a.complete.size(), 1u);
    EXPECT_EQ(a.complete[0].value.getInt(), 1105);
    // 1000 + U(Len(3)) + 100: the same bytes read as the function are the only reading.
    const readings::Result b = readingsOf(written([&](ExpressionWriter& e) {
        e.integer(1000).add();
        u(e);
        e.function(OBJ_SYSTEM, LEN).integer(3).close().close().add().integer(100);
    }), true);
    ASSERT_EQ(b.complete.size(), 1u);
    EXPECT_EQ(b.complete[0].value.getInt(), 1100);
    EXPECT_EQ(b.complete[0].uncounted, std::vector<int>{1});
}

// Rows of known value. U a call of the kind without counts, M the maximum of two values.
struct Row {
    const char* what;
    Write write;
    int32_t value;
    bool damaged = false;  // no reading completes
};
void u(ExpressionWriter& e) { e.object(UNCOUNTED, 80, 2); }

TEST(ExpressionReadings, ManyCallsBeforeTheLowHalfSeparatorReadAsWritten) {
    // Under the system-function pair the separator after a call without a count could be "length of
    // a text" beginning the call's argument: 1000 + [U(Len(3)) +] max(U, 1) + ... + max(U, 1) + 100,
    // with more such separators than the engine takes both ways one by one.
    ScopedExpressionEndings writing(ASSIGNMENTS[7].endings);
    for (bool lengthFirst : {false, true}) {
        for (int calls : {8, 9, 11, 16, 40}) {
            SCOPED_TRACE(std::to_string(calls) + (lengthFirst ? " after U(Len(3))" : ""));
            ExpressionWriter e;
            e.integer(1000);
            if (lengthFirst) {
                e.add();
                u(e);
                e.function(OBJ_SYSTEM, LEN).integer(3).close().close();
            }
            for (int i = 0; i < calls; i++) {
                e.add().function(OBJ_SYSTEM, MAX);
                u(e);
                e.separator().integer(1).close();
            }
            e.add().integer(100);
            for (bool tell : {false, true}) {
                SCOPED_TRACE(tell ? "told" : "untold");
                const readings::EngineAnswer answer = readings::evaluateAlone(e, tell);
                EXPECT_EQ(answer.value, 1100 + calls);
                EXPECT_FALSE(answer.damaged);
                EXPECT_FALSE(answer.twoWays);
                EXPECT_FALSE(answer.tooDeep);
            }
        }
    }
}

TEST(ExpressionReadings, ClosingsInARowUnderTheLowHalfPairReadAsWritten) {
    // 1000 + U(5) + max(0, max(1, ... max(n - 1, n)...)): under the system-function pair each closing
    // after a closing has the bytes of "right part of a text", which the token after it (a closing or
    // the end) could not follow as the function. However deep the nesting, the closings close.
    ScopedExpressionEndings writing(ASSIGNMENTS[7].endings);
    for (int depth : {4, 11, 12, 20, 40}) {
        SCOPED_TRACE(depth);
        ExpressionWriter e;
        e.integer(1000).add();
        u(e);
        e.integer(5).close().add();
        for (int i = 0; i < depth; i++) e.function(OBJ_SYSTEM, MAX).integer(i).separator();
        e.integer(depth);
        for (int i = 0; i < depth; i++) e.close();
        for (bool tell : {false, true}) {
            SCOPED_TRACE(tell ? "told" : "untold");
            const readings::EngineAnswer answer = readings::evaluateAlone(e, tell);
            EXPECT_EQ(answer.value, 1000 + depth);
            EXPECT_FALSE(answer.damaged);
            EXPECT_FALSE(answer.twoWays);
            if (depth <= 11) {  // the exhaustive reader models up to ten tokens taken either way
                EXPECT_EQ(readings::check(e, tell), "");
            }
        }
    }
}
const Row ROWS[] = {
    {"1000 + (U(-6, U - U - U)) + 100", [](ExpressionWriter& e) {
         e.integer(1000).add().open();
         u(e); e.sub().integer(6).separator();
         u(e); e.sub(); u(e); e.sub(); u(e);
         e.close().close().add().integer(100);
     }, 1100},
    {"1000 + max(1, U(-6, U - U - U)) + 100", [](ExpressionWriter& e) {
         e.integer(1000).add().function(OBJ_SYSTEM, MAX).integer(1).separator();
         u(e); e.sub().integer(6).separator();
         u(e); e.sub(); u(e); e.sub(); u(e);
         e.close().close().add().integer(100);
     }, 1101},
    {"U((U(-6, U) - 1) - 1) - 5", [](ExpressionWriter& e) {
         u(e); e.open();
         u(e); e.sub().integer(6).separator(); u(e); e.close();
         e.sub().integer(1).close().sub().integer(1).close().sub().integer(5);
     }, -5},
    {"(U(-5, U - 7) - 11) + 100", [](ExpressionWriter& e) {
         e.open();
         u(e); e.sub().integer(5).separator(); u(e); e.sub().integer(7).close();
         e.sub().integer(11).close().add().integer(100);
     }, 89},
    {"1000 + max(U, 5) + 100", [](ExpressionWriter& e) {
         e.integer(1000).add().function(OBJ_SYSTEM, MAX);
         u(e);
         e.separator().integer(5).close().add().integer(100);
     }, 1105},
    {"1000 + U(Len(3)) + 100", [](ExpressionWriter& e) {
         e.integer(1000).add();
         u(e);
         e.function(OBJ_SYSTEM, LEN).integer(3).close().close().add().integer(100);
     }, 1100},
    {"1000 + U(-5)) + 100, a closing too many", [](ExpressionWriter& e) {
         e.integer(1000).add();
         u(e);
         e.sub().integer(5).close().close().add().integer(100);
     }, 995, true},
    {"max(U - 5, 3, its closing missing", [](ExpressionWriter& e) {
         e.function(OBJ_SYSTEM, MAX);
         u(e);
         e.sub().integer(5).separator().integer(3);
     }, 3, true},
};

TEST(ExpressionReadings, RowsOfOneReadingReadAsWritten) {
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        ScopedExpressionEndings writing(a.endings);
        for (const Row& row : ROWS) {
            SCOPED_TRACE(row.what);
            for (bool tell : {false, true}) {
                SCOPED_TRACE(tell ? "told" : "untold");
                const ExpressionWriter e = written(row.write);
                bool told = false;
                size_t found = 99;
                EXPECT_EQ(readings::check(e, tell, &told, &found), "");
                EXPECT_EQ(told, tell);
                EXPECT_EQ(found, row.damaged ? 0u : 1u);
                const readings::EngineAnswer answer = readings::evaluateAlone(e, tell);
                EXPECT_EQ(answer.value, row.value);
            }
        }
    }
}

// Random token strings: expressions written with calls of the kind without counts (often before a
// minus), counted calls of a type without instances, the maximum, the length of a text,
// parentheses, unary minus and the binary operators; some then lose or gain an ending token, or
// have two neighbours exchanged.
class RandomWriter {
public:
    explicit RandomWriter(uint32_t seed) : random(seed) {}
    int pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

    void operand(ExpressionWriter& e, int depth) {
        const int kind = depth <= 0 ? pick(3) : pick(11);
        switch (kind) {
            case 0: e.integer(pick(10)); break;
            case 1: e.sub(); operand(e, depth - 1); break;
            case 2: case 3: case 4: case 5: {  // a call without a count
                e.object(UNCOUNTED, 80 + pick(4), 2);
                const int args = depth <= 0 ? 0 : pick(3);
                for (int i = 0; i < args; i++) {
                    if (i > 0) e.separator();
                    expression(e, depth - 1);
                }
                if (args > 0) e.close();
                break;
            }
            case 6: e.object(COUNTED, 80, 1); expression(e, depth - 1); e.close(); break;
            case 7: e.object(COUNTED, 81, 1); expression(e, depth - 1); e.separator(); expression(e, depth - 1); e.close(); break;
            case 8: e.function(OBJ_SYSTEM, MAX); expression(e, depth - 1); e.separator(); expression(e, depth - 1); e.close(); break;
            case 9: e.function(OBJ_SYSTEM, LEN); expression(e, depth - 1); e.close(); break;
            default: e.open(); expression(e, depth - 1); e.close(); break;
        }
    }
    void expression(ExpressionWriter& e, int depth) {
        operand(e, depth);
        for (int n = pick(3); n > 0; n--) {
            switch (pick(4)) {
                case 0: e.add(); break;
                case 1: e.mul(); break;
                default: e.sub(); break;  // a minus most often: where readings part
            }
            operand(e, depth - 1);
        }
    }
    // At most `limit` tokens, perhaps damaged.
    ExpressionWriter next(const ExpressionEndings& endings, size_t limit) {
        for (;;) {
            ExpressionWriter e;
            e.endings = endings;
            expression(e, 1 + pick(3));
            const std::vector<uint8_t> bytes = e.bytes();
            std::vector<readings::Token> tokens = readings::tokensOf(bytes.data(), bytes.size());
            if (tokens.size() > limit || tokens.size() < 4) continue;
            tokens.pop_back();
            switch (pick(6)) {
                case 0: tokens.erase(tokens.begin() + pick(static_cast<int>(tokens.size()))); break;
                case 1: {
                    readings::Token t;
                    t.code = pick(2) ? endings.closing : endings.separator;
                    t.size = readings::HEADER;
                    tokens.insert(tokens.begin() + pick(static_cast<int>(tokens.size()) + 1), t);
                    break;
                }
                case 2: {
                    const size_t i = static_cast<size_t>(pick(static_cast<int>(tokens.size()) - 1));
                    std::swap(tokens[i], tokens[i + 1]);
                    break;
                }
                default: break;
            }
            ExpressionWriter out;
            out.endings = endings;
            for (const readings::Token& t : tokens) out.token(t.code, t.data);
            return out;
        }
    }

private:
    std::mt19937 random;
};

TEST(ExpressionReadings, RandomTokenStringsReadAsTheExhaustiveReaderSays) {
    for (const Assignment& a : ASSIGNMENTS) {
        SCOPED_TRACE(a.name);
        RandomWriter writer(83);
        size_t none = 0, one = 0, several = 0, untold = 0;
        for (int n = 0; n < 250; n++) {
            const ExpressionWriter e = writer.next(a.endings, 30);
            for (bool tell : {false, true}) {
                bool told = false;
                size_t found = SIZE_MAX;
                const std::string differs = readings::check(e, tell, &told, &found);
                EXPECT_EQ(differs, "") << "expression " << n << (tell ? ", told" : ", untold");
                if (differs.empty() && found != SIZE_MAX) {
                    if (!told) untold++;
                    (found == 0 ? none : found == 1 ? one : several)++;
                }
            }
        }
        // The strings reach every outcome, most of them untold when not told.
        EXPECT_GT(one, 100u);
        EXPECT_GT(several, 5u);
        EXPECT_GT(none, 20u);
        EXPECT_GT(untold, 100u);
    }
}

}  // namespace
}  // namespace expression_readings_test
