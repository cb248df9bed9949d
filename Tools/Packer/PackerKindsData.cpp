// The block writers of the data extensions: array, clock and string parser.
#include "ExtDataBlocks.h"
#include "PackerKinds.h"

namespace {

using packer::KindFields;

// The dimensions default to 1, so an array described by no fields is a single cell of numbers,
// zero-based and not global.
bool writeJxArray(KindFields& f, DataWriter& block) {
    int32_t x = 1, y = 1, z = 1;
    bool texts = false, oneBased = false, global = false;
    if (!f.integer("dimensionX", 1, 1 << 24, 1, x) || !f.integer("dimensionY", 1, 1 << 24, 1, y) ||
        !f.integer("dimensionZ", 1, 1 << 24, 1, z) || !f.boolean("texts", false, texts) ||
        !f.boolean("oneBased", false, oneBased) || !f.boolean("global", false, global))
        return false;
    if (int64_t(x) * y * z > (int64_t(1) << 24)) return f.fail("dimensionX", "gives more than 16777216 cells");
    // Exactly one of 0x1 and 0x2 is set, depending on "texts"; the other two bits are independent.
    // A global text array gets 0x2 | 0x8 = 0xA.
    gvdwriter::writeJxArrayBlock(block, x, y, z, (texts ? 0x2 : 0x1) | (oneBased ? 0x4 : 0) | (global ? 0x8 : 0));
    return true;
}

// Resolves the two named choices first, then the plain fields, and writes the block only once all
// have passed.
bool writeJxClock(KindFields& f, DataWriter& block) {
    gvdwriter::ClockBlock c;
    std::string kind = "analog", mode = "time";
    const packer::json* k = f.field("kind");
    if (k != nullptr) {
        // The type is tested before get<std::string>(), which throws on a value that is not a
        // string.
        if (!k->is_string()) return f.fail("kind", "is \"analog\", \"digital\", \"none\" or \"calendar\"");
        kind = k->get<std::string>();
    }
    // The index here is the stored type, so the order matters: "digital" is 1 and "calendar" is 3.
    const char* kinds[] = {"analog", "digital", "none", "calendar"};
    // -1 marks "no match yet"; it survives the loop only for an unknown name, which is then quoted
    // in the error.
    c.type = -1;
    for (int16_t i = 0; i < 4; i++)
        if (kind == kinds[i]) c.type = i;
    if (c.type < 0) return f.fail("kind", "is \"analog\", \"digital\", \"none\" or \"calendar\", not \"" + kind + "\"");
    const packer::json* m = f.field("mode");
    if (m != nullptr) {
        if (!m->is_string()) return f.fail("mode", "is \"time\", \"stopwatch\" or \"countdown\"");
        mode = m->get<std::string>();
    }
    // An absent "mode" arrives here as "time" and is stored as 0.
    if (mode == "time")
        c.mode = 0;
    else if (mode == "stopwatch")
        c.mode = 1;
    else if (mode == "countdown")
        c.mode = 2;
    else
        return f.fail("mode", "is \"time\", \"stopwatch\" or \"countdown\", not \"" + mode + "\"");
    std::u16string face;
    // Every field is read and checked whatever the kind and mode, so a "countdownMinutes" of 75 is
    // refused even on an analog clock that shows the time. Minutes and seconds stop at 59, so
    // longer countdowns carry into the larger unit: 90 minutes is written as 1 hour and 30
    // minutes.
    if (!f.integer("width", 1, 1024, 100, c.width) || !f.integer("height", 1, 1024, 100, c.height) ||
        !f.boolean("ticks", true, c.lines) || !f.integer("markers", 0, 2, 0, c.markerType) ||
        !f.integer("fontHeight", 1, 400, 12, c.fontHeight) || !f.integer("fontWeight", 0, 1000, 400, c.fontWeight) ||
        !f.text("fontFace", KindFields::Encoding::application, u"Arial", face, 31) ||
        !f.colour("colour", 0x000000u, c.fontColour) || !f.boolean("secondHand", true, c.seconds) ||
        !f.colour("secondColour", 0xFF0000u, c.secondsColour) || !f.boolean("minuteHand", true, c.minutes) ||
        !f.colour("minuteColour", 0x000000u, c.minutesColour) || !f.boolean("hourHand", true, c.hours) ||
        !f.colour("hourColour", 0x000000u, c.hoursColour) || !f.integer("digitalType", 0, 3, 3, c.digitalType) ||
        !f.integer("calendarType", 0, 2, 0, c.calendarType) || !f.integer("calendarFormat", 0, 6, 0, c.calendarFormat) ||
        !f.integer("countdownHours", 0, 32767, 0, c.countdownHours) ||
        !f.integer("countdownMinutes", 0, 59, 0, c.countdownMinutes) ||
        !f.integer("countdownSeconds", 0, 59, 0, c.countdownSeconds) ||
        !f.integer("minWidth", 0, 1024, 0, c.minWidth) || !f.integer("minHeight", 0, 1024, 0, c.minHeight))
        return false;
    c.fontFace = face;
    gvdwriter::writeClockBlock(block, c);
    return true;
}

// All three fields are optional: without them the source is empty and both switches are off. A
// source is limited to 1024 by the text reader.
bool writeParser(KindFields& f, DataWriter& block) {
    std::u16string source;
    bool caseSensitive = false, wildcards = false;
    if (!f.text("source", KindFields::Encoding::application, u"", source, 1024) ||
        !f.boolean("caseSensitive", false, caseSensitive) || !f.boolean("wildcards", false, wildcards))
        return false;
    gvdwriter::writeParserBlock(block, source, caseSensitive, wildcards);
    return true;
}

}  // namespace

GVDPACK_KIND(u"jxarray", writeJxArray);
GVDPACK_KIND(u"jxclock", writeJxClock);
// "parser" and "parse" are two kind names for the same block, so both must keep accepting the same
// fields.
GVDPACK_KIND(u"parser", writeParser);
GVDPACK_KIND(u"parse", writeParser);
