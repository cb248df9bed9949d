/*
 * Loads the event program from a tagged chunk into one buffer of variable-sized records, and
 * answers lookups into it by byte offset. The records are checked once for nesting before the
 * buffer becomes pEvents, so later walks can follow the stored sizes without bounds tests. Side
 * tables are then filled from the accepted records: event offsets with their timer values, and
 * marked expressions with their kept readings, matched by index. A failed load leaves the program
 * empty, as does unload. Pointers handed out by the lookups last until the next load or unload.
 */
#include "CEventProgram.h"

#include <algorithm>
#include <cstring>

#include "CFile.h"
#include "ExpressionArguments.h"
#include "Log.h"

namespace {

constexpr uint8_t TAG_HEADER[4] = {'E', 'R', '>', '>'};
constexpr uint8_t TAG_EVENTSIZE[4] = {'E', 'R', 'e', 's'};
constexpr uint8_t TAG_EVENTS[4] = {'E', 'R', 'e', 'v'};
constexpr uint8_t TAG_END[4] = {'<', '<', 'E', 'R'};

// Counted in 16-bit values: the object maximum, maxOi and the player count make 3, then come the
// condition counts, then the qualifier count.
constexpr int HEADER_BYTES = 2 * (3 + NUMBEROF_CONDITIONTYPES + 1);  // before the qualifiers

// Logs the reason and returns false, so a check can refuse and leave in one statement.
bool refuse(const char* reason) {
    platform::logFormat("Event program damaged: %@", reason);
    return false;
}

// The fewest data bytes a parameter of this code must hold for the event engine's reads and writes.
int paramDataNeeded(int code) {
    switch (code) {
        case PARAM_OBJECT: return 6;
        case PARAM_TIME: return 4;
        case PARAM_SAMPLE:
        case PARAM_MUSIC: return 4;
        case PARAM_POSITION:
        case PARAM_SHOOT:
        case PARAM_POSITION2: return tagPPA::SIZE;
        case PARAM_EVERY: return 8;
        case PARAM_CREATE: return tagPPA::SIZE + 4;
        case PARAM_COUNTER: return 4;
        case PARAM_COLLISIONPLANE: return 2;
        // An expression parameter needs the two bytes that stand before its first token, which
        // param() steps over to reach the tokens.
        default: return isExpressionParam(code) ? 2 : 0;
    }
}

// The fewest data bytes of an expression token.
int tokenDataNeeded(int32_t code) {
    if (code == EXP_LONG) return 4;
    if (code == EXP_DOUBLE) return 8;
    if (code == EXP_STRING) return 2;  // linking writes the converted string's index over it
    // Tested after the constants, so the type is looked at only for codes that are none of those
    // three.
    if (evrec::codeType(code) > 0) return 4;  // object expression: handle and object-list index
    return 0;
}

// Checks that the records of a program nest: every group, record, parameter and token has a size
// that moves the walk forward and lies inside its container, so every later walk stays in the
// buffer. `length` is the number of bytes of records; the buffer holds 4 more.
class ProgramCheck {
public:
    ProgramCheck(const uint8_t* buffer, int32_t length) : b(buffer), length(length) {}

    // Walks the groups from offset 0 to the zero size that load() writes behind the records. Sizes
    // are stored negated: -40 is a group of 40 bytes, and the next one starts 40 further on. A
    // zero therefore cannot be mistaken for a group.
    bool run() {
        int32_t pos = 0;
        while (true) {
            int16_t size = evrec::readS16(b + pos);
            if (size == 0) return true;
            if (size > 0) return refuse("an event size is not negative");
            int32_t groupSize = -static_cast<int32_t>(size);
            if (groupSize < tagEVG::HEADER) return refuse("an event is smaller than its header");
            if (groupSize > length - pos) return refuse("an event runs past the end of the program");
            int nCond = b[pos + 2];
            int nAct = b[pos + 3];
            if (nCond == 0) return refuse("an event has no condition");
            int32_t end = pos + groupSize;
            int32_t r = pos + tagEVG::HEADER;
            for (int i = 0; i < nCond + nAct; i++)
                if (!record(r, end, i < nCond)) return false;
            pos = end;
        }
    }

private:
    // Checks one condition or action inside [r, end) and moves r past it, on success only. The
    // header must fit before its fields are read, and the size must fit before the parameters are
    // walked.
    bool record(int32_t& r, int32_t end, bool condition) {
        int header = condition ? tagEVT::CND_HEADER : tagEVT::ACT_HEADER;
        if (end - r < header) return refuse("a condition or action runs past its event");
        int32_t size = evrec::readS16(b + r);
        if (size < header) return refuse("a condition or action is smaller than its header");
        if (size > end - r) return refuse("a condition or action runs past its event");
        int16_t number = evrec::codeNumber(evrec::readS32(b + r + 2));
        // Conditions are numbered below zero and actions from zero up, so the sign must agree with
        // the position in the group: the first nCond records are conditions.
        if ((number < 0) != condition) return refuse("a condition or action has a number of the wrong sign");
        int32_t recordEnd = r + size;
        int32_t q = r + header;
        for (int i = 0; i < b[r + 12]; i++)
            if (!param(q, recordEnd)) return false;
        r = recordEnd;
        return true;
    }

    bool param(int32_t& q, int32_t end) {
        if (end - q < tagEVP::HEADER) return refuse("a parameter runs past its condition or action");
        int32_t size = evrec::readS16(b + q);
        if (size < tagEVP::HEADER) return refuse("a parameter is smaller than its header");
        if (size > end - q) return refuse("a parameter runs past its condition or action");
        int16_t code = evrec::readS16(b + q + 2);
        if (size - tagEVP::HEADER < paramDataNeeded(code)) return refuse("a parameter is too small for its kind");
        // The minimum size tested above guarantees the two skipped bytes, so the token walk starts
        // at the parameter's end at the latest.
        if (isExpressionParam(code) && !tokens(q + tagEVP::HEADER + 2, q + size)) return false;
        q += size;
        return true;
    }

    // Walks the tokens up to EXP_END, which must lie inside the parameter. Only its four code
    // bytes are required, so the end test comes before the header test. Every size is at least a
    // header, so the walk moves forward and ends.
    bool tokens(int32_t t, int32_t end) {
        int32_t previous = EXP_END;  // none yet
        while (true) {
            if (end - t < 4) return refuse("an expression has no end");
            int32_t code = evrec::readS32(b + t);
            if (code == EXP_END) return true;
            if (end - t < tagEXP::HEADER) return refuse("an expression token runs past its parameter");
            int32_t size = evrec::readS16(b + t + 4);
            if (size < tagEXP::HEADER) return refuse("an expression token is smaller than its header");
            if (size > end - t) return refuse("an expression token runs past its parameter");
            // A code that can end a (sub)expression has no data where it may stand in operator
            // position: after an operand or an ending token (never first, nor after an operator or
            // an opening parenthesis). The linker writes into a token only when it holds the data.
            const bool mayEnd = exparguments::isEndingCode(code) && previous != EXP_END && previous != EXP_PARENTH_OPEN &&
                                !((previous & 0xFFFF) == 0 && previous > 0 && previous < EXP_PARENTH_CLOSE);
            if (size - tagEXP::HEADER < tokenDataNeeded(code) && !mayEnd)
                return refuse("an expression token is too small for its kind");
            previous = code;
            t += size;
        }
    }

    const uint8_t* b;
    int32_t length;
};

}  // namespace

CEventProgram::CEventProgram(CRunApp* application) : app(application) {}

CEventProgram::~CEventProgram() {
    freeAssembledData();
    freeAllocatedStrings();
}

// The values of a program without a header tag. The floor of 300 in load() applies only to a
// maximum read from the data.
void CEventProgram::resetHeader() {
    maxObjects = 500;
    maxOi = 0;
    nPlayers = 0;
    std::memset(nConditions, 0, sizeof nConditions);
    nQualifiers = 0;
}

void CEventProgram::freeAllocatedStrings() {
    if (allocatedStrings) allocatedStrings->clearRelease();
    allocatedStrings.reset();
}

void CEventProgram::freeAssembledData() {
    // The lists and the pending events point into the records about to go. The run header may be
    // gone already, so its objects are not visited: an emptied slot list answers no event for them.
    freeLinkedLists();
    rh2PushedEvents.clear();
    rh2ShuffleBuffer.reset();
    bReady = false;
    qualifiers.reset();
    pEvents.reset();
    eventsLength = 0;
    eventOffsets.clear();
    everyNextTime.clear();
    uncountedExpressions.clear();
    keptReadings.clear();
    twoReadingsTold = false;
    overWorkedTold = false;
    damagedTold = false;
}

// Finds the event starting exactly at this offset by binary search, which relies on eventOffsets
// being ascending. With offsets 0, 40 and 96, 40 gives 1, while 50 gives -1 because it falls
// inside an event. The -1 of offsetInEvents matches nothing either, so callers can pass it on
// unchecked.
int32_t CEventProgram::eventIndexAt(int64_t offset) const {
    auto at = std::lower_bound(eventOffsets.begin(), eventOffsets.end(), offset,
                               [](int32_t event, int64_t wanted) { return event < wanted; });
    if (at == eventOffsets.end() || *at != offset) return -1;
    return static_cast<int32_t>(at - eventOffsets.begin());
}

int64_t CEventProgram::offsetInEvents(const uint8_t* at) const {
    // Compared as addresses: a place of another buffer is no place in the records.
    auto base = reinterpret_cast<uintptr_t>(pEvents.get());
    auto where = reinterpret_cast<uintptr_t>(at);
    // The offset equal to eventsLength is accepted: it is the place of the end marker, just behind
    // the last record.
    if (!pEvents || where < base || where - base > static_cast<uintptr_t>(eventsLength)) return -1;
    return static_cast<int64_t>(where - base);
}

// The slot shares its index with the event in eventOffsets. Null for a group that is not in this
// program's buffer. The pointer goes stale when the assembled data is freed.
uint32_t* CEventProgram::everyNextTimeOf(tagEVG evg) {
    int32_t index = eventIndexAt(offsetInEvents(evg.p));
    if (index < 0 || static_cast<size_t>(index) >= everyNextTime.size()) return nullptr;
    return &everyNextTime[static_cast<size_t>(index)];
}

void CEventProgram::unload() {
    freeAssembledData();
    freeAllocatedStrings();
    resetHeader();
}

bool CEventProgram::load(CFile& file) { return load(file, file.remaining()); }

// Reads tags until the end tag, keeping every read within chunkSize bytes of the starting
// position. The old program is unloaded first, so a failure does not bring it back. A chunk with
// an end tag but no event size still succeeds, leaving pEvents null.
bool CEventProgram::load(CFile& file, int32_t chunkSize) {
    unload();

    // Undoes a partly read program, including header fields already stored, and returns false for
    // the caller to pass on.
    auto drop = [&] {
        freeAssembledData();
        resetHeader();
        return false;
    };
    auto fail = [&](const char* reason) {
        refuse(reason);
        return drop();
    };
    if (file.failed() || !file.has(chunkSize)) return fail("the chunk runs past the end of the data");
    const int64_t end = static_cast<int64_t>(file.getFilePointer()) + chunkSize;
    auto left = [&] { return end - file.getFilePointer(); };

    std::unique_ptr<uint8_t[]> buffer;
    int32_t capacity = 0;  // bytes announced by "ERes"
    int32_t written = 0;
    while (true) {
        if (left() < 4) return fail("the end tag is missing");
        uint8_t tag[4];
        file.readACharBuffer(tag, 4);
        if (std::memcmp(tag, TAG_HEADER, 4) == 0) {
            if (left() < HEADER_BYTES) return fail("the header runs past the chunk");
            int16_t objects = file.readAShort();
            // Raises small values to the floor: 120 becomes 300, and 800 stays 800.
            maxObjects = objects < 300 ? 300 : objects;
            maxOi = file.readAShort();
            nPlayers = file.readAShort();
            for (int16_t& n : nConditions) {
                n = file.readAShort();
                if (n < 0) return fail("a condition count is negative");
            }
            int16_t count = file.readAShort();
            if (count < 0) return fail("the number of qualifiers is negative");
            if (left() < 4 * static_cast<int64_t>(count)) return fail("the qualifiers run past the chunk");
            qualifiers.reset();
            nQualifiers = count;
            if (count >= 1) {
                qualifiers = std::make_unique<CLoadQualifiers[]>(static_cast<size_t>(count));
                for (int i = 0; i < count; i++) {
                    qualifiers[i].qOi = file.readAShort();
                    qualifiers[i].qType = file.readAShort();
                }
            }
        } else if (std::memcmp(tag, TAG_EVENTSIZE, 4) == 0) {
            if (left() < 4) return fail("the size of the events runs past the chunk");
            int32_t size = file.readAInt();
            // The records follow in this chunk, so they cannot be more than what is left of it.
            if (size < 0 || size > left()) return fail("the size of the events is out of range");
            // Four bytes more than announced leave room for the end marker even when the blocks
            // fill the whole capacity. A second size tag replaces the buffer and starts the
            // writing again from 0.
            buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(size) + 4);
            std::memset(buffer.get(), 0, static_cast<size_t>(size) + 4);
            capacity = size;
            written = 0;
        } else if (std::memcmp(tag, TAG_EVENTS, 4) == 0) {
            if (!buffer) return fail("events come before their size");
            if (left() < 4) return fail("a block of events runs past the chunk");
            int32_t n = file.readAInt();
            // Blocks are appended one after another, so the limit is the room left: with 100 bytes
            // announced and 60 written, a block of 50 is refused.
            if (n < 0 || n > left() || n > capacity - written) return fail("a block of events is out of range");
            file.readACharBuffer(buffer.get() + written, n);
            written += n;
        } else if (std::memcmp(tag, TAG_END, 4) == 0) {
            break;
        }
        // Any other tag is passed over as its four bytes.
    }
    if (file.failed()) return fail("the chunk runs past the end of the data");

    if (buffer) {
        // The marker goes behind the bytes actually written, which may be fewer than announced.
        // ProgramCheck and the walk over the groups both stop at its zero size, so it must be in
        // place before either runs.
        evrec::writeS16(buffer.get() + written, 0);
        evrec::writeS16(buffer.get() + written + 2, -1);
        if (!ProgramCheck(buffer.get(), written).run()) return drop();  // the check logged why
        pEvents = std::move(buffer);
        eventsLength = written;
        // Groups are visited in buffer order, which gives the ascending offsets that eventIndexAt
        // searches.
        for (tagEVG evg = firstGroup(); !evg.isEnd(); evg = evg.next())
            eventOffsets.push_back(static_cast<int32_t>(evg.p - pEvents.get()));
        everyNextTime.assign(eventOffsets.size(), 0u);
        forEachParam([&](tagEVT, tagEVP p) {
            if (isExpressionParam(p.evpCode()) && exparguments::holdsCallWithoutCount(app, p.firstToken()))
                uncountedExpressions.push_back(static_cast<int32_t>(p.firstToken().p - pEvents.get()));
        });
        keptReadings.assign(uncountedExpressions.size(), {});
    }
    return true;
}

// Tells whether the expression starting at this token was marked during load. A token outside the
// records could not be marked there, so it is answered with true.
bool CEventProgram::marksCallWithoutCount(const uint8_t* first) const {
    const int64_t at = offsetInEvents(first);
    return at < 0 || std::binary_search(uncountedExpressions.begin(), uncountedExpressions.end(), static_cast<int32_t>(at));
}

// Unlike marksCallWithoutCount, this gives null for a token outside the records, as for an
// unmarked one. The position of the mark in uncountedExpressions is the index of its reading.
exparguments::KeptReading* CEventProgram::keptReadingOf(const uint8_t* first) {
    const int64_t at = offsetInEvents(first);
    const auto mark = std::lower_bound(uncountedExpressions.begin(), uncountedExpressions.end(), at,
                                       [](int32_t marked, int64_t wanted) { return marked < wanted; });
    if (at < 0 || mark == uncountedExpressions.end() || *mark != at) return nullptr;
    const auto index = static_cast<size_t>(mark - uncountedExpressions.begin());
    return index < keptReadings.size() ? &keptReadings[index] : nullptr;
}

// Gathers one bit per collision plane named by the parameters: plane 1 sets 0x1 and plane 2 sets
// 0x2, so a program naming both gives 3. Other plane values add nothing.
int CEventProgram::getCollisionFlags() const {
    int flags = 0;
    forEachParam([&](tagEVT, tagEVP param) {
        if (param.evpCode() != PARAM_COLLISIONPLANE) return;
        int16_t plane = param.readShort(0);
        if (plane == 1) flags |= 0x1;
        if (plane == 2) flags |= 0x2;
    });
    return flags;
}

// Actions vary in size, so the nth is reached by stepping from the first. A negative n counts as
// 0; an n at or past the action count gives an empty tagEVT, which callers must test for.
tagEVT CEventProgram::evg_FindAction(tagEVG evg, int n) {
    if (n < 0) n = 0;
    if (n >= evg.evgNAct()) return tagEVT{};
    tagEVT evt = evg.firstAction();
    while (n-- > 0) evt = evt.next();
    return evt;
}
