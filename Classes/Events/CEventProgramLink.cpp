// Preparing the event program and linking it to the frame's object types: object references get
// their index in the run header's object-info list, qualifiers become lists of types, every event is
// registered under the code of its first condition (and of each OR branch), the every-tick and timer
// lists are gathered, collision, obstacle and border data go to the types and objects, and string
// constants become texts once.
#include <algorithm>

#include "CEventProgram.h"
#include "CExtLoader.h"
#include "CLOList.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunFrame.h"
#include "CRunLoopParts.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

constexpr int32_t CND_GROUPSTART = evrec::makeCode(OBJ_SYSTEM, -10);
constexpr int32_t CND_GROUPEND = evrec::makeCode(OBJ_SYSTEM, -11);
constexpr int32_t CND_ONCE = evrec::makeCode(OBJ_SYSTEM, -6);
// Separator between OR branches. computeOrGroup leaves a branch at its first false condition when
// the event uses this code, and evaluates every condition of the branch when it uses CND_ORFILTER.
constexpr int32_t CND_ORLOGICAL = evrec::makeCode(OBJ_SYSTEM, -25);
constexpr int32_t CND_ORFILTER = evrec::makeCode(OBJ_SYSTEM, -24);
constexpr int32_t CND_MOUSEOVEROBJECT = evrec::makeCode(OBJ_KEYBOARD, -4);
constexpr int32_t CND_CLICKONOBJECT = evrec::makeCode(OBJ_KEYBOARD, -7);
// Number of the timer condition whose list becomes rh4TimerEventsBase; negated, it is slot 3 of
// the timer slice.
constexpr int16_t NUM_TIMERBASE = -3;

// Object condition and action numbers linking reads.
constexpr int16_t CNDL_COLLISION = -14, CNDL_BACKDROP = -13, CNDL_OUTPLAYFIELD = -12, CNDL_INPLAYFIELD = -11,
                  CNDL_OVERLAP = -4;
// The stop and bounce numbers must agree with the two that call_Stops lets through.
constexpr int16_t ACTL_STOP = 4, ACTL_WRAP = 8, ACTL_BOUNCE = 9, ACTL_SHUFFLE = 25;

// Group flags of the group-start parameter.
constexpr int16_t GRPFLAGS_INACTIVEATSTART = 0x1, GRPFLAGS_PARENTINACTIVE = 0x4, GRPFLAGS_GROUPINACTIVE = 0x8;

// The event flags that survive prepareProgram and inactiveGroup; everything else in the word is
// worked out again.
constexpr uint16_t EVGFLAGS_KEPT = EVGFLAGS_EDITORMARK | EVGFLAGS_GROUPED;  // 0x2100
// Flags that linking drops and then sets again from the event's own records, so that a flag from
// an earlier link cannot linger.
constexpr uint16_t EVGFLAGS_RELINKED = EVGFLAGS_ONCE | EVGFLAGS_NOTALWAYS | EVGFLAGS_REPEAT | EVGFLAGS_NOMORE |
                                       EVGFLAGS_SHUFFLE | EVGFLAGS_STOPINGROUP;

// Limit flags.
constexpr int16_t OILIMITFLAGS_BACKDROPS = 0x0010;
constexpr int16_t OILIMITFLAGS_ONCOLLIDE = 0x0080;
constexpr int16_t OILIMITFLAGS_QUICKCOL = 0x0100;
constexpr int16_t OILIMITFLAGS_QUICKBACK = 0x0200;
constexpr int16_t OILIMITFLAGS_QUICKBORDER = 0x0400;
constexpr int16_t OILIMITFLAGS_QUICKSPR = 0x1000;
// This is the sign bit of a 16-bit value. A flag word carrying it is negative, which is how step
// 10 of assemblePrograms tells flag words from object handles in colBuffer.
constexpr int16_t OILIMITFLAGS_QUICKEXT = static_cast<int16_t>(0x8000);

constexpr uint32_t OEFLAG_QUICKDISPLAY = 0x1000;
constexpr uint32_t OEFLAG_COLLISIONS = 0x4000;
constexpr uint32_t OEFLAG_MANUALSLEEP = 0x8000;
// An object type's own conditions follow these slots: with 5 of its own a type gets 86 slots, and
// its last condition is number -85.
constexpr int32_t OBJECT_CONDITIONS = 81;  // slots of the common conditions (-1 to -80) and slot 0

constexpr int16_t NO_INDEX = -1;  // the end of an object-list iteration (0xFFFF)

// The high bit marks a qualifier: 3 is entry 3 of the object-info list, 0x8002 is qualifier 2. The
// value -1 passes this test too, so forEachOil and isLinkedOiList rule it out themselves.
bool isQualifier(int16_t oiList) { return oiList < 0; }

// The count is tested first because an event without conditions has no condition record to read a
// code from.
bool isGroupStart(tagEVG evg) { return evg.evgNCond() > 0 && evg.firstEvent().evtCode() == CND_GROUPSTART; }
bool isGroupEnd(tagEVG evg) { return evg.evgNCond() > 0 && evg.firstEvent().evtCode() == CND_GROUPEND; }

// The flag word of a group start's first parameter, or null when it has none.
tagEVP groupParam(tagEVG evg) {
    // The size test lets callers read and write the 16-bit flag word without leaving the
    // parameter's data.
    tagEVP p = evg.firstEvent().param(0);
    return p && p.dataSize() >= 2 ? p : tagEVP{};
}

// The first parameter of a record when it is an object parameter.
tagEVP objectParam(tagEVT evt, int n) {
    // n counts from 0. The click-on-object condition has its object at 1; the other conditions
    // asked about here have it at 0.
    tagEVP p = evt.param(n);
    return p && p.evpCode() == PARAM_OBJECT ? p : tagEVP{};
}

// A missing or too short parameter gives 0, which adds no bits where callers OR the result into a
// flag word.
uint16_t firstShort(tagEVT evt) {
    tagEVP p = evt.param(0);
    return p && p.dataSize() >= 2 ? p.readUShort(0) : 0;
}

// The step to the next event is taken after f returns, so f may rewrite flags and indexes in place
// but must leave the event's size intact.
template <typename F>
void forEachGroup(const CEventProgram& prog, F&& f) {
    if (!prog.pEvents) return;
    for (tagEVG evg = prog.firstGroup(); !evg.isEnd(); evg = evg.next()) f(evg);
}

// Conditions and actions lie one after the other in the event, so a single walk covers both; the
// second argument given to f is true for a condition.
template <typename F>
void forEachRecord(tagEVG evg, F&& f) {
    tagEVT evt = evg.firstEvent();
    int n = evg.evgNCond() + evg.evgNAct();
    for (int i = 0; i < n; i++, evt = evt.next()) f(evt, i < evg.evgNCond());
}

// The object's types, with their index: the one index of a plain field or the pairs of a qualifier.
template <typename F>
void forEachOil(const CEventProgram& prog, int16_t oiList, F&& f) {
    // f receives indexes into rhOiList, and an index that could not be resolved gives no call.
    // With qualifier 1 holding the pairs 12,3 and 15,4, the value 0x8001 leads to f(3) and f(4),
    // while the plain value 3 leads to f(3) alone.
    int n = prog.rhPtr != nullptr ? static_cast<int>(prog.rhPtr->rhOiList.size()) : 0;
    if (!isQualifier(oiList)) {
        if (oiList < n && prog.rhPtr->rhOiList[oiList] != nullptr) f(oiList);
        return;
    }
    if (oiList == -1) return;
    int q = oiList & 0x7FFF;
    // get_OiListOffset answers with nQualifiers when it finds no qualifier, and that value stops
    // here.
    if (q >= prog.nQualifiers || !prog.qualToOiList) return;
    const int16_t* list = prog.qualToOiList[q].qoiList.get();
    if (list == nullptr) return;
    for (int i = 0; list[i] != -1; i += 2) f(list[i + 1]);
}

// The text of a string constant: UTF-16 units or Windows-1252 bytes up to the first 0,
// within the token.
std::u16string constantText(tagEXP token, bool unicode) {
    const uint8_t* data = token.data();
    size_t size = static_cast<size_t>(token.expSize() - tagEXP::HEADER);
    if (!unicode) return decodeWindows1252(data, std::find(data, data + size, 0) - data);
    std::u16string text;
    // Units are stored low byte first, so 0x41 0x00 becomes U+0041. Testing i + 1 keeps an odd
    // last byte from being read as half a unit.
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The run's defaults for the event program's steps

void CRunLoopParts::prepareProgram(CRun& run) {
    // A run without an event program goes through this step and the two below with nothing done.
    // Preparing comes before assembling, which adds its flags to the words cleaned here.
    if (run.rhEvtProg != nullptr) run.rhEvtProg->prepareProgram();
}
void CRunLoopParts::assemblePrograms(CRun& run) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->assemblePrograms();
}
void CRunLoopParts::unBranchPrograms(CRun& run) {
    if (run.rhEvtProg != nullptr) run.rhEvtProg->unBranchPrograms();
}

// ---------------------------------------------------------------------------------------------
// Preparing

void CEventProgram::prepareProgram() {
    // The first pass gives each group its starting state before any event is marked inactive. A
    // flag word of 0x5 loses 0x4 and 0x8 and becomes 0x1; as it is inactive at start it then gains
    // 0x8 and ends as 0x9.
    forEachGroup(*this, [](tagEVG evg) {
        evg.setEvgFlags(evg.evgFlags() & EVGFLAGS_KEPT);
        if (!isGroupStart(evg)) return;
        if (tagEVP p = groupParam(evg)) {
            int16_t flags = p.readShort(0) & ~(GRPFLAGS_PARENTINACTIVE | GRPFLAGS_GROUPINACTIVE);
            if ((flags & GRPFLAGS_INACTIVEATSTART) != 0) flags |= GRPFLAGS_GROUPINACTIVE;
            p.writeShort(0, flags);
        }
    });
    // The second pass needs the first to be complete: inactiveGroup jumps over nested groups,
    // which would otherwise keep the state of an earlier run. It is a hand-written loop because
    // the next event may lie far beyond the current one.
    if (pEvents) {
        tagEVG evg = firstGroup();
        while (!evg.isEnd()) {
            evg.setEvgFlags(evg.evgFlags() & EVGFLAGS_KEPT);
            if (isGroupStart(evg)) {
                if (tagEVP p = groupParam(evg)) {
                    p.writeShort(0, p.readShort(0) & ~GRPFLAGS_PARENTINACTIVE);
                    if ((p.readShort(0) & GRPFLAGS_GROUPINACTIVE) != 0) {
                        // The walk resumes behind the matching group end. Going through the nested
                        // events here would clear the inactive flags just set on them.
                        evg = inactiveGroup(evg);
                        continue;
                    }
                }
            }
            evg = evg.next();
        }
    }
    // The third pass resets the counters that call_Actions keeps in the event records. Group
    // starts and ends are left out, so their records keep what they hold.
    forEachGroup(*this, [](tagEVG evg) {
        if (isGroupStart(evg) || isGroupEnd(evg)) return;
        evg.setEvgInhibit(0);
        evg.setEvgInhibitCpt(0);
        forEachRecord(evg, [](tagEVT evt, bool condition) {
            if (condition)
                evt.setEvtFlags(evt.evtFlags() & ~(EVFLAGS_DONE | 0x40 | 0x80));
            else
                evt.setEvtFlags(evt.evtFlags() & ~(ACTFLAGS_REPEAT | ACTFLAGS_NOOBJECT));
            // An every parameter has its second integer, at byte 4, set back to the first,
            // whatever value it held before.
            tagEVP p = evt.firstParam();
            for (int i = 0; i < evt.evtNParams(); i++, p = p.next())
                if (p.evpCode() == PARAM_EVERY) p.writeInt(4, p.readInt(0));
        });
    });
}

// Marks the group starting at evg, with its start and end events, as inactive and returns the
// event after its end. For start A, an event, start B, end B, end A the depth runs 1, 1, 2, 1, 0.
// Without a matching end, the marking goes on to the end of the program and the end position is
// returned.
tagEVG CEventProgram::inactiveGroup(tagEVG evg) {
    // The nesting is counted rather than recursed into: a nested group start opens one more level
    // and its group end closes it, so only the matching group end closes this group.
    int depth = 0;
    for (; !evg.isEnd(); evg = evg.next()) {
        evg.setEvgFlags((evg.evgFlags() & EVGFLAGS_KEPT) | EVGFLAGS_INACTIVE);
        if (isGroupStart(evg)) {
            // The outermost start is not marked as having an inactive parent, since it is inactive
            // on its own account; the starts nested in it are.
            if (depth > 0)
                if (tagEVP p = groupParam(evg)) p.writeShort(0, p.readShort(0) | GRPFLAGS_PARENTINACTIVE);
            depth++;
        } else if (isGroupEnd(evg)) {
            if (--depth <= 0) return evg.next();
        }
    }
    return evg;
}

// ---------------------------------------------------------------------------------------------
// Object-list indexes

int16_t CEventProgram::get_OiListOffset(int16_t oi, int16_t type) const {
    // A qualifier is told apart by both its number and its object type, because the same number
    // may be listed once for each of several types. A plain handle is found by the handle alone.
    if (isQualifier(oi)) {
        for (int q = 0; q < nQualifiers; q++)
            if (qualifiers[q].qOi == oi && qualifiers[q].qType == type) return static_cast<int16_t>(q | 0x8000);
        // Not found gives the index just past the last one, which isLinkedOiList refuses: with 3
        // qualifiers this is 0x8003, as the valid ones are 0x8000 to 0x8002.
        return static_cast<int16_t>(nQualifiers | 0x8000);
    }
    int n = rhPtr != nullptr ? static_cast<int>(rhPtr->rhOiList.size()) : 0;
    for (int i = 0; i < n; i++) {
        const CObjInfo* info = rhPtr->rhOiList[i].get();
        if (info != nullptr && info->oilOi == oi) return static_cast<int16_t>(i);
    }
    // Not found gives the list's size. The cap keeps it from going past 0x7FFF, where it would
    // turn negative and read as a qualifier.
    return static_cast<int16_t>(std::min(n, 0x7FFF));
}

// Tells whether an index from get_OiListOffset refers to something present. A qualifier passes
// even when no type of the frame lists it; forEachOil then simply makes no call.
bool CEventProgram::isLinkedOiList(int16_t oiList) const {
    if (!isQualifier(oiList))
        return rhPtr != nullptr && oiList < static_cast<int>(rhPtr->rhOiList.size()) &&
               rhPtr->rhOiList[oiList] != nullptr;
    return oiList != -1 && (oiList & 0x7FFF) < nQualifiers;
}

// The first entry of the object-info list with this type answers for the whole type. With no such
// entry, or no run, the answer is true, so linking adds no QUICKSPR bit on its account.
bool CEventProgram::isTypeRealSprite(int16_t type) const {
    if (rhPtr == nullptr) return true;
    for (const auto& info : rhPtr->rhOiList) {
        if (!info || info->oilOi == -1 || info->oilType != type) continue;
        return (info->oilOEFlags & CObject::OEFLAG_SPRITES) != 0 && (info->oilOEFlags & OEFLAG_QUICKDISPLAY) == 0;
    }
    return true;
}

namespace {
// One cursor of the object-list iteration.
int16_t firstOil(const CEventProgram& prog, int16_t oiList, const int16_t*& ptr, int32_t& pos) {
    // A plain index leaves ptr null, so the iteration yields that index and then ends. For a
    // qualifier ptr stays on the start of its pairs while pos moves through them.
    ptr = nullptr;
    pos = 0;
    if (!prog.isLinkedOiList(oiList)) return NO_INDEX;
    if (!isQualifier(oiList)) return oiList;
    if (!prog.qualToOiList) return NO_INDEX;
    ptr = prog.qualToOiList[oiList & 0x7FFF].qoiList.get();
    // A qualifier that no type lists has no pairs at all, so its iteration ends before it starts.
    if (ptr == nullptr || ptr[0] == -1) return NO_INDEX;
    return ptr[1];
}
// Pairs are a handle and an index, so pos moves by 2 and the answer is the second half. At the end
// ptr becomes null, and further calls keep answering NO_INDEX instead of reading past the
// terminator.
int16_t nextOil(const int16_t*& ptr, int32_t& pos) {
    if (ptr == nullptr) return NO_INDEX;
    pos += 2;
    if (ptr[pos] == -1) {
        ptr = nullptr;
        return NO_INDEX;
    }
    return ptr[pos + 1];
}
}  // namespace

int16_t CEventProgram::qual_GetFirstOiList(int16_t oiList) { return firstOil(*this, oiList, qualOilPtr, qualOilPos); }
int16_t CEventProgram::qual_GetNextOiList() { return nextOil(qualOilPtr, qualOilPos); }
// The second cursor has its own pointer and position, so one iteration can run inside another.
// Starting a new iteration on a cursor drops the one it was on.
int16_t CEventProgram::qual_GetFirstOiList2(int16_t oiList) { return firstOil(*this, oiList, qualOilPtr2, qualOilPos2); }
int16_t CEventProgram::qual_GetNextOiList2() { return nextOil(qualOilPtr2, qualOilPos2); }

// Offsets are in bytes and the list holds 32-bit words, so offset 12 is word 3. Offset 0 can stand
// for "no list" because the every-tick list takes the start of eventPointers; the earliest other
// list begins at byte 4. The pointer lasts until eventPointers is next filled or cleared.
const int32_t* CEventProgram::eventListAt(uint32_t offset) const {
    if (offset == 0 || offset / 4 >= eventPointers.size()) return nullptr;
    return eventPointers.data() + offset / 4;
}

// ---------------------------------------------------------------------------------------------
// Collision and obstacle lists

void CEventProgram::addColList(int16_t oiList, int16_t oiNum, int16_t oiList2, int16_t oiNum2) {
    // Records that the first type collides with the second, in that direction only; linking calls
    // it again with the sides swapped. Qualifiers are expanded by recursion, first one side and
    // then the other, so two qualifiers of 2 types each end as 4 plain pairs. During a first-loop
    // fade-in nothing is gathered.
    if (rhPtr == nullptr || (rhPtr->rhGameFlags & CRun::GAMEFLAGS_FIRSTLOOPFADEIN) != 0) return;
    if (isQualifier(oiList)) {
        forEachOil(*this, oiList, [&](int16_t i) { addColList(i, rhPtr->rhOiList[i]->oilOi, oiList2, oiNum2); });
        return;
    }
    if (isQualifier(oiList2)) {
        forEachOil(*this, oiList2, [&](int16_t i) { addColList(oiList, oiNum, i, rhPtr->rhOiList[i]->oilOi); });
        return;
    }
    if (!isLinkedOiList(oiList) || !isLinkedOiList(oiList2)) return;
    if (oilColLists.size() < rhPtr->rhOiList.size()) oilColLists.resize(rhPtr->rhOiList.size());
    std::vector<int16_t>& list = oilColLists[oiList];
    // The list alternates handle and index, and the handle decides whether a type is already
    // there. Several events on the same two types thus leave one entry.
    for (size_t i = 0; i < list.size(); i += 2)
        if (list[i] == oiNum2) return;
    list.push_back(oiNum2);
    list.push_back(oiList2);
}

// Gives each type its gathered list as an array it owns, closed by a pair of -1, such as 12, 3,
// -1, -1. A type without entries keeps the null that step 1 of linking left. The work vectors are
// emptied afterwards.
void CEventProgram::finaliseColList() {
    if (rhPtr == nullptr) return;
    for (size_t i = 0; i < oilColLists.size() && i < rhPtr->rhOiList.size(); i++) {
        std::vector<int16_t>& list = oilColLists[i];
        CObjInfo* info = rhPtr->rhOiList[i].get();
        if (list.empty() || info == nullptr) continue;
        info->oilColList = std::make_unique<int16_t[]>(list.size() + 2);
        std::copy(list.begin(), list.end(), info->oilColList.get());
        info->oilColList[list.size()] = -1;
        info->oilColList[list.size() + 1] = -1;
    }
    oilColLists.clear();
}

namespace {
// The inner casts to 16 bits stop a negative value from spreading its sign over the upper half: 1
// and -1 give 0x0001FFFF, not 0xFFFFFFFF.
uint32_t pairKey(int16_t a, int16_t b) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(a)) << 16) | static_cast<uint16_t>(b);
}
}  // namespace

// Adds the pair of oi and each type of oiList to colBuffer as an obstacle. The set of pairs spans
// the whole link, so a pair met in several events is stored once without a search through the
// buffer.
int32_t CEventProgram::make_ColList2(int32_t pos, int16_t oi, int16_t oiList) {
    forEachOil(*this, oiList, [&](int16_t i) {
        int16_t other = rhPtr->rhOiList[i]->oilOi;
        if (!colBufferPairs.insert(pairKey(oi, other)).second) return;
        colBuffer.push_back(oi);
        colBuffer.push_back(other);
    });
    return static_cast<int32_t>(colBuffer.size());
}

// Gathers what can stop the type with handle oi in this event, reading the event's conditions.
// Each result is a pair in colBuffer: oi, then either the handle of an obstacle type or a negative
// flag word. The conditions must already have their object-list indexes.
int32_t CEventProgram::make_ColList1(tagEVG evg, int32_t pos, int16_t oi) {
    auto hasHandle = [&](int16_t oiList) {
        bool found = false;
        forEachOil(*this, oiList, [&](int16_t i) { found = found || rhPtr->rhOiList[i]->oilOi == oi; });
        return found;
    };
    // Stores a flag word for oi, provided the condition's object covers that type. Step 10 later
    // ORs these words together, so repeats of one do no harm.
    auto append = [&](int16_t oiList, int16_t value) {
        forEachOil(*this, oiList, [&](int16_t i) {
            if (rhPtr->rhOiList[i]->oilOi != oi) return;
            colBuffer.push_back(oi);
            colBuffer.push_back(value);
            colBufferPairs.insert(pairKey(oi, value));
        });
    };
    tagEVT cnd = evg.firstEvent();
    for (int c = 0; c < evg.evgNCond(); c++, cnd = cnd.next()) {
        if (cnd.evtType() < 2) continue;
        switch (cnd.evtNum()) {
            case CNDL_OUTPLAYFIELD:
                // The border bits of the condition's parameter join the sign bit: bits 0x0003 are
                // stored as 0x8003.
                append(cnd.evtOiList(), static_cast<int16_t>(firstShort(cnd) | OILIMITFLAGS_QUICKEXT));
                break;
            case CNDL_BACKDROP: append(cnd.evtOiList(), OILIMITFLAGS_QUICKEXT | OILIMITFLAGS_BACKDROPS); break;
            case CNDL_COLLISION: {
                tagEVP p = objectParam(cnd, 0);
                if (!p) break;
                // The stopped type may stand on either side of the collision; the types on the
                // other side become its obstacles. When it is on both sides, the condition's own
                // object is taken as its side.
                if (hasHandle(cnd.evtOiList()))
                    make_ColList2(pos, oi, p.oiList());
                else if (hasHandle(p.oiList()))
                    make_ColList2(pos, oi, cnd.evtOiList());
                break;
            }
            default: break;
        }
    }
    return static_cast<int32_t>(colBuffer.size());
}

// ---------------------------------------------------------------------------------------------
// Linking

namespace {

// The registration walk of steps 8 and 9: the branch heads of each event and where they go.
class Registrar {
public:
    // The slice vectors are held by reference and must outlive the registrar. Both walks use the
    // same vectors, so that they resolve the same slots.
    Registrar(CEventProgram& program, const std::vector<int32_t>& starts, const std::vector<int32_t>& sizes)
        : prog(program), sliceStart(starts), sliceSize(sizes) {}

    // Visits every branch head of the events that link, calling add(slot or -1 for the every-tick
    // list, group offset, condition offset).
    template <typename Add>
    void walk(const std::vector<bool>& linked, Add&& add) {
        // linked holds one entry per event in the order forEachGroup visits them, so the index
        // moves on even for events that do not link.
        size_t index = 0;
        forEachGroup(prog, [&](tagEVG evg) {
            bool links = linked[index++];
            // The OR flag is rebuilt on each walk from the markers found, so an event without
            // markers ends up without it.
            evg.setEvgFlags(evg.evgFlags() & ~EVGFLAGS_ORINGROUP);
            int32_t firstMarker = 0;
            bool head = true;
            tagEVT cnd = evg.firstEvent();
            for (int c = 0; c < evg.evgNCond(); c++, cnd = cnd.next()) {
                int32_t code = cnd.evtCode();
                // A marker is not registered itself; it makes the condition after it a head. For
                // A, B, marker, C the heads are A and C, and B is reached by evaluation from A.
                if (code == CND_ORLOGICAL || code == CND_ORFILTER) {
                    uint16_t flags = evg.evgFlags() | EVGFLAGS_ORINGROUP;
                    if (firstMarker == 0) {
                        firstMarker = code;
                        if (code == CND_ORLOGICAL) flags |= EVGFLAGS_ORLOGICAL;
                    } else if (code != firstMarker) {
                        // computeOrGroup ends a branch at one marker code only. Giving later
                        // markers the code of the first keeps it from running through a separator
                        // of the other kind into the next branch.
                        cnd.setEvtCode(firstMarker);
                    }
                    evg.setEvgFlags(flags);
                    head = true;
                    continue;
                }
                if (head && links) registerHead(evg, cnd, add);
                head = false;
            }
        });
    }

private:
    template <typename Add>
    void registerHead(tagEVG evg, tagEVT cnd, Add& add) {
        // Offsets from the start of the program are stored rather than pointers; computeEventList
        // adds them to its base again.
        int32_t group = static_cast<int32_t>(evg.p - prog.pEvents.get());
        int32_t offset = static_cast<int32_t>(cnd.p - prog.pEvents.get());
        // This entry is additional: the head is also registered under its own code below, so that
        // a trigger can still raise it.
        if ((cnd.evtFlags() & EVFLAGS_ALWAYS) != 0) add(-1, group, offset);
        int16_t type = cnd.evtType();
        int16_t num = cnd.evtNum();
        if (type < 0) {
            // Types below OBJ_PLAYER have no slice, so nothing is registered for them.
            if (type >= OBJ_PLAYER) addSlot(-type - 1, num, group, offset, add);
            return;
        }
        forEachOil(prog, cnd.evtOiList(), [&](int16_t i) { addSlot(7 + i, num, group, offset, add); });
        // A collision is registered under the types of both sides, so either one finds it among
        // its own events. A type on both sides is registered once, as a second entry would run the
        // event twice for one collision.
        if (type >= 2 && num == CNDL_COLLISION) {
            tagEVP p = objectParam(cnd, 0);
            if (!p) return;
            forEachOil(prog, p.oiList(), [&](int16_t i) {
                bool own = false;
                forEachOil(prog, cnd.evtOiList(), [&](int16_t j) { own = own || i == j; });
                if (!own) addSlot(7 + i, num, group, offset, add);
            });
        }
    }

    // Slice k: 0 to 6 the system types -1 to -7, 7 + i the entry i of the object-info list. A number
    // beyond its slice has no slot and registers nothing.
    template <typename Add>
    void addSlot(int slice, int16_t num, int32_t group, int32_t offset, Add& add) {
        // The slot is the negated condition number: number -14 in a slice that starts at 100 goes
        // to slot 114. Slot 0 stays unused, and a number of 0 or above is refused.
        int32_t s = -static_cast<int32_t>(num);
        if (s < 1 || s >= sliceSize[slice]) return;
        add(sliceStart[slice] + s, group, offset);
    }

    CEventProgram& prog;
    const std::vector<int32_t>& sliceStart;
    const std::vector<int32_t>& sliceSize;
};

}  // namespace

// Rebuilds the index that leads from a condition code to its events. A slot of listPointers holds
// the byte offset of a list in eventPointers, and the list holds pairs of event and condition
// offsets closed by -1. prepareProgram must have run on the event records before. Pointers into
// the earlier lists are invalid after this call, and steps 11 to 13 set the ones kept here anew.
int32_t CEventProgram::assemblePrograms() {
    if (rhPtr == nullptr) return 0;
    CRun& run = *rhPtr;
    auto& oil = run.rhOiList;
    // Object-list indexes are 16-bit with the high bit taken by qualifiers, which bounds the
    // entries that can be addressed.
    const int nOil = static_cast<int>(std::min<size_t>(oil.size(), 0x7FFF));

    // 1. The types' run data. The action runs count again from 0, so what a type kept of an action
    // run before this link (its iteration and its extent) must not answer for a run of the same
    // number after it.
    rh2ActionCount = 0;
    forgetStamped();
    for (int i = 0; i < nOil; i++) {
        CObjInfo* info = oil[i].get();
        if (info == nullptr || info->oilOi == -1) continue;
        info->oilActionCount = -1;
        info->oilExtentCount = -1;
        // The action stamps count from 0 again: no list holds the type under one of them.
        info->oilStampedAt[0] = info->oilStampedAt[1] = -1;
        // The steps below OR bits into the limit flags and attach lists where there is something
        // to attach, so each type has to start with nothing.
        info->oilLimitFlags = 0;
        info->oilLimitList = -1;
        info->oilColList.reset();
    }

    // 2. Qualifiers: the types of the qualifier's object type that list it.
    qualToOiList.reset();
    if (nQualifiers > 0) {
        qualToOiList = std::make_unique<CQualToOiList[]>(static_cast<size_t>(nQualifiers));
        std::vector<int16_t> pairs;
        for (int q = 0; q < nQualifiers; q++) {
            CQualToOiList& qoi = qualToOiList[q];
            qoi.init();
            pairs.clear();
            // Object types list qualifier numbers without the high bit, so it is taken off before
            // comparing.
            int16_t number = qualifiers[q].qOi & 0x7FFF;
            for (int i = 0; i < nOil; i++) {
                const CObjInfo* info = oil[i].get();
                if (info == nullptr || info->oilOi == -1 || info->oilType != qualifiers[q].qType) continue;
                for (int16_t slot : info->oilQualifiers) {
                    if (slot == -1) break;
                    if (slot == number) {
                        pairs.push_back(info->oilOi);
                        pairs.push_back(static_cast<int16_t>(i));
                    }
                }
            }
            if (!pairs.empty()) {
                qoi.qoiList = std::make_unique<int16_t[]>(pairs.size() + 2);
                std::copy(pairs.begin(), pairs.end(), qoi.qoiList.get());
                qoi.qoiList[pairs.size()] = -1;
                qoi.qoiList[pairs.size() + 1] = -1;
                // The count is in 16-bit values, not types: two types give 4. The closing pair is
                // not included.
                qoi.nQoi = static_cast<int16_t>(std::min<size_t>(pairs.size(), 0x7FFF));
            }
            qoi.qoiActionCount = -1;
        }
    }

    // 3. Work buffers. The first linking after a load converts the string constants.
    colBuffer.clear();
    colBufferPairs.clear();
    oilColLists.assign(oil.size(), {});
    // The presence of allocatedStrings marks a program whose constants are converted. Later links
    // leave the string tokens alone, and the indexes written into them stay valid because the
    // texts are kept.
    bool convertStrings = !allocatedStrings;
    if (convertStrings) allocatedStrings = std::make_unique<CArrayList<std::u16string>>();
    bool unicode = app != nullptr && app->bUnicode;

    // 4 and 5. Object-list indexes, strings, event flags and limit data, event by event. An event
    // that refers to an object type or a qualifier the frame does not have is not registered.
    std::vector<bool> linked;
    bool damaged = false;
    auto orLimits = [&](int16_t oiList, int16_t bits) {
        forEachOil(*this, oiList, [&](int16_t i) { oil[i]->oilLimitFlags |= bits; });
    };
    forEachGroup(*this, [&](tagEVG evg) {
        bool ok = true;
        // An unresolved index is still written to the record; forEachOil makes no call for it, so
        // the limit and collision data below stay free of it. The event as a whole is marked as
        // not linking.
        auto link = [&](int16_t oi, int16_t type) {
            int16_t index = get_OiListOffset(oi, type);
            if (!isLinkedOiList(index)) ok = false;
            return index;
        };
        uint16_t add = 0;
        bool once = false;
        forEachRecord(evg, [&](tagEVT evt, bool) {
            evt.setEvtFlags(evt.evtFlags() & ~0x80);
            // Negative types are the system ones, whose records refer to no object.
            if (evt.evtType() >= 0) evt.setEvtOiList(link(evt.evtOi(), evt.evtType()));
            tagEVP p = evt.firstParam();
            for (int i = 0; i < evt.evtNParams(); i++, p = p.next()) {
                int16_t code = p.evpCode();
                switch (code) {
                    case PARAM_OBJECT: p.setOiList(link(p.oi(), p.type())); break;
                    case PARAM_CREATE: {
                        // A qualifier names no single object type, so no layout entry can be
                        // chosen for it and -1 is stored. For a plain handle the first layout
                        // entry of that type is taken.
                        int16_t handle = p.createOi();
                        if (isQualifier(handle)) {
                            p.setCreateLoHandle(-1);
                        } else if (run.rhFrame != nullptr && run.rhFrame->LOList) {
                            for (const CLO& lo : run.rhFrame->LOList->list) {
                                if (lo.loOiHandle == handle) {
                                    p.setCreateLoHandle(lo.loHandle);
                                    break;
                                }
                            }
                        }
                        // A create parameter also holds a position, whose parent object is linked
                        // like that of the other position parameters.
                        [[fallthrough]];
                    }
                    case PARAM_POSITION:
                    case PARAM_SHOOT:
                    case PARAM_POSITION2: {
                        tagPPA pos = p.position();
                        // A parent of -1 means that the position depends on no object. Passing it
                        // to link would find nothing and keep a valid event from being registered.
                        if (pos.posOINUMParent() != -1)
                            pos.setPosOiList(link(pos.posOINUMParent(), pos.posTypeParent()));
                        break;
                    }
                    case PARAM_COUNTER: p.writeInt(0, 0); break;
                    default:
                        if (!isExpressionParam(code)) break;
                        for (tagEXP t = p.firstToken(); !t.isEnd(); t = t.next()) {
                            // An ending token in operator position may carry an object type and no data.
                            if (t.expType() >= 1 && t.expSize() >= tagEXP::HEADER + 4) {
                                t.setExpOiList(link(t.expOi(), t.expType()));
                            } else if (convertStrings && t.expCode() == EXP_STRING) {
                                // Indexes are 16-bit: a constant beyond them has none.
                                int index = allocatedStrings->size();
                                allocatedStrings->add(new std::u16string(constantText(t, unicode)));
                                t.setExpStringIndex(index <= 0x7FFF ? index : -1);
                            }
                        }
                        break;
                }
            }
        });

        // This second walk must follow the first: a stop action makes make_ColList1 read the
        // object-list indexes of all the event's conditions, and a collision reads that of its
        // parameter.
        forEachRecord(evg, [&](tagEVT evt, bool condition) {
            int16_t type = evt.evtType();
            int16_t num = evt.evtNum();
            int32_t code = evt.evtCode();
            if (code == CND_ONCE) once = true;
            // These conditions belong to the keyboard type, so they are handled before the test on
            // type below. The object the pointer is tested against is in a parameter, and its
            // types are marked as needing collision tests.
            if (code == CND_MOUSEOVEROBJECT || code == CND_CLICKONOBJECT) {
                if (tagEVP p = objectParam(evt, code == CND_MOUSEOVEROBJECT ? 0 : 1))
                    orLimits(p.oiList(), OILIMITFLAGS_QUICKCOL);
                return;
            }
            if (type < 2) return;
            if (!condition) {
                // call_Actions reads this flag to set up a shuffle list for the run.
                if (num == ACTL_SHUFFLE) add |= EVGFLAGS_SHUFFLE;
                if (num == ACTL_STOP || num == ACTL_BOUNCE) {
                    add |= EVGFLAGS_STOPINGROUP;
                    // The action may address a qualifier, so the obstacles are gathered separately
                    // for each type it covers.
                    forEachOil(*this, evt.evtOiList(), [&](int16_t i) {
                        make_ColList1(evg, static_cast<int32_t>(colBuffer.size()), oil[i]->oilOi);
                    });
                }
                return;
            }
            switch (num) {
                case CNDL_COLLISION:
                case CNDL_OVERLAP: {
                    tagEVP p = objectParam(evt, 0);
                    if (!p) break;
                    int16_t bits = num == CNDL_COLLISION ? (OILIMITFLAGS_QUICKCOL | OILIMITFLAGS_ONCOLLIDE)
                                                         : OILIMITFLAGS_QUICKCOL;
                    if (num == CNDL_COLLISION) {
                        // Entered both ways, so that each of the two types lists the other.
                        addColList(evt.evtOiList(), evt.evtOi(), p.oiList(), p.oi());
                        addColList(p.oiList(), p.oi(), evt.evtOiList(), evt.evtOi());
                    }
                    // Each side is judged by the other: a type gets the QUICKSPR bit when its
                    // partner is not a real sprite, whatever it is itself.
                    orLimits(evt.evtOiList(), bits | (isTypeRealSprite(p.type()) ? 0 : OILIMITFLAGS_QUICKSPR));
                    orLimits(p.oiList(), bits | (isTypeRealSprite(type) ? 0 : OILIMITFLAGS_QUICKSPR));
                    break;
                }
                case CNDL_BACKDROP: orLimits(evt.evtOiList(), OILIMITFLAGS_QUICKBACK); break;
                case CNDL_OUTPLAYFIELD:
                case CNDL_INPLAYFIELD: orLimits(evt.evtOiList(), OILIMITFLAGS_QUICKBORDER); break;
                default: break;
            }
        });
        // The once flag is carried over only for an event that still has a once condition; the
        // other relinked flags come from add alone.
        uint16_t flags = evg.evgFlags() & ~EVGFLAGS_RELINKED;
        if (once) flags |= evg.evgFlags() & EVGFLAGS_ONCE;
        evg.setEvgFlags(flags | add);
        // One entry for each event, linked or not, which keeps the vector in step with the
        // registrar's walk.
        linked.push_back(ok);
        damaged = damaged || !ok;
    });
    if (damaged)
        platform::logFormat("Event program damaged: %@", "an event names an object the frame does not have");

    // 7. Slices of listPointers: the system types -7 to -1, then each entry of the object-info list.
    // A system slice holds slot 0 and one slot per condition number.
    std::vector<int32_t> sliceStart(7 + oil.size()), sliceSize(7 + oil.size());
    int32_t total = 0;
    // The slices lie in type order, so k falls from 6 to 0 while the start rises. A system type
    // with 3 conditions takes 4 slots, slot 0 included.
    for (int type = OBJ_PLAYER; type <= OBJ_SYSTEM; type++) {
        int k = -type - 1;
        sliceStart[k] = total;
        sliceSize[k] = nConditions[type + 7] + 1;
        total += sliceSize[k];
    }
    for (size_t i = 0; i < oil.size(); i++) {
        int32_t size = 0;
        // An empty entry keeps a slice of size 0, so later entries still stand at 7 plus their
        // index and nothing can be registered under it.
        if (const CObjInfo* info = oil[i].get()) {
            int16_t type = info->oilType;
            int32_t own = 0;
            // From 32 on the types are extensions, whose loader knows how many conditions they
            // have; without a loader the type gets the common slots alone.
            if (type >= 32)
                own = app != nullptr && app->extLoader ? app->extLoader->getNumberOfConditions(type) : 0;
            else if (type >= -7 && type + 7 < NUMBEROF_CONDITIONTYPES)
                own = nConditions[type + 7];
            size = std::max<int32_t>(own, 0) + OBJECT_CONDITIONS;
        }
        sliceStart[7 + i] = total;
        sliceSize[7 + i] = size;
        total += size;
    }

    // 8. Count the registrations.
    Registrar registrar(*this, sliceStart, sliceSize);
    // The first walk counts, so that the second can write each list into a place of the right size
    // without moving anything.
    std::vector<int32_t> counts(static_cast<size_t>(total), 0);
    int32_t alwaysCount = 0;
    registrar.walk(linked, [&](int32_t slot, int32_t, int32_t) { (slot < 0 ? alwaysCount : counts[slot])++; });

    // 9. Lay out the lists: the every-tick list first, with its end even when empty.
    listPointers.assign(static_cast<size_t>(total), 0);
    // A list of n entries takes 2n + 1 words. With 1 every-tick entry, then slots of 2 and 1
    // entries, the lists start at words 0, 3 and 8, the slots hold byte offsets 12 and 32, and 11
    // words are used in all.
    size_t words = 2 * static_cast<size_t>(alwaysCount) + 1;
    std::vector<int32_t> writePos(static_cast<size_t>(total), 0);
    for (int32_t s = 0; s < total; s++) {
        if (counts[s] == 0) continue;
        listPointers[s] = static_cast<uint32_t>(4 * words);
        writePos[s] = static_cast<int32_t>(words);
        words += 2 * static_cast<size_t>(counts[s]) + 1;
    }
    // Filling with -1 puts each terminator in place beforehand, as the second walk writes pairs
    // alone.
    eventPointers.assign(words, -1);
    int32_t alwaysPos = 0;
    // Both walks meet the same heads in the same order. Each list thus keeps program order, and
    // the branches of one event stay side by side, which computeOrGroup relies on to handle them
    // as one event.
    registrar.walk(linked, [&](int32_t slot, int32_t group, int32_t offset) {
        int32_t& pos = slot < 0 ? alwaysPos : writePos[slot];
        eventPointers[pos++] = group;
        eventPointers[pos++] = offset;
    });

    // 10. The types' event slots, wrapping borders and obstacle lists.
    limitBuffer.clear();
    std::vector<int16_t> obstacles;
    for (int i = 0; i < nOil; i++) {
        CObjInfo* info = oil[i].get();
        if (info == nullptr) continue;
        // A byte offset to slot 0 of the type's slice in listPointers, like the offsets the slots
        // themselves hold.
        info->oilEvents = static_cast<uint32_t>(4 * sliceStart[7 + i]);
        // Wrapping borders and obstacles are worked out for types that can move; the others keep
        // the empty values from step 1.
        if ((info->oilOEFlags & CObject::OEFLAG_MOVEMENTS) == 0) continue;
        info->oilWrap = 0;
        if (-CNDL_OUTPLAYFIELD < sliceSize[7 + i]) {
            // Subtracting -12 leads to slot 12, the list of events headed by the
            // leaving-the-playfield condition for this type.
            const int32_t* list = eventListAt(listPointers[sliceStart[7 + i] - CNDL_OUTPLAYFIELD]);
            for (; list != nullptr && list[0] != -1; list += 2) {
                tagEVG evg{pEvents.get() + list[0]};
                tagEVT act = evg.firstAction();
                for (int a = 0; a < evg.evgNAct(); a++, act = act.next()) {
                    if (act.evtCode() == evrec::makeCode(info->oilType, ACTL_WRAP)) {
                        // The borders named by the condition become wrapping borders when the same
                        // event wraps this object type. Bits from several events add up, and one
                        // wrap action in an event is enough.
                        info->oilWrap |= static_cast<uint8_t>(firstShort(tagEVT{pEvents.get() + list[1]}));
                        break;
                    }
                }
            }
        }
        obstacles.clear();
        for (size_t c = 0; c + 1 < colBuffer.size(); c += 2) {
            if (colBuffer[c] != info->oilOi) continue;
            int16_t value = colBuffer[c + 1];
            // Negative values are flag words from make_ColList1, so 0x8003 goes into the limit
            // flags, while the rest are handles of obstacle types. Each handle is kept once.
            if (value < 0)
                info->oilLimitFlags |= value;
            else if (std::find(obstacles.begin(), obstacles.end(), value) == obstacles.end())
                obstacles.push_back(value);
        }
        if (!obstacles.empty()) {
            // An index is stored rather than a pointer, because limitBuffer may move as later
            // types add to it. Each type's part ends with -1, and types without obstacles keep -1
            // as their index.
            info->oilLimitList = static_cast<int32_t>(limitBuffer.size());
            limitBuffer.insert(limitBuffer.end(), obstacles.begin(), obstacles.end());
            limitBuffer.push_back(-1);
        }
    }

    // 11. The work buffer goes; the system types' slots.
    colBuffer.clear();
    colBuffer.shrink_to_fit();
    colBufferPairs.clear();
    // These point into listPointers and hold until it is filled or cleared again. Entry k is the
    // slice of system type -k, so a caller reaches a condition by subtracting its negative number.
    rhEvents[0] = listPointers.data();
    for (int k = 1; k <= 7; k++) rhEvents[k] = listPointers.data() + sliceStart[k - 1];

    // 12. The objects already created take their type's data.
    int32_t frameFlags = run.rhFrame != nullptr ? run.rhFrame->leFlags : 0;
    for (int i = 0; i < nOil; i++) {
        CObjInfo* info = oil[i].get();
        if (info == nullptr) continue;
        int16_t number = info->oilObject;
        // A type's objects are chained by number and a negative number ends the chain. The guard
        // allows no more steps than there are places in the object list, so a chain that loops
        // still ends.
        for (size_t guard = 0; number >= 0 && guard < run.rhObjectList.size(); guard++) {
            if (static_cast<size_t>(number) >= run.rhObjectList.size()) break;
            CObject* ho = run.rhObjectList[number];
            if (ho == nullptr) break;
            ho->hoEvents = listPointers.data() + sliceStart[7 + i];
            ho->hoOiList = info;
            uint16_t limits = static_cast<uint16_t>(info->oilLimitFlags);
            ho->hoLimitFlags = limits;
            if (ho->rom) ho->rom->rmWrapping = info->oilWrap;
            // A sprite whose type no linked event tests for collisions drops out of sprite
            // collision tests, which spares the work.
            if ((ho->hoOEFlags & CObject::OEFLAG_SPRITES) != 0 && (limits & OILIMITFLAGS_QUICKCOL) == 0 && ho->ros)
                ho->ros->setSpriteColFlag(false);
            // Objects with the manual flag keep their collision bit as it is. For the others it is
            // worked out again: the need for backdrops counts only when the frame has its
            // collision mask, the need for objects or borders counts by itself.
            if ((ho->hoOEFlags & OEFLAG_MANUALSLEEP) == 0) {
                ho->hoOEFlags &= ~OEFLAG_COLLISIONS;
                if (((limits & OILIMITFLAGS_QUICKBACK) != 0 && (frameFlags & CRunFrame::LEF_TOTALCOLMASK) != 0) ||
                    (limits & (OILIMITFLAGS_QUICKCOL | OILIMITFLAGS_QUICKBORDER)) != 0)
                    ho->hoOEFlags |= OEFLAG_COLLISIONS;
            }
            number = ho->hoNumNext;
        }
    }

    // 13. The collision lists take their final form; the every-tick and timer lists; no event is
    // held back by an every-period restriction.
    finaliseColList();
    // A time of 0 means that none is set, so call_Actions lets the next run through at once and
    // starts the period from there.
    std::fill(everyNextTime.begin(), everyNextTime.end(), 0u);
    // Without entries the pointer stays null, and computeEventList returns at once for a null
    // list.
    rhEventAlways = alwaysCount > 0 ? eventPointers.data() : nullptr;
    int32_t timerSlot = sliceStart[-OBJ_TIMER - 1] - NUM_TIMERBASE;
    rh4TimerEventsBase =
        -NUM_TIMERBASE < sliceSize[-OBJ_TIMER - 1] ? eventListAt(listPointers[timerSlot]) : nullptr;
    // Set last, since onMouseButton takes it as the sign that the lists can be used.
    bReady = true;
    return 0;
}

void CEventProgram::unBranchPrograms() {
    // The lists go first and the objects' pointers into them are cleared right after, with no
    // event run in between.
    freeLinkedLists();
    // The objects that outlive the lists (a frame whose fade-in has not ended) must not reach them.
    if (rhPtr != nullptr)
        for (CObject* ho : rhPtr->rhObjectList)
            if (ho != nullptr) ho->hoEvents = nullptr;
}

// Frees what assemblePrograms built but leaves the event records and the converted strings, so the
// program can be linked again with the string indexes in its tokens still valid.
void CEventProgram::freeLinkedLists() {
    if (qualToOiList)
        for (int q = 0; q < nQualifiers; q++) qualToOiList[q].dealloc();
    qualToOiList.reset();
    limitBuffer.clear();
    limitBuffer.shrink_to_fit();
    listPointers.clear();
    listPointers.shrink_to_fit();
    eventPointers.clear();
    eventPointers.shrink_to_fit();
    // These pointers lead into the vectors just released, so they are cleared with them, as are
    // the two qualifier cursors.
    rhEvents.fill(nullptr);
    rhEventAlways = nullptr;
    rh4TimerEventsBase = nullptr;
    qualOilPtr = qualOilPtr2 = nullptr;
    forgetStamped();
    // A raise under way gives back no qualifier of the lists just freed.
    for (KeptQualifier& kq : keptQualifiers) kq.qoil = nullptr;
    // From here mouse input is ignored until the program is linked again.
    bReady = false;
}
