/*
 * Builds an event program as bytes, from expression tokens up to the chunk that holds it.
 * ExpressionWriter collects tokens, the eventparam functions turn them and plain values into
 * parameters, and condition and action put parameters into records. EventProgramWriter keeps the
 * records in groups and lays them out when records or body is called. Parameters, records and
 * groups each begin with their own size, so contents are written to a separate buffer first. The
 * sizeDelta fields change only the stored size, not the data that follows.
 */
#include "EventWriter.h"

#include <algorithm>
#include <cstring>

#include "EventRecords.h"

namespace {

// Parameter codes of the stored zone, click, key, frame and colour parameters.
constexpr int PARAM_ZONE = 3, PARAM_KEY = 8, PARAM_COLOUR = 24, PARAM_FRAME = 26, PARAM_CLICK = 32;

// Each value takes two bytes and keeps its low 16 bits, so the -1 used as a filler below is
// written FF FF.
std::vector<uint8_t> shorts(std::initializer_list<int> values) {
    DataWriter w;
    for (int v : values) w.i16(v);
    return w.bytes;
}

// Takes 22 bytes: six shorts, the 32-bit direction mask and three shorts. The create and shoot
// parameters start with this same block and add their own fields after it.
void writePosition(DataWriter& w, const EventPosition& pos) {
    w.i16(pos.parentOi).u16(pos.flags).i16(pos.x).i16(pos.y).i16(pos.slope).i16(pos.angle);
    w.i32(pos.dirMask).i16(pos.parentType).i16(-1).i16(pos.layer);
}

}  // namespace

// The stored size counts the token's header as well as its data. sizeDelta is added to that number
// alone, so a non-zero one makes the size disagree with the bytes that follow.
ExpressionWriter& ExpressionWriter::token(int32_t code, const std::vector<uint8_t>& data, int sizeDelta) {
    DataWriter w;
    w.i32(code).i16(static_cast<int>(tagEXP::HEADER + data.size()) + sizeDelta).raw(data);
    tokens_.insert(tokens_.end(), w.bytes.begin(), w.bytes.end());
    return *this;
}

// Copies the tokens without an end token, so one expression can sit inside another; bytes() is
// what ends an expression.
ExpressionWriter& ExpressionWriter::append(const ExpressionWriter& other) {
    tokens_.insert(tokens_.end(), other.tokens_.begin(), other.tokens_.end());
    return *this;
}

ExpressionWriter& ExpressionWriter::integer(int32_t v) { return token(EXP_LONG, DataWriter().i32(v).bytes); }

// Stores the double's own bit pattern, unlike DataWriter::dbl, which scales to fixed point. 1.0 is
// 0x3FF0000000000000, so its last two bytes are F0 3F.
ExpressionWriter& ExpressionWriter::real(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return token(EXP_DOUBLE, DataWriter().i64(static_cast<int64_t>(bits)).bytes);
}

ExpressionWriter& ExpressionWriter::stringIn(std::u16string_view s, bool utf16) {
    DataWriter w(utf16);
    w.string(s);
    // Only 8-bit text can need this: "ab" and its terminator take 3 bytes and get a fourth. The
    // pad is added before token() measures the data, so the token's size includes it.
    if (w.size() % 2) w.u8(0);  // records stay 2-byte aligned
    return token(EXP_STRING, w.bytes);
}

ExpressionWriter& ExpressionWriter::string(std::u16string_view s) { return stringIn(s, unicode); }
ExpressionWriter& ExpressionWriter::string8(std::u16string_view s) { return stringIn(s, false); }
ExpressionWriter& ExpressionWriter::string16(std::u16string_view s) { return stringIn(s, true); }
ExpressionWriter& ExpressionWriter::add() { return token(EXP_PLUS, {}); }
ExpressionWriter& ExpressionWriter::sub() { return token(EXP_MINUS, {}); }
ExpressionWriter& ExpressionWriter::mul() { return token(EXP_MULT, {}); }
ExpressionWriter& ExpressionWriter::div() { return token(EXP_DIV, {}); }
ExpressionWriter& ExpressionWriter::mod() { return token(EXP_MOD, {}); }
ExpressionWriter& ExpressionWriter::pow() { return token(EXP_POW, {}); }
ExpressionWriter& ExpressionWriter::andLog() { return token(EXP_AND, {}); }
ExpressionWriter& ExpressionWriter::orLog() { return token(EXP_OR, {}); }
ExpressionWriter& ExpressionWriter::xorLog() { return token(EXP_XOR, {}); }
ExpressionWriter& ExpressionWriter::open() { return token(EXP_PARENTH_OPEN, {}); }
// This token and the separator take their codes from endings, where the operators above use fixed
// ones.
ExpressionWriter& ExpressionWriter::close() { return token(endings.closing, {}); }
ExpressionWriter& ExpressionWriter::separator() { return token(endings.separator, {}); }

// One object shared by all callers and made on the first call. It is returned by non-const
// reference, so a change made through it is seen by later callers.
ExpressionEndings& ExpressionWriter::defaultEndings() {
    static ExpressionEndings endings;
    return endings;
}

// Both codes need a zero low word and must be negative or no smaller than EXP_PARENTH_CLOSE. They
// must also differ, or a closing could not be told from a separator. For example 0x00010001 fails
// on its low word, while -65536 (0xFFFF0000) passes.
bool ExpressionEndings::valid() const {
    auto ending = [](int32_t c) { return (c & 0xFFFF) == 0 && (c < 0 || c >= EXP_PARENTH_CLOSE); };
    return ending(closing) && ending(separator) && closing != separator;
}

ExpressionWriter& ExpressionWriter::function(int type, int number, const std::vector<uint8_t>& data) {
    return token(evrec::makeCode(type, number), data);
}

// The data is the object's oi and a -1, four bytes; objectNumbered adds a third short for its
// number.
ExpressionWriter& ExpressionWriter::object(int type, int number, int oi) {
    return token(evrec::makeCode(type, number), shorts({oi, -1}));
}

ExpressionWriter& ExpressionWriter::objectNumbered(int type, int number, int oi, int n) {
    return token(evrec::makeCode(type, number), shorts({oi, -1, n}));
}

// The end token is added to a copy, so the writer can take more tokens afterwards and bytes() can
// be called again.
std::vector<uint8_t> ExpressionWriter::bytes() const {
    std::vector<uint8_t> out = tokens_;
    DataWriter end;
    end.i32(EXP_END).i16(tagEXP::HEADER);
    out.insert(out.end(), end.bytes.begin(), end.bytes.end());
    return out;
}

namespace eventparam {
EventParam object(int oi, int type) { return {PARAM_OBJECT, shorts({-1, oi, type})}; }
// The comparison changes the parameter's length: 4 bytes without it, 10 with it (the time, a
// 32-bit zero and the comparison).
EventParam time(int32_t milliseconds, std::optional<int> comparison) {
    DataWriter w;
    w.i32(milliseconds);
    if (comparison) w.i32(0).i16(*comparison);
    return {PARAM_TIME, w.bytes};
}
EventParam sound(int handle, int flags, int code) { return {code, shorts({handle, flags})}; }
EventParam position(const EventPosition& pos, int code) {
    DataWriter w;
    writePosition(w, pos);
    return {code, w.bytes};
}
EventParam create(const EventPosition& pos, int oi) {
    DataWriter w;
    writePosition(w, pos);
    w.i16(-1).i16(oi);
    return {PARAM_CREATE, w.bytes};
}
// The same interval is written twice, as two 32-bit values.
EventParam every(int32_t milliseconds) { return {PARAM_EVERY, DataWriter().i32(milliseconds).i32(milliseconds).bytes}; }
EventParam zone(int left, int top, int right, int bottom) { return {PARAM_ZONE, shorts({left, top, right, bottom})}; }
EventParam click(int kind) { return {PARAM_CLICK, shorts({kind})}; }
EventParam keyMask(int key) { return {PARAM_KEY, shorts({key})}; }
EventParam frame(int handle) { return {PARAM_FRAME, shorts({handle})}; }
EventParam colour(int32_t bgr) { return {PARAM_COLOUR, DataWriter().i32(bgr).bytes}; }
EventParam counter(int32_t value) { return {PARAM_COUNTER, DataWriter().i32(value).bytes}; }
EventParam collisionPlane(int plane) { return {PARAM_COLLISIONPLANE, shorts({plane})}; }
EventParam shortValue(int code, int v) { return {code, shorts({v})}; }
// The comparison comes before the tokens, and exp.bytes() supplies the end token, so the caller
// passes an expression that has not been ended. The subappevent records pass 0 as the comparison.
EventParam expression(int code, int comparison, const ExpressionWriter& exp) {
    DataWriter w;
    w.i16(comparison).raw(exp.bytes());
    return {code, w.bytes};
}
EventParam raw(int code, std::vector<uint8_t> data) { return {code, std::move(data)}; }
EventParam animation(int number) { return shortValue(10, number); }
EventParam direction(uint32_t mask) {
    DataWriter w;
    w.i32(static_cast<int32_t>(mask));
    return {29, w.bytes};
}
EventParam border(int sides) { return shortValue(14, sides); }
// Gives the same bytes as stringNumber, and shares code 26 with frame(), so only the record that
// holds the parameter tells these uses apart.
EventParam valueNumber(int n) { return shortValue(26, n); }
EventParam stringNumber(int n) { return shortValue(26, n); }
EventParam obstacle(int type) { return shortValue(40, type); }
EventParam inkEffect(int effect, int param) { return {37, shorts({effect, param})}; }
// The terminator is added first, then a pad when the length is odd: "ab" becomes 61 62 00 00,
// while "abc" is already even at 61 62 63 00.
EventParam inkName(std::string_view name) {
    std::vector<uint8_t> data(name.begin(), name.end());
    data.push_back(0);
    if (data.size() % 2 != 0) data.push_back(0);
    return {63, data};
}
EventParam shoot(const EventPosition& pos, int levelObject, int oi, int speed) {
    // Starts from a position parameter under code 16. Its 22 bytes are copied into w before p.data
    // is replaced, and the fields added after them bring the parameter to 32 bytes.
    EventParam p = position(pos, 16);
    DataWriter w;
    w.raw(p.data).i16(levelObject).i16(oi).i32(0).i16(speed);
    p.data = w.bytes;
    return p;
}
// Shares code 29 with direction(), but holds a 16-bit number where that one holds a 32-bit mask.
EventParam newDirection(int dir) { return shortValue(29, dir); }
EventParam filename(std::u16string_view name, bool unicode) {
    DataWriter w;
    if (unicode)
        w.string16(name);
    else
        w.string8(name);
    return {40, w.bytes};
}
EventParam filename8(std::u16string_view name) { return {63, DataWriter().string8(name).bytes}; }
EventParam zone(int code, int x1, int y1, int x2, int y2) { return {code, shorts({x1, y1, x2, y2})}; }
EventParam extensionData(int code, const std::vector<uint8_t>& bytes, std::optional<int> storedLength) {
    DataWriter w;
    // The default length counts the 6 bytes written before the data, the length field among them:
    // 4 bytes of data store 10. A given storedLength is written as it is, without a check against
    // the data.
    w.i16(storedLength.value_or(static_cast<int>(bytes.size()) + 6)).i32(0).raw(bytes);
    return {code, w.bytes};
}
}  // namespace eventparam

EventRecord condition(int type, int number, int oi, std::vector<EventParam> params) {
    EventRecord r;
    r.type = type;
    r.number = number;
    r.oi = oi;
    r.params = std::move(params);
    return r;
}

// Nothing in the record marks it as an action. The list of the group it is put in decides that,
// and with it the layout writeRecord uses.
EventRecord action(int type, int number, int oi, std::vector<EventParam> params) {
    return condition(type, number, oi, std::move(params));
}

// Works on its own copy and adds the flag to those already set, so it can wrap a call to condition
// or action directly.
EventRecord everyTick(EventRecord r) {
    r.flags |= EVFLAGS_ALWAYS;
    return r;
}

namespace subappevent {

namespace {
constexpr int NUMBER_PARAM = 22, STRING_PARAM = 45;
constexpr uint8_t NEGATED = 0x01;
}  // namespace

EventRecord test(int number, int oi, bool negated) {
    EventRecord r = condition(TYPE, number, oi);
    // Negation is one bit of flags2; the number and the parameters stay the same.
    if (negated) r.flags2 |= NEGATED;
    return r;
}

EventRecord command(int number, int oi) { return action(TYPE, number, oi); }

EventRecord jumpFrame(int oi, const ExpressionWriter& frame) {
    return action(TYPE, JUMP_FRAME, oi, {eventparam::expression(NUMBER_PARAM, 0, frame)});
}

// The parameters go in a fixed order, first which value to set and then what to set it to.
EventRecord setGlobalValue(int oi, const ExpressionWriter& number, const ExpressionWriter& value) {
    return action(TYPE, SET_GLOBAL_VALUE, oi,
                  {eventparam::expression(NUMBER_PARAM, 0, number), eventparam::expression(NUMBER_PARAM, 0, value)});
}

// The index is a number parameter like that of setGlobalValue, but the new content goes under the
// string code.
EventRecord setGlobalString(int oi, const ExpressionWriter& number, const ExpressionWriter& text) {
    return action(TYPE, SET_GLOBAL_STRING, oi,
                  {eventparam::expression(NUMBER_PARAM, 0, number), eventparam::expression(STRING_PARAM, 0, text)});
}

ExpressionWriter& frameNumber(ExpressionWriter& e, int oi) { return e.object(TYPE, EXP_FRAME_NUMBER, oi); }

// The object token is followed directly by the argument and a closing token, with no open()
// between: the function token itself begins the argument list, and an extra open() would leave the
// parentheses unbalanced. frameNumber takes no argument and so has no closing token.
ExpressionWriter& globalValue(ExpressionWriter& e, int oi, const ExpressionWriter& number) {
    return e.object(TYPE, EXP_GLOBAL_VALUE, oi).append(number).close();
}

ExpressionWriter& globalString(ExpressionWriter& e, int oi, const ExpressionWriter& number) {
    return e.object(TYPE, EXP_GLOBAL_STRING, oi).append(number).close();
}

}  // namespace subappevent

// Returns the stored group, not a copy, so flags, a restriction or a sizeDelta set through the
// reference are what records() writes. Set them before adding the next event.
EventGroup& EventProgramWriter::event(std::vector<EventRecord> conditions, std::vector<EventRecord> actions) {
    EventGroup g;
    g.conditions = std::move(conditions);
    g.actions = std::move(actions);
    groups.push_back(std::move(g));
    return groups.back();
}

void EventProgramWriter::writeParam(DataWriter& w, const EventParam& p) {
    w.i16(static_cast<int>(tagEVP::HEADER + p.data.size()) + p.sizeDelta).i16(p.code).raw(p.data);
}

void EventProgramWriter::writeRecord(DataWriter& w, const EventRecord& r, bool condition) {
    // The parameters are written apart because the record's size, which counts them, comes first.
    DataWriter params;
    for (const auto& p : r.params) writeParam(params, p);
    int header = condition ? tagEVT::CND_HEADER : tagEVT::ACT_HEADER;
    w.i16(header + static_cast<int>(params.size()) + r.sizeDelta);
    w.i32(evrec::makeCode(r.type, r.number)).i16(r.oi).i16(-1);
    // The parameter count has one byte, so a record can hold at most 255 of them.
    w.u8(r.flags).u8(r.flags2).u8(static_cast<int>(r.params.size())).u8(r.defType);
    // Conditions alone carry an identifier, which is why the two kinds have different header
    // sizes. The condition argument must therefore match the list the record came from.
    if (condition) w.i16(r.identifier);
    w.raw(params.bytes);
}

std::vector<uint8_t> EventProgramWriter::records() const {
    DataWriter w;
    for (const auto& g : groups) {
        DataWriter body;
        for (const auto& c : g.conditions) writeRecord(body, c, true);
        for (const auto& a : g.actions) writeRecord(body, a, false);
        int size = tagEVG::HEADER + static_cast<int>(body.size()) + g.sizeDelta;
        // The group's size is stored negated: 50 bytes are written as -50, CE FF. It has to fit a
        // signed 16-bit field, and each of the two counts has to fit one byte.
        w.i16(-size).u8(static_cast<int>(g.conditions.size())).u8(static_cast<int>(g.actions.size()));
        w.u16(g.flags).i16(g.restriction).u16(g.restrictionCount).i16(0).i16(0);
        w.raw(body.bytes);
    }
    return w.bytes;
}

void EventProgramWriter::writeHeader(DataWriter& w) const {
    w.ascii("ER>>").i16(maxObjects).i16(maxOi).i16(nPlayers);
    // These counts are written without their number, so a reader has to know how many there are;
    // the qualifiers below are preceded by theirs.
    for (int n : nConditions) w.i16(n);
    w.i16(static_cast<int>(qualifiers.size()));
    for (const auto& [oi, type] : qualifiers) w.i16(oi).i16(type);
}

void EventProgramWriter::writeEventSize(DataWriter& w, int32_t size) { w.ascii("ERes").i32(size); }

void EventProgramWriter::writeEventsHeader(DataWriter& w, int32_t count) { w.ascii("ERev").i32(count); }

void EventProgramWriter::writeEvents(DataWriter& w, const std::vector<uint8_t>& bytes) {
    writeEventsHeader(w, static_cast<int32_t>(bytes.size()));
    w.raw(bytes);
}

void EventProgramWriter::writeEnd(DataWriter& w) { w.ascii("<<ER"); }

// Writes the header, the total size of the records, the records in one or more blocks, and the end
// mark. A split of 0 puts them in a single block. With 10 bytes of records and a split of 4, the
// size says 10 and the blocks hold 4, 4 and 2 bytes; a cut may fall inside a record, so blocks
// must be joined before they are read.
std::vector<uint8_t> EventProgramWriter::body(size_t split) const {
    DataWriter w;
    writeHeader(w);
    std::vector<uint8_t> events = records();
    writeEventSize(w, static_cast<int32_t>(events.size()));
    // With no records and no split the step is 0, but the loop is then not entered: no block is
    // written, and the end mark follows the zero size.
    size_t step = split == 0 ? events.size() : split;
    for (size_t at = 0; at < events.size(); at += step) {
        size_t n = std::min(step, events.size() - at);
        writeEvents(w, std::vector<uint8_t>(events.begin() + static_cast<std::ptrdiff_t>(at),
                                            events.begin() + static_cast<std::ptrdiff_t>(at + n)));
    }
    writeEnd(w);
    return w.bytes;
}

void EventProgramWriter::writeChunk(DataWriter& w, size_t split) const { w.chunk(CHUNK_ID, body(split)); }

namespace objectevent {
// The conditions here have negative numbers, while the wrap action below has a positive one. The
// sides go in as a single 16-bit parameter.
EventRecord entersFrame(int type, int oi, int sides) {
    return condition(type, -11, oi, {eventparam::shortValue(BORDER_PARAM, sides)});
}
EventRecord leavesFrame(int type, int oi, int sides) {
    return condition(type, -12, oi, {eventparam::shortValue(BORDER_PARAM, sides)});
}
EventRecord backdropCollision(int type, int oi) { return condition(type, -13, oi); }
// The first object is named by the record itself, and the other one by an object parameter with
// its own type.
EventRecord collision(int type, int oi, int otherOi, int otherType) {
    return condition(type, -14, oi, {eventparam::object(otherOi, otherType)});
}
EventRecord wrap(int type, int oi) { return action(type, 8, oi); }
}  // namespace objectevent
