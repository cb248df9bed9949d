/*
 * Builds event programs as bytes with the writer, loads them through CEventProgram::load and
 * checks what can be read back: header fields, collision flags, sound requests and the records
 * themselves. Records are read in place through small views, going from an event to its conditions
 * and actions, then to their parameters and expression tokens. A load replaces the program before
 * it, and a refused one must leave the object as if nothing had been loaded. The damage cases
 * start from one small good program and spoil it in a single place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CChunk.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "DataWriter.h"
#include "EventWriter.h"
#include "Support/LogCapture.h"

namespace ceventprogram_test {

using namespace eventparam;

// The file gets a pointer and a length, so keep `bytes` alive for as long as the file is read; the
// callers here do.
std::unique_ptr<CFile> over(const std::vector<uint8_t>& bytes) {
    return CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The whole body, end tag included, is given as the chunk's size. A body passed as a temporary
// lives until the load has returned.
bool loadBody(CEventProgram& prog, const std::vector<uint8_t>& body) {
    auto f = over(body);
    return prog.load(*f, static_cast<int32_t>(body.size()));
}

// A small program: an object condition with an object parameter and an action with an expression.
EventProgramWriter smallProgram() {
    // The damage cases reach into this program by index (group 0, its first condition and action,
    // the first parameter of each), so a change of its shape also changes their sizes.
    EventProgramWriter w;
    w.event({condition(2, -14, 5, {object(6, 2)})}, {action(2, 8, 5, {shortValue(14, 3)})});
    return w;
}

TEST(EventProgramLoad, HeaderFields) {
    struct Case {
        int maxObjects;
        int expected;
    };
    // The object limit has a floor of 300: 120 and -5 are raised to it, 700 is kept.
    for (Case c : {Case{120, 300}, Case{700, 700}, Case{300, 300}, Case{-5, 300}}) {
        EventProgramWriter w = smallProgram();
        w.maxObjects = c.maxObjects;
        w.maxOi = 42;
        w.nPlayers = 2;
        // Seventeen different values, 10 to 26, so that a count read from the wrong place shows
        // up.
        for (int i = 0; i < 17; i++) w.nConditions[i] = 10 + i;
        w.qualifiers = {{0x8000 | 3, 2}, {0x8000 | 7, 7}};
        CEventProgram prog(nullptr);
        ASSERT_TRUE(loadBody(prog, w.body()));
        EXPECT_EQ(prog.maxObjects, c.expected) << c.maxObjects;
        EXPECT_EQ(prog.maxOi, 42);
        EXPECT_EQ(prog.nPlayers, 2);
        for (int i = 0; i < 17; i++) EXPECT_EQ(prog.nConditions[i], 10 + i);
        ASSERT_EQ(prog.nQualifiers, 2);
        ASSERT_NE(prog.qualifiers, nullptr);
        // Qualifier numbers have the top bit set and are held as signed 16-bit values: 0x8007
        // reads as -32761.
        EXPECT_EQ(prog.qualifiers[1].qOi, static_cast<int16_t>(0x8007));
        EXPECT_EQ(prog.qualifiers[1].qType, 7);
    }
    EventProgramWriter none = smallProgram();
    // Before a load the limit is 500, not the floor of 300 used for a loaded header.
    CEventProgram prog(nullptr);
    EXPECT_EQ(prog.maxObjects, 500);
    ASSERT_TRUE(loadBody(prog, none.body()));
    EXPECT_EQ(prog.nQualifiers, 0);
    EXPECT_EQ(prog.qualifiers, nullptr) << "no qualifier array without qualifiers";
}

TEST(EventProgramLoad, SeveralEventSectionsMakeOneProgram) {
    EventProgramWriter w;
    // 14 + 16 + 14 + (4 + 112) = 160 bytes of records.
    w.event({condition(-1, -1)}, {action(-1, 3, -1, {raw(100, std::vector<uint8_t>(112, 0xAB))})});
    std::vector<uint8_t> records = w.records();
    ASSERT_EQ(records.size(), 160u);
    DataWriter body;
    w.writeHeader(body);
    body.ascii("XXXX");  // an unknown tag is passed over as its four bytes
    // The total size is announced once and then filled by two sections. The split at byte 100
    // falls inside the action's parameter, which starts at 14 + 16 + 14 = 44, so the sections have
    // to be joined as plain bytes before a record is looked at.
    EventProgramWriter::writeEventSize(body, 160);
    EventProgramWriter::writeEvents(body, std::vector<uint8_t>(records.begin(), records.begin() + 100));
    EventProgramWriter::writeEvents(body, std::vector<uint8_t>(records.begin() + 100, records.end()));
    EventProgramWriter::writeEnd(body);
    CEventProgram prog(nullptr);
    ASSERT_TRUE(loadBody(prog, body.bytes));
    ASSERT_TRUE(prog.hasProgram());
    EXPECT_EQ(prog.eventsLength, 160);
    EXPECT_EQ(std::vector<uint8_t>(prog.pEvents.get(), prog.pEvents.get() + 160), records);
    // Two words follow the 160 bytes of records: a 0, which the views read as an event of size 0
    // and so as the end, and a -1. The buffer is therefore at least 164 bytes long.
    EXPECT_EQ(evrec::readS16(prog.pEvents.get() + 160), 0);
    EXPECT_EQ(evrec::readS16(prog.pEvents.get() + 162), -1);
    EXPECT_EQ(prog.firstGroup().next().evgSize(), 0);
}

TEST(EventProgramLoad, RecordsReadInPlace) {
    // The writer's setting changes how string() stores its text, while string8() and string16()
    // keep their own width in both rounds.
    for (bool unicode : {false, true}) {
        EventProgramWriter w(unicode);
        ExpressionWriter e = w.expression();
        // A row of different token shapes, not a formula that has to make sense: it is loaded and
        // walked here, never evaluated.
        e.integer(-7).add().real(2.5).mul().open().object(7, 81, 12).sub().string(u"h\u00e9").close();
        e.separator().function(-1, 10).string8(u"ab").string16(u"\u4e16");
        EventPosition pos{3, 0x11, -10, 20, 1, 2, 0x0F0F0F0F, 2, 4};
        EventRecord cond = condition(2, -4, 9, {object(6, 2), expression(22, 3, e)});
        cond.flags2 = EVFLAG2_NOT;
        cond.identifier = 77;
        // The first event has two conditions and two actions, the second a condition and no
        // action, so both the step from event to event and the search for an action in an empty
        // list can be checked.
        w.event({cond, condition(-1, -1)},
                {action(-5, 0, -1, {create(pos, 13)}), action(2, 1, 9, {position(pos, 16), every(500)})});
        w.event({condition(-4, -3, -1, {time(1500)})}, {});
        CEventProgram prog(nullptr);
        ASSERT_TRUE(loadBody(prog, w.body())) << unicode;

        tagEVG g = prog.firstGroup();
        ASSERT_EQ(g.evgNCond(), 2);
        ASSERT_EQ(g.evgNAct(), 2);
        tagEVT c = g.firstEvent();
        // A code packs the type in its low word and the number in its high word: type 2 and number
        // -4 (0xFFFC) give 0xFFFC0002.
        EXPECT_EQ(c.evtCode(), static_cast<int32_t>(0xFFFC0002));
        EXPECT_EQ(c.evtType(), 2);
        EXPECT_EQ(c.evtNum(), -4);
        EXPECT_EQ(c.evtOi(), 9);
        EXPECT_EQ(c.evtFlags2(), EVFLAG2_NOT);
        EXPECT_EQ(c.evtIdentifier(), 77);
        tagEVP p = c.param(0);
        EXPECT_EQ(p.evpCode(), PARAM_OBJECT);
        EXPECT_EQ(p.oi(), 6);
        EXPECT_EQ(p.type(), 2);
        tagEVP x = c.param(1);
        EXPECT_EQ(x.evpCode(), 22);
        EXPECT_EQ(x.comparison(), 3);
        // Asking for a parameter past the last gives a view that tests false.
        EXPECT_FALSE(c.param(2));

        // The tokens in order, to the end token.
        tagEXP t = x.firstToken();
        EXPECT_EQ(t.expCode(), EXP_LONG);
        EXPECT_EQ(t.expLong(), -7);
        t = t.next();
        EXPECT_EQ(t.expCode(), EXP_PLUS);
        t = t.next();
        EXPECT_EQ(t.expCode(), EXP_DOUBLE);
        EXPECT_DOUBLE_EQ(t.expDouble(), 2.5);
        // Two steps: the multiplication sign between the number and the bracket is passed over
        // unchecked, as the minus sign before the string is further down.
        t = t.next().next();
        EXPECT_EQ(t.expCode(), EXP_PARENTH_OPEN);
        t = t.next();
        EXPECT_EQ(t.expType(), 7);
        EXPECT_EQ(t.expNum(), 81);
        EXPECT_EQ(t.expOi(), 12);
        t = t.next().next();
        ASSERT_EQ(t.expCode(), EXP_STRING);
        // The token's size counts its header, so the text is what remains. With 8-bit text, two
        // characters and a zero make 3 bytes, padded to 4; with 16-bit text they make 6 bytes and
        // need no padding.
        std::vector<uint8_t> text(t.data(), t.data() + (t.expSize() - tagEXP::HEADER));
        std::vector<uint8_t> expected = unicode ? std::vector<uint8_t>{'h', 0, 0xE9, 0, 0, 0}
                                                : std::vector<uint8_t>{'h', 0xE9, 0, 0};
        EXPECT_EQ(text, expected);
        t = t.next();
        EXPECT_EQ(t.expCode(), EXP_PARENTH_CLOSE);
        t = t.next();
        EXPECT_EQ(t.expCode(), EXP_VIRGULE);
        t = t.next();
        // Type -1 in the low word (0xFFFF) and number 10 in the high word (0x000A).
        EXPECT_EQ(t.expCode(), static_cast<int32_t>(0x000AFFFF));
        t = t.next();
        EXPECT_EQ(std::vector<uint8_t>(t.data(), t.data() + 4), (std::vector<uint8_t>{'a', 'b', 0, 0}));
        t = t.next();
        // U+4E16 in little-endian order, low byte 0x16 first, then a 16-bit zero.
        EXPECT_EQ(std::vector<uint8_t>(t.data(), t.data() + 4), (std::vector<uint8_t>{0x16, 0x4E, 0, 0}));
        EXPECT_TRUE(t.next().isEnd());

        tagEVT a = CEventProgram::evg_FindAction(g, 0);
        EXPECT_EQ(a.p, g.firstAction().p);
        EXPECT_EQ(a.evtCode(), static_cast<int32_t>(0x0000FFFB));
        tagEVP cr = a.firstParam();
        EXPECT_EQ(cr.evpCode(), PARAM_CREATE);
        EXPECT_EQ(cr.createOi(), 13);
        tagPPA ppa = cr.position();
        EXPECT_EQ(ppa.posOINUMParent(), 3);
        EXPECT_EQ(ppa.posFlags(), 0x11);
        EXPECT_EQ(ppa.posX(), -10);
        EXPECT_EQ(ppa.posY(), 20);
        EXPECT_EQ(ppa.posDir(), 0x0F0F0F0F);
        EXPECT_EQ(ppa.posTypeParent(), 2);
        EXPECT_EQ(ppa.posLayer(), 4);
        tagEVT a2 = CEventProgram::evg_FindAction(g, 1);
        EXPECT_EQ(a2.evtNum(), 1);
        EXPECT_EQ(a2.param(1).readInt(4), 500) << "the every parameter's countdown";
        // A negative index gives the first action, while one past the last gives a null pointer;
        // callers have to check for the latter.
        EXPECT_EQ(CEventProgram::evg_FindAction(g, -3).p, a.p);
        EXPECT_EQ(CEventProgram::evg_FindAction(g, 2).p, nullptr);

        tagEVG g2 = g.next();
        EXPECT_EQ(g2.firstEvent().param(0).readInt(0), 1500);
        // With no actions even index 0 finds nothing.
        EXPECT_EQ(CEventProgram::evg_FindAction(g2, 0).p, nullptr);
        EXPECT_TRUE(g2.next().isEnd());
    }
}

TEST(EventProgramLoad, CollisionFlags) {
    struct Case {
        std::vector<int> conditionPlanes, actionPlanes;
        int expected;
    };
    // Plane 1 gives 1 and plane 2 gives 2, gathered over conditions and actions: 1 in one and 2 in
    // the other make 3. Planes 0 and 3 add nothing, so 3 is not taken as both bits.
    for (const Case& c : {Case{{}, {}, 0}, Case{{2}, {}, 2}, Case{{}, {1}, 1}, Case{{1}, {2}, 3}, Case{{3}, {0}, 0}}) {
        EventProgramWriter w;
        std::vector<EventParam> cp, ap;
        for (int p : c.conditionPlanes) cp.push_back(collisionPlane(p));
        for (int p : c.actionPlanes) ap.push_back(collisionPlane(p));
        w.event({condition(2, -13, 4, cp)}, {action(2, 4, 4, ap)});
        CEventProgram prog(nullptr);
        ASSERT_TRUE(loadBody(prog, w.body()));
        EXPECT_EQ(prog.getCollisionFlags(), c.expected);
    }
    CEventProgram empty(nullptr);
    EXPECT_EQ(empty.getCollisionFlags(), 0);
}

// Takes the place of a sound bank without sharing a base class with one; enumSounds uses it
// through these two methods. Calls are kept in order, as the order is part of what is checked.
struct SoundRequests {
    std::vector<std::pair<std::string, int>> calls;
    void setToLoad(int16_t handle) { calls.push_back({"load", handle}); }
    // Handle and flags are packed into one int: handle 4 with flags 0x8 becomes 0x40008.
    void setFlags(int16_t handle, uint16_t flags) { calls.push_back({"flags", handle * 0x10000 + flags}); }
};

TEST(EventProgramLoad, EnumSoundsReportsEverySoundParameter) {
    EventProgramWriter w;
    w.event({condition(-2, -3, -1, {sound(4, 0x8)})}, {action(-2, 0, -1, {time(3), sound(5, 0x4, 35)})});
    w.event({condition(-1, -1)}, {action(-2, 1, -1, {sound(4, 0)})});
    CEventProgram prog(nullptr);
    ASSERT_TRUE(loadBody(prog, w.body()));
    SoundRequests bank;
    prog.enumSounds(bank);
    // Events are gone through in order, conditions before actions, and each sound gives a load
    // followed by its flags. The time parameter is passed over. Sound 4 is reported again for the
    // second event, with flags 0, so a bank has to cope with repeats.
    std::vector<std::pair<std::string, int>> expected = {{"load", 4}, {"flags", 0x40008}, {"load", 5},
                                                         {"flags", 0x50004}, {"load", 4}, {"flags", 0x40000}};
    EXPECT_EQ(bank.calls, expected);

    // Nothing is reported either before a load or after loading a program that has a header but no
    // events.
    CEventProgram none(nullptr);
    SoundRequests idle;
    none.enumSounds(idle);
    EventProgramWriter noEvents;
    ASSERT_TRUE(loadBody(none, noEvents.body()));
    none.enumSounds(idle);
    EXPECT_TRUE(idle.calls.empty());
}

TEST(EventProgramLoad, ReloadFreesThePreviousProgram) {
    CEventProgram prog(nullptr);
    EventProgramWriter first = smallProgram();
    // The first program gets a qualifier and a string list, so that either one surviving the
    // second load would be seen.
    first.qualifiers = {{0x8001, 2}};
    ASSERT_TRUE(loadBody(prog, first.body()));
    prog.allocatedStrings = std::make_unique<CArrayList<std::u16string>>();
    prog.allocatedStrings->add(new std::u16string(u"converted"));

    EventProgramWriter second;
    second.event({condition(-1, -2)}, {});
    ASSERT_TRUE(loadBody(prog, second.body()));
    EXPECT_EQ(prog.allocatedStrings, nullptr);
    EXPECT_EQ(prog.nQualifiers, 0);
    EXPECT_EQ(prog.qualifiers, nullptr);
    EXPECT_EQ(prog.eventsLength, static_cast<int32_t>(second.records().size()));
    EXPECT_EQ(prog.firstGroup().firstEvent().evtNum(), -2);

    // A refused program leaves none behind.
    std::vector<uint8_t> broken = first.body();
    // Dropping the last 4 bytes removes the end tag. After the refusal the fields are back at the
    // values of a new object, including the limit of 500, rather than those of the first or second
    // program.
    broken.resize(broken.size() - 4);
    LogCapture log;
    EXPECT_FALSE(loadBody(prog, broken));
    EXPECT_FALSE(prog.hasProgram());
    EXPECT_EQ(prog.nQualifiers, 0);
    EXPECT_EQ(prog.maxObjects, 500);
}

TEST(EventProgramLoad, ReadsAreBoundedByTheChunk) {
    // The chunk's size leaves out its end tag, whose bytes come right after in the next chunk.
    EventProgramWriter w = smallProgram();
    std::vector<uint8_t> body = w.body();
    DataWriter file;
    // The header claims 4 bytes fewer than are written. A load that read on past its size would
    // find the end tag there and succeed, which is what has to be ruled out.
    file.chunkHeader(EventProgramWriter::CHUNK_ID, static_cast<int32_t>(body.size() - 4));
    file.raw(body);
    file.endList();
    CEventProgram prog(nullptr);
    LogCapture log;
    // Shows that the callback ran; without it the check inside could be skipped unnoticed.
    bool handled = false;
    auto f = over(file.bytes);
    walkChunks(*f, [&](CChunk& c, CFile& r) {
        handled = true;
        EXPECT_FALSE(prog.load(r, c.chSize));
        return true;
    });
    EXPECT_TRUE(handled);
    EXPECT_TRUE(log.contains("Event program damaged"));

    // The same program in a well-sized chunk, followed by another chunk.
    DataWriter good;
    w.writeChunk(good);
    // The second chunk has to be reached after the program's, so that `seen` ends at 2.
    good.chunk(0x3340, std::vector<uint8_t>{1, 2, 3, 4}).endList();
    auto g = over(good.bytes);
    int seen = 0;
    EXPECT_TRUE(walkChunks(*g, [&](CChunk& c, CFile& r) {
        seen++;
        if (c.chID == EventProgramWriter::CHUNK_ID) {
            EXPECT_TRUE(prog.load(r, c.chSize));
        }
        return true;
    }));
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(prog.hasProgram());
}

// Damaged chunks: each is refused with a log line and leaves no program.
TEST(EventProgramLoad, DamagedProgramsAreRefused) {
    using Make = std::function<std::vector<uint8_t>()>;
    // The damage is done to the writer's group before the bytes are made, and the result is a
    // function the loop at the end calls.
    auto withEvent = [](std::function<void(EventGroup&)> damage) {
        return [damage] {
            EventProgramWriter w = smallProgram();
            damage(w.groups[0]);
            return w.body();
        };
    };
    // The size the group has without its own sizeDelta, found by writing it alone. The damage
    // functions hold this by reference and run while this test is still on the stack.
    auto groupSize = [](const EventGroup& g) {
        EventProgramWriter one;
        one.groups = {g};
        one.groups[0].sizeDelta = 0;
        return static_cast<int>(one.records().size());
    };
    // Writes a proper header, then leaves the size, the events and the end tag to the case.
    auto sections = [](std::function<void(DataWriter&, const std::vector<uint8_t>&)> lay) {
        return [lay] {
            EventProgramWriter w = smallProgram();
            DataWriter d;
            w.writeHeader(d);
            lay(d, w.records());
            return d.bytes;
        };
    };
    // Puts the tokens, after a leading 16-bit word, into a raw parameter, so a case can give bytes
    // the writer would not make by itself. bytes() closes the expression with its end token,
    // tokens() leaves that out.
    auto expressionParam = [](std::vector<uint8_t> tokens) {
        return [tokens] {
            EventProgramWriter w;
            DataWriter data;
            data.i16(0).raw(tokens);
            w.event({condition(-1, -1)}, {action(-1, 3, -1, {raw(15, data.bytes)})});
            return w.body();
        };
    };
    // sizeDelta is added to the true size. The first condition has 26 bytes, a 16-byte header and
    // a 10-byte parameter, so -26 gives 0 and -12 gives 14, less than the header. An event's size
    // is stored negative: taking off twice its length turns the sign, and the 8 - groupSize case
    // leaves 8 bytes, less than the 14 of an event header.
    std::vector<std::pair<std::string, Make>> cases = {
        {"no end tag", [] { auto b = smallProgram().body(); b.resize(b.size() - 4); return b; }},
        {"events before their size", sections([](DataWriter& d, const std::vector<uint8_t>& r) {
             EventProgramWriter::writeEvents(d, r);
             EventProgramWriter::writeEnd(d);
         })},
        {"events beyond their size", sections([](DataWriter& d, const std::vector<uint8_t>& r) {
             EventProgramWriter::writeEventSize(d, static_cast<int32_t>(r.size()) - 2);
             EventProgramWriter::writeEvents(d, r);
             EventProgramWriter::writeEnd(d);
         })},
        {"negative size of the events", sections([](DataWriter& d, const std::vector<uint8_t>& r) {
             EventProgramWriter::writeEventSize(d, -4);
             EventProgramWriter::writeEnd(d);
         })},
        {"size of the events beyond the chunk", sections([](DataWriter& d, const std::vector<uint8_t>& r) {
             // So near the top of int32 that adding 16 would overflow it.
             EventProgramWriter::writeEventSize(d, 0x7FFFFFF0);
             EventProgramWriter::writeEnd(d);
         })},
        {"negative count of events", sections([](DataWriter& d, const std::vector<uint8_t>& r) {
             EventProgramWriter::writeEventSize(d, static_cast<int32_t>(r.size()));
             EventProgramWriter::writeEventsHeader(d, -8);
             d.raw(r);
             EventProgramWriter::writeEnd(d);
         })},
        {"count of events beyond the chunk", sections([](DataWriter& d, const std::vector<uint8_t>& r) {
             EventProgramWriter::writeEventSize(d, static_cast<int32_t>(r.size()));
             EventProgramWriter::writeEventsHeader(d, static_cast<int32_t>(r.size()));
             // The section promises four more bytes than are there, and no end tag follows.
             d.raw(r.data(), r.size() - 4);
         })},
        {"truncated header", [] { return DataWriter().ascii("ER>>").i16(5).i16(5).bytes; }},
        {"negative condition count", [] {
             EventProgramWriter w = smallProgram();
             w.nConditions[3] = -1;
             return w.body();
         }},
        {"negative qualifier count", [] {
             DataWriter d;
             // 40 bytes are the 20 words before the qualifier count: object limit, highest object
             // number, players and the 17 condition counts.
             d.ascii("ER>>").zeros(40).i16(-1);
             EventProgramWriter::writeEnd(d);
             return d.bytes;
         }},
        {"qualifiers beyond the chunk", [] {
             DataWriter d;
             // Three qualifiers need 12 bytes, but one pair and the end tag leave only 8.
             d.ascii("ER>>").zeros(40).i16(3).i16(0x8001).i16(2);
             EventProgramWriter::writeEnd(d);
             return d.bytes;
         }},
        {"positive event size", withEvent([&](EventGroup& g) { g.sizeDelta = -2 * groupSize(g); })},
        {"event smaller than its header", withEvent([&](EventGroup& g) { g.sizeDelta = 8 - groupSize(g); })},
        {"event beyond the program", withEvent([](EventGroup& g) { g.sizeDelta = 40; })},
        {"event without condition", withEvent([](EventGroup& g) { g.conditions.clear(); })},
        {"zero record size", withEvent([](EventGroup& g) { g.conditions[0].sizeDelta = -26; })},
        {"negative record size", withEvent([](EventGroup& g) { g.actions[0].sizeDelta = -40; })},
        {"record smaller than its header", withEvent([](EventGroup& g) { g.conditions[0].sizeDelta = -12; })},
        {"record beyond its event", withEvent([](EventGroup& g) { g.actions[0].sizeDelta = 2; })},
        {"condition with a positive number", withEvent([](EventGroup& g) { g.conditions[0].number = 3; })},
        {"action with a negative number", withEvent([](EventGroup& g) { g.actions[0].number = -3; })},
        {"zero parameter size", withEvent([](EventGroup& g) { g.conditions[0].params[0].sizeDelta = -10; })},
        {"negative parameter size", withEvent([](EventGroup& g) { g.actions[0].params[0].sizeDelta = -20; })},
        {"parameter beyond its record", withEvent([](EventGroup& g) { g.actions[0].params[0].sizeDelta = 2; })},
        {"object parameter too small", withEvent([](EventGroup& g) { g.conditions[0].params[0].data.resize(2); })},
        {"position parameter too small", withEvent([](EventGroup& g) { g.actions[0].params = {raw(9, {0, 0})}; })},
        {"zero token size", expressionParam(ExpressionWriter().token(EXP_PLUS, {}, -6).bytes())},
        {"negative token size", expressionParam(ExpressionWriter().integer(1).token(EXP_PLUS, {}, -10).bytes())},
        {"token beyond its parameter", expressionParam(ExpressionWriter().integer(1).token(EXP_LONG, {1, 0, 0, 0}, 8).bytes())},
        {"expression without end", expressionParam(ExpressionWriter().integer(1).tokens())},
        {"integer token too small", expressionParam(ExpressionWriter().token(EXP_LONG, {1, 0}).bytes())},
        {"object token too small", expressionParam(ExpressionWriter().token(evrec::makeCode(2, 80), {1, 0}).bytes())},
    };
    for (const auto& [name, make] : cases) {
        // A new program and a new log for each case, so a line logged for one cannot satisfy the
        // next.
        CEventProgram prog(nullptr);
        LogCapture log;
        EXPECT_FALSE(loadBody(prog, make())) << name;
        EXPECT_TRUE(log.contains("Event program damaged")) << name;
        EXPECT_FALSE(prog.hasProgram()) << name;
    }
}

TEST(EventProgramLoad, EmptyAndEndOnlyPrograms) {
    CEventProgram prog(nullptr);
    EventProgramWriter none;
    // A header without events still counts as a program, one that is at its end straight away; the
    // end tag alone, loaded next, succeeds too but takes that program away.
    ASSERT_TRUE(loadBody(prog, none.body()));
    ASSERT_TRUE(prog.hasProgram());
    EXPECT_TRUE(prog.firstGroup().isEnd());
    // The end tag alone: no header, no events.
    ASSERT_TRUE(loadBody(prog, DataWriter().ascii("<<ER").bytes));
    EXPECT_FALSE(prog.hasProgram());
    EXPECT_EQ(prog.maxObjects, 500);
    int records = 0;
    // Walking the events without a program must call nothing instead of following a null pointer.
    prog.forEachEvent([&](tagEVG, tagEVT) { records++; });
    EXPECT_EQ(records, 0);
}

}  // namespace ceventprogram_test
