/*
 * Decodes the parameters of one condition or action record for an extension. initialize walks the
 * record once and notes where each parameter starts; the readers then fetch a parameter by number
 * and either take bytes stored in it or hand it to the run for evaluation as an expression. Reads
 * of stored values are bounded by sizeOf, which is 0 for an empty view, so a missing parameter
 * needs no separate test in most readers. The action reader also keeps the record's repeat flag up
 * to date, while the condition reader adds comparisons.
 */
#include <algorithm>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CFile.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CSystemConditions.h"
#include "CValue.h"
#include "PositionParam.h"
#include "Helpers.h"
#include "StringUtilities.h"

namespace {
constexpr int32_t DATA = tagEVP::HEADER;  // a parameter's data begins after its size and code
const std::u16string EMPTY;

int32_t sizeOf(tagEVP p) { return p ? std::max<int32_t>(p.evpSize(), 0) : 0; }
// The two bytes required after the header are the comparison code that compareValues reads from
// there.
bool isExpression(tagEVP p) { return p && sizeOf(p) >= DATA + 2 && isExpressionParam(p.evpCode()); }
bool unicodeOf(const CRun* rh) { return rh != nullptr && rh->rhApp != nullptr && rh->rhApp->bUnicode; }

// The NUL-terminated string from the offset to the parameter's end at most.
std::u16string storedString(tagEVP p, int32_t offset, bool unicode) {
    int32_t size = sizeOf(p);
    if (offset >= size) return {};
    const uint8_t* start = p.p + offset;
    auto length = static_cast<size_t>(size - offset);
    if (unicode) {
        std::u16string s;
        // Takes whole 16-bit units only: of 5 remaining bytes, two units are read and the odd last
        // byte is ignored.
        for (size_t i = 0; i + 1 < length; i += 2) {
            auto c = static_cast<char16_t>(start[i] | (start[i + 1] << 8));
            if (c == 0) break;
            s.push_back(c);
        }
        return s;
    }
    size_t n = 0;
    while (n < length && start[n] != 0) n++;
    return decodeWindows1252(start, n);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The parameters of the record

void CExtensionReader::initialize(tagEVT evt) {
    // Parameters past MAX_PARAMS are dropped, which keeps the writes below inside pParams.
    int32_t count = evt.p != nullptr ? std::min<int32_t>(evt.evtNParams(), MAX_PARAMS) : 0;
    tagEVP p = count > 0 ? evt.firstParam() : tagEVP{};
    nParams = count;
    // Only the record's own are set: param() answers none past nParams.
    for (int32_t i = 0; i < count; i++) {
        pParams[i] = p;
        p = p.next();
    }
}

tagEVP CExtensionReader::param(int32_t num) const {
    if (num < 0 || num >= nParams) return tagEVP{};
    return pParams[num];
}

uint8_t CExtensionReader::byteAt(tagEVP p, int32_t offset) {
    return offset >= 0 && offset < sizeOf(p) ? p.p[offset] : 0;
}
int16_t CExtensionReader::shortAt(tagEVP p, int32_t offset) {
    // Little-endian and signed: the bytes FE FF give 0xFFFE, which is -2. When only the low byte
    // lies inside the parameter, the high one counts as 0.
    return static_cast<int16_t>(byteAt(p, offset) | (byteAt(p, offset + 1) << 8));
}
int32_t CExtensionReader::intAt(tagEVP p, int32_t offset) {
    // Starts at the highest byte and shifts in an unsigned value, so a set top bit is well defined
    // until the final cast.
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | byteAt(p, offset + i);
    return static_cast<int32_t>(v);
}

// ---------------------------------------------------------------------------------------------
// Readers common to both

int32_t CExtensionReader::expressionInt(CRun* rh, tagEVP p) const {
    // An empty view is no expression, so the readers that fall back to this can pass a missing
    // parameter and get 0.
    return rh != nullptr && isExpression(p) ? rh->get_EventExpressionInt(p) : 0;
}

int32_t CExtensionReader::getParamExpression(CRun* rh, int32_t num) const { return expressionInt(rh, param(num)); }

double CExtensionReader::getParamExpDouble(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    return rh != nullptr && isExpression(p) ? rh->get_EventExpressionDouble(p) : 0.0;
}

const std::u16string& CExtensionReader::getParamExpString(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    if (rh == nullptr) return EMPTY;
    // The function answers a reference, so even the empty result needs a string that outlives the
    // call; here the run holds it.
    if (!isExpression(p)) return rh->getTempString(u"")->getString();
    return rh->get_EventExpressionString(p);
}

int32_t CExtensionReader::getParamTime(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    if (p && p.evpCode() == PARAM_TIME) return intAt(p, DATA);
    return expressionInt(rh, p);
}

int32_t CExtensionReader::storedShortOrExpression(CRun* rh, int32_t num, int16_t code) const {
    tagEVP p = param(num);
    if (p && p.evpCode() == code) return shortAt(p, DATA);
    return expressionInt(rh, p);
}

int32_t CExtensionReader::getParamColour(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    // Stored colours and expression values both go through the same exchange below: 0x00112233
    // becomes 0x00332211.
    int32_t c = p && p.evpCode() == PARAM_COLOUR ? intAt(p, DATA) : expressionInt(rh, p);
    return static_cast<int32_t>(swapRedBlue(static_cast<uint32_t>(c)) & 0x00FFFFFFu);
}

// The name is taken by value, so it is complete before the old string in the slot is destroyed.
// Callers have already checked rh for null.
const std::u16string& CExtensionReader::storeFilename(CRun* rh, std::u16string name) const {
    rh->rhTempString = std::make_unique<std::u16string>(std::move(name));
    return *rh->rhTempString;
}

const std::u16string& CExtensionReader::getParamFilename(CRun* rh, int32_t num) const {
    if (rh == nullptr) return EMPTY;
    tagEVP p = param(num);
    if (p && p.evpCode() == PARAM_FILENAME) return storeFilename(rh, storedString(p, DATA, unicodeOf(rh)));
    return storeFilename(rh, getParamExpString(rh, num));
}

const std::u16string& CExtensionReader::getParamFilename2(CRun* rh, int32_t num) const {
    if (rh == nullptr) return EMPTY;
    tagEVP p = param(num);
    if (p && p.evpCode() == PARAM_FILENAME2) return storeFilename(rh, storedString(p, DATA, false));
    return storeFilename(rh, getParamExpString(rh, num));
}

// ---------------------------------------------------------------------------------------------
// The action reader

void CActExtension::initialize(tagEVT evt) {
    // The record itself is kept too, because getParamObject and askRepeat read and write its
    // flags.
    pEvent = evt;
    CExtensionReader::initialize(evt);
}

CObject* CActExtension::getParamObject(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    if (!p || rh == nullptr || rh->rhEvtProg == nullptr || pEvent.p == nullptr) return nullptr;
    // The action repeats while any of its types has further instances: the extension's own type
    // (read by the dispatch before this call) or the type of any object or position parameter.
    // The selection sets the repeat flag for the parameter's type alone, so a repeat asked for
    // earlier in this call is asked for again.
    const bool repeats = (pEvent.evtFlags() & ACTFLAGS_REPEAT) != 0;
    CObject* ho = rh->rhEvtProg->get_ParamActionObjects(shortAt(p, DATA), pEvent);
    if (repeats) askRepeat(rh);
    return ho;
}

// The flag is added to those already set in the record, and the engine's loop switch is turned on
// beside it. Both callers have checked rh and the record.
void CActExtension::askRepeat(CRun* rh) const {
    pEvent.setEvtFlags(pEvent.evtFlags() | ACTFLAGS_REPEAT);
    if (rh->rhEvtProg != nullptr) rh->rhEvtProg->rh2ActionLoop = true;
}

uint32_t CActExtension::getParamPosition(CRun* rh, int32_t num, bool* placed) const {
    // Cleared first, so that each early return below reports that nothing was placed.
    if (placed != nullptr) *placed = false;
    tagEVP p = param(num);
    // The position is resolved from the record as a whole and not through the bounded byte
    // readers, so all of it must lie inside the parameter.
    if (!p || rh == nullptr || pEvent.p == nullptr || sizeOf(p) < DATA + tagPPA::SIZE) return 0;
    CPositionInfo info;
    if (!resolvePositionParam(rh, p.position(), 0, info)) return 0;
    // Relative to a parent type with further selected instances: the action runs again for each,
    // as the create action does. A position that asks for no further pass leaves the flag as the
    // object readers of this call set it, so an object parameter's further instances still repeat it.
    if (info.bRepeat) askRepeat(rh);
    if (placed != nullptr) *placed = true;
    // x = 100 and y = 50 pack to 50 * 65536 + 100 = 3276900. The point (0, 0) packs to 0 as well,
    // so only `placed` tells it from a failure.
    return static_cast<uint32_t>(makeLong(info.x, info.y));
}

std::unique_ptr<CFile> CActExtension::getParamExtension(CRun* rh, int32_t num) const {
    constexpr int32_t LENGTH = DATA, BYTES = DATA + 6;
    tagEVP p = param(num);
    // Reading before the test for an empty view is harmless, as shortAt then answers 0.
    int32_t stored = shortAt(p, LENGTH);
    if (!p || stored < 7) return nullptr;
    // The stored length counts 6 bytes ahead of the data: a length of 20 announces 14 bytes. If
    // only 8 remain in the parameter, the reader gets 8.
    int32_t n = std::min(stored - 6, sizeOf(p) - BYTES);
    if (n <= 0) return nullptr;
    std::unique_ptr<CFile> file = CFile::initWithData(ByteBuffer::copyOf(p.p + BYTES, static_cast<size_t>(n)));
    file->setUnicode(unicodeOf(rh));
    return file;
}

CExtZone CActExtension::getParamZone(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    // A coordinate that lies past the parameter's end is 0, and a missing parameter gives an
    // all-zero zone.
    return CExtZone{shortAt(p, DATA), shortAt(p, DATA + 2), shortAt(p, DATA + 4), shortAt(p, DATA + 6)};
}

// ---------------------------------------------------------------------------------------------
// The condition reader

void CCndExtension::initialize(tagEVT evt) {
    pEvent = evt;
    CExtensionReader::initialize(evt);
}

int16_t CCndExtension::getParamOi(CRun* rh, int32_t num) const {
    tagEVP p = param(num);
    int16_t oiList = shortAt(p, DATA);
    // A first value of 0x8003 has bit 15 set and is returned as it is; with 5 there, the answer is
    // the 16-bit value that follows.
    return (oiList & 0x8000) != 0 ? oiList : shortAt(p, DATA + 2);
}

bool CCndExtension::compareValues(CRun* rh, int32_t num, const CValue& value) const {
    tagEVP p = param(num);
    if (rh == nullptr || !isExpression(p)) return false;
    int16_t comparison = shortAt(p, DATA);
    // An unknown code is refused before the expression is evaluated.
    if (comparison < 0 || comparison > 5) return false;
    CValue right;
    right.forceValue(*rh->get_EventExpressionAny(p));
    CValue left;
    left.forceValue(value);
    return applyComparison(left, right, comparison);
}

bool CCndExtension::compareTime(CRun* rh, int32_t num, int32_t time) const {
    tagEVP p = param(num);
    if (!p) return false;
    // The time is in the first four data bytes and the code eight bytes in. A parameter that ends
    // before the code reads it as 0, which is in range, so the comparison still takes place.
    int16_t comparison = shortAt(p, DATA + 8);
    if (comparison < 0 || comparison > 5) return false;
    CValue left(time), right(intAt(p, DATA));
    return applyComparison(left, right, comparison);
}
