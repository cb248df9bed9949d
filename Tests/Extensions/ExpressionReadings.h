// An exhaustive reader of expression tokens: for a short token string it enumerates every reading
// that evaluation could follow and evaluates each one, so that the engine's own reading of calls
// whose argument count it does not know can be checked against it.
//
// It is written from the evaluator's rules alone and shares no code with the engine's reader:
// - an expression is an operand, then any number of (binary operator, operand), ended by a token
//   in operator position that ends it: the end token at the top, an ending token elsewhere;
// - an operand is a unary minus and an operand, an opening parenthesis with an expression and a
//   closing, a constant, or a call: its token, then as many arguments as its routine reads, each an
//   expression, the separator between two of them and the closing after the last;
// - a call of a kind the engine does not host reads no argument: it takes none or any number, each
//   taken as a choice of the reading;
// - the ending tokens that close or separate are the file's two codes when the file tells them, each
//   read by its code; when it does not, any ending token without data (a code from 0x00140000 up or
//   negative, the opening parenthesis aside) may close or separate, each taken as a choice;
// - a token is an operand only where its routine exists and it holds the data its routine reads: an
//   ending token whose bytes are those of a system function without data (a low half of 0xFFFF) is
//   also that function in operand position, as evaluation would take it.
// A reading completes when the top expression ends at the end token, the last token of the string.
// Values are computed as the evaluator does: the precedence rule by codes, CValue's arithmetic, the
// system functions used here, 0 for a call of a kind the engine does not host or of a type without
// an instance, and the listed kind's own values.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CValue.h"

namespace readings {

// Token codes, as the data file writes them.
constexpr int32_t END = 0, PLUS = 0x00020000, MINUS = 0x00040000, XOR = 0x00120000;
constexpr int32_t OPEN = -1;  // system type, number -1
constexpr int32_t INTEGER = 0x0000FFFF, STRING = 0x0003FFFF, REAL = 0x0017FFFF;
constexpr int HEADER = 6;  // code and size

struct Token {
    int32_t code = 0;
    int size = 0;
    std::vector<uint8_t> data;
    int16_t type() const { return static_cast<int16_t>(code & 0xFFFF); }
    int16_t number() const { return static_cast<int16_t>(static_cast<uint32_t>(code) >> 16); }
};

// The tokens up to and with the end token; nothing when the bytes are not a whole token string.
inline std::vector<Token> tokensOf(const uint8_t* bytes, size_t length) {
    std::vector<Token> tokens;
    size_t at = 0;
    while (at + HEADER <= length) {
        Token t;
        std::memcpy(&t.code, bytes + at, 4);
        int16_t size = 0;
        std::memcpy(&size, bytes + at + 4, 2);
        t.size = size;
        if (t.code == END) {
            tokens.push_back(t);
            return tokens;
        }
        if (size < HEADER || at + static_cast<size_t>(size) > length) break;
        t.data.assign(bytes + at + HEADER, bytes + at + static_cast<size_t>(size));
        tokens.push_back(std::move(t));
        at += static_cast<size_t>(size);
    }
    return {};
}

// The kinds of the object types: one kind with argument counts (its own expression numbers from
// 80), whose instance, of one object-info handle, answers `live` (other handles have no instance
// and answer 0), and one kind the engine does not host.
struct Kinds {
    int countedType = 32;
    std::string counts;  // one digit per expression
    int liveOi = -1;
    std::function<CValue(int n, const std::vector<CValue>& arguments)> live;
    int uncountedType = 33;
};

// What the file tells of its ending codes: both codes, or the closing only (separator 0: every
// other ending token separates), or nothing.
struct Told {
    bool told = false;
    int32_t closing = 0, separator = 0;
};

// One complete reading.
struct Reading {
    CValue value;
    // For every token, whether the reading meets it in operator position (1) or in operand
    // position (0); the end token included.
    std::vector<char> operatorAt;
    // The number of arguments each call of the kind without counts takes, in token order.
    std::vector<int> uncounted;
    // The documented order's key: the positions of the tokens that may be an ending or a function
    // right after a call without a count or an ending, in token order, then `operatorAt`.
    std::vector<char> order;
};

struct Result {
    bool modelled = true;      // false: the string holds a token this reader does not know, or too many readings
    bool holdsUncounted = false;  // whether some call of the kind without counts stands in the string
    size_t eitherTokens = 0;      // tokens taken either way (ending or function), see documentedFirst
    std::vector<Reading> complete;  // in the order of `documentedFirst`
};

namespace detail {

struct Node;
using NodeP = std::shared_ptr<const Node>;
struct Node {
    enum Kind { CONSTANT, NEGATE, PAREN, CALL, CHAIN } kind = CONSTANT;
    int token = 0;               // the constant, the minus, the parenthesis or the call
    std::vector<NodeP> parts;    // NEGATE: the operand; PAREN: the chain; CALL: arguments; CHAIN: operands
    std::vector<int> operators;  // CHAIN: the operator tokens between the operands
    std::vector<int> endings;    // PAREN, CALL: the ending tokens met (separators, then the closing)
};
struct Alternative {
    NodeP node;
    int next = 0;  // the token after it (for a chain: the ending token that stopped it)
};
using Alternatives = std::vector<Alternative>;

// Counts of the system functions this reader knows (number, arguments); -1 for constants read
// from their data.
inline int systemArguments(int number, int size) {
    switch (number) {
        case -1: return size == HEADER ? 1 : -2;  // the parenthesis: handled apart
        case 0: return size >= HEADER + 4 ? 0 : -2;
        case 3: return size >= HEADER + 2 ? 0 : -2;
        case 23: return size >= HEADER + 8 ? 0 : -2;
        case 19: case 20: case 40: case 41: case 59: return size == HEADER ? 2 : -2;
        case 21: case 42: case 53: case 54: return size == HEADER ? 3 : -2;
        case 22: case 4: case 5: case 13: case 28: case 29: case 35: case 51: case 52:
            return size == HEADER ? 1 : -2;
        case 47: return size == HEADER ? 0 : -2;
        default: return -2;  // not modelled: no operand here
    }
}

class Parser {
public:
    Parser(const std::vector<Token>& t, const Kinds& k, const Told& e) : tokens(t), kinds(k), told(e) {}
    bool overflow = false;
    static constexpr size_t LIMIT = 1 << 14;  // partial readings at one place

    bool isBinary(int i) const {
        const int32_t c = tokens[static_cast<size_t>(i)].code;
        return c >= PLUS && c <= XOR && (c & 0x1FFFF) == 0;
    }
    // May the token at i close (or separate), met in operator position?
    bool endingCandidate(int i) const {
        const Token& t = tokens[static_cast<size_t>(i)];
        return t.code != END && t.code != OPEN && static_cast<uint32_t>(t.code) >= 0x00140000u && t.size == HEADER;
    }
    bool closes(int i) const {
        if (!endingCandidate(i)) return false;
        return !told.told || tokens[static_cast<size_t>(i)].code == told.closing;
    }
    bool separates(int i) const {
        if (!endingCandidate(i)) return false;
        if (!told.told) return true;
        const int32_t c = tokens[static_cast<size_t>(i)].code;
        return told.separator != 0 ? c == told.separator : c != told.closing;
    }
    bool last(int i) const { return static_cast<size_t>(i) + 1 >= tokens.size(); }

    void add(Alternatives& to, Alternative a) {
        if (to.size() >= LIMIT) {
            overflow = true;
            return;
        }
        to.push_back(std::move(a));
    }

    // Arguments from i: exactly `count` (or, for -1, one or more as the endings allow). Answers each
    // list of arguments with its closing token as `next`.
    void arguments(int i, int count, std::vector<NodeP> so, std::vector<int> endings, Alternatives& out,
                   const Node& call) {
        if (overflow) return;
        for (const Alternative& a : chain(i)) {
            std::vector<NodeP> args = so;
            args.push_back(a.node);
            std::vector<int> ends = endings;
            ends.push_back(a.next);
            const bool more = count < 0 || static_cast<int>(args.size()) < count;
            const bool enough = count < 0 || static_cast<int>(args.size()) == count;
            if (enough && closes(a.next)) {
                auto n = std::make_shared<Node>(call);
                n->parts = args;
                n->endings = ends;
                add(out, {n, a.next});
            }
            if (more && separates(a.next)) arguments(a.next + 1, count, args, ends, out, call);
        }
    }

    Alternatives operand(int i) {
        Alternatives out;
        if (overflow || last(i)) return out;
        const Token& t = tokens[static_cast<size_t>(i)];
        if (t.code == MINUS) {
            for (const Alternative& a : operand(i + 1)) {
                auto n = std::make_shared<Node>();
                n->kind = Node::NEGATE;
                n->token = i;
                n->parts = {a.node};
                add(out, {n, a.next});
            }
            return out;
        }
        if (t.code == OPEN) {
            if (t.size != HEADER) return out;
            for (const Alternative& a : chain(i + 1)) {
                if (!closes(a.next)) continue;
                auto n = std::make_shared<Node>();
                n->kind = Node::PAREN;
                n->token = i;
                n->parts = {a.node};
                n->endings = {a.next};
                add(out, {n, a.next + 1});
            }
            return out;
        }
        Node call;
        call.kind = Node::CALL;
        call.token = i;
        int count = -2;
        bool either = false;  // none, or one or more
        if (t.type() == -1) {
            count = systemArguments(t.number(), t.size);
        } else if (t.type() >= 32 && t.size >= HEADER + 4) {
            if (t.type() == kinds.countedType) {
                const int n = t.number() - 80;
                if (n >= 0 && static_cast<size_t>(n) < kinds.counts.size()) count = kinds.counts[static_cast<size_t>(n)] - '0';
            } else if (t.type() == kinds.uncountedType) {
                either = true;
            }
        }
        if (either) {
            auto none = std::make_shared<Node>(call);
            add(out, {none, i + 1});
            Alternatives taking;
            arguments(i + 1, -1, {}, {}, taking, call);
            for (Alternative& a : taking) add(out, {a.node, a.next + 1});
            return out;
        }
        if (count == -2) {
            if (t.code != END && !endingCandidate(i) && !(t.code >= PLUS && t.code <= XOR)) unknown = true;
            return out;
        }
        if (count == 0) {
            auto n = std::make_shared<Node>(call);
            if (t.type() == -1 && (t.number() == 0 || t.number() == 3 || t.number() == 23)) n->kind = Node::CONSTANT;
            add(out, {n, i + 1});
            return out;
        }
        Alternatives taking;
        arguments(i + 1, count, {}, {}, taking, call);
        for (Alternative& a : taking) add(out, {a.node, a.next + 1});
        return out;
    }

    void rest(int j, std::vector<NodeP> operands, std::vector<int> operators, Alternatives& out) {
        if (overflow) return;
        const Token& t = tokens[static_cast<size_t>(j)];
        if (isBinary(j)) {
            for (const Alternative& b : operand(j + 1)) {
                std::vector<NodeP> o = operands;
                o.push_back(b.node);
                std::vector<int> p = operators;
                p.push_back(j);
                rest(b.next, std::move(o), std::move(p), out);
            }
            return;
        }
        if (t.code == END || endingCandidate(j)) {
            auto n = std::make_shared<Node>();
            n->kind = Node::CHAIN;
            n->parts = std::move(operands);
            n->operators = std::move(operators);
            add(out, {n, j});
        }
    }

    Alternatives chain(int i) {
        Alternatives out;
        for (const Alternative& a : operand(i)) rest(a.next, {a.node}, {}, out);
        return out;
    }

    const std::vector<Token>& tokens;
    const Kinds& kinds;
    const Told& told;
    bool unknown = false;
};

inline int32_t s32(const std::vector<uint8_t>& d) {
    int32_t v = 0;
    if (d.size() >= 4) std::memcpy(&v, d.data(), 4);
    return v;
}

class Evaluator {
public:
    Evaluator(const std::vector<Token>& t, const Kinds& k) : tokens(t), kinds(k) {}

    CValue value(const Node& n) {
        const Token& t = tokens[static_cast<size_t>(n.token)];
        switch (n.kind) {
            case Node::CONSTANT:
                if (t.code == INTEGER) return CValue(s32(t.data));
                if (t.code == REAL) {
                    double d = 0;
                    std::memcpy(&d, t.data.data(), 8);
                    return CValue(d);
                }
                unknown = true;  // string constants are not modelled
                return CValue(std::u16string());
            case Node::NEGATE: {
                CValue v = value(*n.parts[0]);
                v.negate();
                return v;
            }
            case Node::PAREN: return value(*n.parts[0]);
            case Node::CHAIN: return chain(n);
            case Node::CALL: return call(n, t);
        }
        return CValue(0);
    }

private:
    CValue call(const Node& n, const Token& t) {
        std::vector<CValue> args;
        auto argument = [&](size_t k) { return k < n.parts.size() ? value(*n.parts[k]) : CValue(0); };
        if (t.type() == -1) {
            switch (t.number()) {
                case 40: case 41: {
                    const double a = argument(0).getDouble(), b = argument(1).getDouble();
                    return CValue(t.number() == 41 ? (a > b ? a : b) : (a < b ? a : b));
                }
                case 22: return CValue(static_cast<int32_t>(argument(0).getString().size()));
                case 20: {
                    const std::u16string text = argument(0).getString();
                    const int32_t count = argument(1).getInt();
                    const int64_t c = std::min<int64_t>(count, static_cast<int64_t>(text.size()));
                    return CValue(c <= 0 ? std::u16string() : text.substr(text.size() - static_cast<size_t>(c)));
                }
                case 47: return CValue(std::u16string(u"\r\n"));
                default: unknown = true; return CValue(0);
            }
        }
        if (t.type() == kinds.countedType && t.data.size() >= 2) {
            int16_t oi = 0;
            std::memcpy(&oi, t.data.data(), 2);
            if (oi != kinds.liveOi || !kinds.live) return CValue(0);
            for (const NodeP& p : n.parts) args.push_back(value(*p));
            return kinds.live(t.number() - 80, args);
        }
        return CValue(0);  // a kind the engine does not host
    }

    // The evaluator's rule: an operator is pushed only over a lower code; otherwise the pending one
    // is applied first.
    CValue chain(const Node& n) {
        std::vector<CValue> values = {value(*n.parts[0])};
        std::vector<int32_t> pending = {0};
        auto apply = [&] {
            CValue right = values.back();
            values.pop_back();
            CValue& left = values.back();
            switch (pending.back() >> 17) {
                case 1: left.add(right); break;
                case 2: left.sub(right); break;
                case 3: left.mul(right); break;
                case 4: left.div(right); break;
                case 5: left.mod(right); break;
                case 6: left.pow(right); break;
                case 7: left.andLog(right); break;
                case 8: left.orLog(right); break;
                case 9: left.xorLog(right); break;
                default: break;
            }
            pending.pop_back();
        };
        for (size_t k = 0; k < n.operators.size(); k++) {
            const int32_t code = tokens[static_cast<size_t>(n.operators[k])].code;
            while (!(code > pending.back())) apply();
            pending.push_back(code);
            values.push_back(value(*n.parts[k + 1]));
        }
        while (pending.size() > 1) apply();
        return values.back();
    }

public:
    const std::vector<Token>& tokens;
    const Kinds& kinds;
    bool unknown = false;
};

// Marks, for each token, whether the reading meets it in operator position.
inline void positions(const Node& n, const std::vector<Token>& tokens, std::vector<char>& at, std::vector<std::pair<int, int>>& calls,
                      const Kinds& kinds) {
    switch (n.kind) {
        case Node::CONSTANT: break;
        case Node::NEGATE: positions(*n.parts[0], tokens, at, calls, kinds); break;
        case Node::PAREN:
            positions(*n.parts[0], tokens, at, calls, kinds);
            break;
        case Node::CALL:
            if (tokens[static_cast<size_t>(n.token)].type() == kinds.uncountedType)
                calls.push_back({n.token, static_cast<int>(n.parts.size())});
            for (const NodeP& p : n.parts) positions(*p, tokens, at, calls, kinds);
            break;
        case Node::CHAIN:
            for (const NodeP& p : n.parts) positions(*p, tokens, at, calls, kinds);
            for (int o : n.operators) at[static_cast<size_t>(o)] = 1;
            break;
    }
    for (int e : n.endings) at[static_cast<size_t>(e)] = 1;
}

}  // namespace detail

// The documented order: first by the tokens that may be an ending or a function (the bytes of a
// system function without data, of an ending code) standing right after a call without a count or
// an ending token: at the first of them that two readings take differently, the one that takes it
// as an ending comes first. Then at the first token that the readings meet in different positions,
// the reading that meets it in operator position comes first (a minus after a call without a count,
// or after an ending, is a subtraction).
inline bool documentedFirst(const Reading& a, const Reading& b) { return a.order > b.order; }

// Every complete reading of the tokens.
inline Result read(const std::vector<Token>& tokens, const Kinds& kinds, const Told& told) {
    Result r;
    if (tokens.empty()) {
        r.modelled = false;
        return r;
    }
    for (const Token& t : tokens)
        if (t.type() == kinds.uncountedType && t.size >= HEADER + 4) r.holdsUncounted = true;
    detail::Parser parser(tokens, kinds, told);
    const detail::Alternatives top = parser.chain(0);
    if (parser.overflow) {
        r.modelled = false;
        return r;
    }
    for (const detail::Alternative& a : top) {
        if (static_cast<size_t>(a.next) + 1 != tokens.size()) continue;
        Reading reading;
        detail::Evaluator evaluator(tokens, kinds);
        reading.value = evaluator.value(*a.node);
        if (evaluator.unknown) r.modelled = false;
        reading.operatorAt.assign(tokens.size(), 0);
        reading.operatorAt.back() = 1;
        std::vector<std::pair<int, int>> calls;
        detail::positions(*a.node, tokens, reading.operatorAt, calls, kinds);
        std::sort(calls.begin(), calls.end());
        for (const auto& c : calls) reading.uncounted.push_back(c.second);
        r.complete.push_back(std::move(reading));
    }
    // The tokens taken either way: data-less system-function bytes of an ending code.
    std::vector<size_t> either;
    for (size_t i = 1; i + 1 < tokens.size(); i++) {
        const Token& t = tokens[i];
        const Token& before = tokens[i - 1];
        if (!(t.code > 0 && static_cast<uint32_t>(t.code) >= 0x00140000u && t.type() < 0 && t.size == HEADER)) continue;
        if (told.told && t.code != told.closing && told.separator != 0 && t.code != told.separator) continue;
        const bool afterCall = before.type() == kinds.uncountedType && before.size >= HEADER + 4;
        const int b = static_cast<int>(i - 1);
        const bool afterEnding = parser.closes(b) || parser.separates(b);
        if (afterCall || afterEnding) either.push_back(i);
    }
    r.eitherTokens = either.size();
    for (Reading& reading : r.complete) {
        for (size_t i : either) reading.order.push_back(reading.operatorAt[i]);
        reading.order.insert(reading.order.end(), reading.operatorAt.begin(), reading.operatorAt.end());
    }
    std::stable_sort(r.complete.begin(), r.complete.end(), documentedFirst);
    if (parser.unknown) r.modelled = false;
    return r;
}

}  // namespace readings
