/*
 * Serialises objects and their parts into byte blocks. Variable parts are built in a separate
 * DataWriter first, so that sizes and offsets are known before the header in front of them is
 * written. The block functions fill the fields of ObjectDefinition, whose bytes() joins them into
 * one definition, and writeObjectInfos stores that as a chunk body. No state is kept between
 * calls, so order matters only within a block.
 */
#include "ObjectWriter.h"

#include <stdexcept>

namespace gvdwriter {

namespace {
DataWriter& append(DataWriter& w, const Bytes& b) { return w.raw(b); }
}  // namespace

// Each object is a chunk list of its own, closed by endList even when it has neither name nor
// definition.
void writeObjectInfos(DataWriter& w, const std::vector<ObjectInfo>& infos) {
    w.i32(static_cast<int64_t>(infos.size()));
    for (const ObjectInfo& oi : infos) {
        DataWriter header;
        header.i16(oi.handle).i16(oi.type).u16(oi.flags).zeros(2).i32(oi.inkEffect).i32(oi.inkEffectParam);
        w.chunk(0x4444, header);
        // The name's writer takes the unicode setting of w, so the name is encoded like the data
        // around it.
        if (oi.name) w.chunk(0x4445, DataWriter(w.unicode).string(*oi.name));
        if (oi.definition) w.chunk(0x4446, *oi.definition);
        w.endList();
    }
}

Bytes ObjectDefinition::bytes() const {
    constexpr size_t kHeader = 62;
    DataWriter body;
    // Adds a block to the body and returns its offset from the start of the definition. The 0 of
    // an empty block cannot clash with a real offset, as those start at 62.
    auto place = [&](const Bytes& block) -> int64_t {
        if (block.empty()) return 0;
        int64_t at = static_cast<int64_t>(kHeader + body.size());
        body.raw(block);
        return at;
    };
    // The declarators run left to right, which fixes the layout. With 30 bytes of movements, no
    // animations and 14 bytes of counter values, the offsets are 62, 0 and 92.
    int64_t movementsAt = place(movements), animationsAt = place(animations), counterAt = place(counterValues),
            kindAt = place(kindData), extensionAt = place(extension), valuesAt = place(values),
            stringsAt = place(strings), fadeInAt = place(fadeIn), fadeOutAt = place(fadeOut);
    // These seven offsets go into signed 16-bit fields. The fades have 32-bit fields, so they are
    // not checked, and being placed last they do not push the others up.
    for (int64_t at : {movementsAt, animationsAt, counterAt, kindAt, extensionAt, valuesAt, stringsAt})
        if (at > 32767) throw std::length_error("object definition block beyond a 16-bit offset");
    DataWriter w;
    // The stored size includes the header. The fields below must add up to kHeader, since the
    // offsets already count on it.
    w.i32(static_cast<int64_t>(kHeader + body.size()));
    w.i16(static_cast<int>(movementsAt)).i16(static_cast<int>(animationsAt)).i16(0);
    w.i16(static_cast<int>(counterAt)).i16(static_cast<int>(kindAt)).i16(0);
    w.i32(oeFlags);
    for (int16_t q : qualifiers) w.i16(q);
    w.i16(static_cast<int>(extensionAt)).i16(static_cast<int>(valuesAt)).i16(static_cast<int>(stringsAt));
    w.u16(flags2).u16(oePrefs).i32(identifier).color(backColor).i32(fadeInAt).i32(fadeOutAt);
    append(w, body.bytes);
    return w.bytes;
}

// An empty list still gives the two bytes of its count, so the definition stores a real offset for
// it and not 0.
Bytes valuesBlock(const std::vector<int32_t>& values) {
    DataWriter w;
    w.i16(static_cast<int>(values.size()));
    for (int32_t v : values) w.i32(v);
    return w.bytes;
}

Bytes stringsBlock(const std::vector<std::u16string>& strings, bool unicode) {
    DataWriter w(unicode);
    w.i16(static_cast<int>(strings.size()));
    for (const auto& s : strings) w.string(s);
    return w.bytes;
}

// The header takes 20 bytes with its size field. A given size replaces only the stored number; the
// data is still written whole.
Bytes extensionBlock(int32_t version, int32_t id, int32_t privateValue, const Bytes& data,
                     std::optional<int32_t> size) {
    DataWriter w;
    w.i32(size ? *size : static_cast<int64_t>(20 + data.size())).zeros(4).i32(version).i32(id).i32(privateValue);
    return append(w, data).bytes;
}

// The outer offsets count from the start of the block, the direction offsets from the start of
// their own animation. With two animations of which the first is missing, headerSize is 8 and the
// outer offsets are 0 and 8.
Bytes animationBlock(const std::vector<std::optional<Animation>>& animations) {
    DataWriter body;
    std::vector<int> animOffsets;
    const size_t headerSize = 4 + 2 * animations.size();
    for (const auto& anim : animations) {
        if (!anim) {
            animOffsets.push_back(0);
            continue;
        }
        animOffsets.push_back(static_cast<int>(headerSize + body.size()));
        DataWriter dirs;
        int dirOffsets[32] = {};
        for (int d = 0; d < 32; d++) {
            const auto& dir = anim->directions[d];
            if (!dir) continue;
            // The table of 32 16-bit offsets takes 64 bytes. A direction takes 8 bytes plus 2 for
            // each frame, so after a first one with 3 frames the next lies at 78.
            dirOffsets[d] = static_cast<int>(64 + dirs.size());
            dirs.u8(dir->minSpeed).u8(dir->maxSpeed).i16(dir->repeat).i16(dir->repeatFrame);
            dirs.i16(static_cast<int>(dir->frames.size()));
            for (int16_t f : dir->frames) dirs.i16(f);
        }
        for (int o : dirOffsets) body.i16(o);
        append(body, dirs.bytes);
    }
    DataWriter w;
    w.i16(static_cast<int>(headerSize + body.size())).i16(static_cast<int>(animations.size()));
    for (int o : animOffsets) w.i16(o);
    return append(w, body.bytes).bytes;
}

// Directions outside 0 to 31 are skipped.
Animation animationOf(std::initializer_list<int> dirs, const AnimDirection& direction) {
    Animation a;
    for (int d : dirs)
        if (d >= 0 && d < 32) a.directions[static_cast<size_t>(d)] = direction;
    return a;
}

// A table of four 32-bit numbers for each movement comes before the names and data. One unnamed
// movement with 14 bytes of kind data gets name offset 0, data offset 20 and length 26.
Bytes movementBlock(const std::vector<MovementDefinition>& movements, bool unicode) {
    const size_t tableSize = 4 + 16 * movements.size();
    DataWriter data(unicode);
    std::vector<std::array<int64_t, 4>> entries;
    for (const MovementDefinition& m : movements) {
        int64_t nameAt = 0;
        // Kind 14 stores its name even when empty, so its name offset is never 0.
        if (m.kind == 14 || !m.name.empty()) {
            nameAt = static_cast<int64_t>(tableSize + data.size());
            data.string(m.name);
        }
        int64_t dataAt = static_cast<int64_t>(tableSize + data.size());
        data.i16(m.control).i16(m.kind).u8(m.moveAtStart).u8(m.options).zeros(2).i32(m.dirAtStart);
        data.raw(m.kindData);
        // The 12 bytes are the common fields written above. An override changes the table entry,
        // not the bytes stored.
        int64_t length = m.length ? *m.length : static_cast<int64_t>(12 + m.kindData.size());
        entries.push_back({nameAt, m.id, dataAt, length});
    }
    DataWriter w;
    w.i32(static_cast<int64_t>(movements.size()));
    for (const auto& e : entries)
        for (int64_t v : e) w.i32(v);
    return append(w, data.bytes).bytes;
}

// No count is written, so the helpers below rely on the order of their words alone.
Bytes words(const std::vector<int>& values) {
    DataWriter w;
    for (int v : values) w.i16(v);
    return w.bytes;
}

Bytes raceMovementData(int speed, int acc, int dec, int rot, int bounceMult, int angles, int okReverse) {
    return words({speed, acc, dec, rot, bounceMult, angles, okReverse});
}

Bytes ballMovementData(int speed, int randomBounce, int angles, int security, int decelerate) {
    return words({speed, randomBounce, angles, security, decelerate});
}

Bytes platformMovementData(int speed, int acc, int dec, int jumpControl, int gravity, int jump) {
    return words({speed, acc, dec, jumpControl, gravity, jump});
}

Bytes genericMovementData(int speed, int acc, int dec, int bounceMult, int32_t dirs) {
    DataWriter w;
    w.i16(speed).i16(acc).i16(dec).i16(bounceMult).i32(dirs);
    return w.bytes;
}

Bytes pathMovementData(int minSpeed, int maxSpeed, int loop, int repos, int reverse,
                       const std::vector<PathStepData>& steps, bool unicode) {
    DataWriter w(unicode);
    w.i16(static_cast<int>(steps.size())).i16(minSpeed).i16(maxSpeed).u8(loop).u8(repos).u8(reverse).zeros(1);
    for (const PathStepData& s : steps) {
        DataWriter step(unicode);
        step.i16(s.dx).i16(s.dy).i16(s.cosinus).i16(s.sinus).i16(s.length).i16(s.pause).string(s.name);
        // The 4 extra bytes are the prefix written below, which the size byte counts too.
        size_t natural = 4 + step.size();
        size_t size = s.size ? static_cast<size_t>(*s.size) : natural;
        w.zeros(1).u8(static_cast<int>(size)).u8(s.speed).u8(s.dir).raw(step.bytes);
        // Zeros fill a larger size, so that the next step starts where the size byte says. A
        // smaller size changes only that byte.
        if (size > natural) w.zeros(size - natural);
    }
    return w.bytes;
}

// After the 12 common bytes of movementBlock and these 14 zeros, the private data starts 26 bytes
// into the movement's data.
Bytes extensionMovementData(const Bytes& privateData) {
    DataWriter w;
    w.zeros(14).raw(privateData);
    return w.bytes;
}

// Offsets count from the start of the block: with two paragraphs the first lies at 16 + 2 * 4 =
// 24.
Bytes textsBlock(int32_t cx, int32_t cy, const std::vector<TextParagraph>& paragraphs, bool unicode) {
    const size_t headerSize = 16 + 4 * paragraphs.size();
    DataWriter body(unicode);
    std::vector<int64_t> offsets;
    for (const TextParagraph& p : paragraphs) {
        offsets.push_back(static_cast<int64_t>(headerSize + body.size()));
        body.i16(p.font).u16(p.flags).color(p.color).string(p.text);
    }
    DataWriter w;
    w.i32(static_cast<int64_t>(headerSize + body.size())).i32(cx).i32(cy).i32(static_cast<int64_t>(paragraphs.size()));
    for (int64_t o : offsets) w.i32(o);
    return append(w, body.bytes).bytes;
}

Bytes counterValuesBlock(int32_t init, int32_t mini, int32_t maxi) {
    DataWriter w;
    // The 14 is the block's own size: 2 bytes for this field and three 32-bit values.
    w.i16(14).i32(init).i32(mini).i32(maxi);
    return w.bytes;
}

namespace {
// Border, shape, fill and the fill's colours, as counters and quick backdrops store them.
void writeShape(DataWriter& w, int borderSize, uint32_t borderColor, int shape, int fillType, int lineFlags,
                uint32_t color1, uint32_t color2, int32_t gradientFlags) {
    w.u16(borderSize).color(borderColor).u16(shape).u16(fillType);
    // Shape 1 has line flags in place of a fill, whatever its fill type. A fill type other than 1
    // or 2 adds nothing.
    if (shape == 1)
        w.u16(lineFlags);
    else if (fillType == 2)
        w.color(color1).color(color2).i32(gradientFlags);
    else if (fillType == 1)
        w.color(color1);
}
}  // namespace

Bytes CounterDisplay::bytes() const {
    DataWriter w;
    // The leading 0 holds the place of the size, patched in at the end because the part after the
    // font varies in length.
    w.i32(0).i32(cx).i32(cy).u16(player).u16(displayType);
    if (displayType > 5) return w.bytes;
    w.u16(displayFlags).u16(font);
    // Types 2, 3 and 5 carry a shape, types 1 and 4 a counted list of frames; type 0 ends after
    // the font.
    if (displayType == 2 || displayType == 3 || displayType == 5) {
        writeShape(w, borderSize, borderColor, shape, fillType, lineFlags, color1, color2, gradientFlags);
    } else if (displayType == 1 || displayType == 4) {
        w.u16(static_cast<int>(frames.size()));
        for (int16_t f : frames) w.i16(f);
    }
    w.patch32(0, static_cast<int64_t>(w.size()));
    return w.bytes;
}

Bytes subApplicationBlock(int32_t cx, int32_t cy, int version, int startFrame, int32_t options) {
    DataWriter w;
    // All fields have a fixed width, so the size is the constant 4 + 4 + 4 + 2 + 2 + 4 = 20.
    w.i32(20).i32(cx).i32(cy).i16(version).i16(startFrame).i32(options);
    return w.bytes;
}

Bytes SubApplication::bytes() const {
    ObjectDefinition def;
    def.oeFlags = oeFlags;
    def.flags2 = visible ? 0x8 : 0;
    def.kindData = subApplicationBlock(cx, cy, version, startFrame, options);
    return def.bytes();
}

Bytes backdropDefinition(int obstacleType, int colMode, int32_t cx, int32_t cy, int image) {
    DataWriter w;
    w.i32(18).i16(obstacleType).i16(colMode).i32(cx).i32(cy).i16(image);
    return w.bytes;
}

Bytes QuickBackdrop::bytes() const {
    DataWriter w;
    w.i32(0).i16(obstacleType).i16(colMode).i32(cx).i32(cy);
    // Fill 3 stores an image, which writeShape has no case for. Shape 1 still goes there, since it
    // has no fill.
    if (shape != 1 && fillType == 3) {
        w.u16(borderSize).color(borderColor).u16(shape).u16(fillType).i16(image);
    } else {
        writeShape(w, borderSize, borderColor, shape, fillType, lineFlags, color1, color2, gradientFlags);
    }
    w.patch32(0, static_cast<int64_t>(w.size()));
    return w.bytes;
}

Bytes transitionRecord(std::string_view code, int32_t duration, int32_t flags, uint32_t color,
                       std::u16string_view module, const Bytes& parameters, bool unicode) {
    // The size of the fixed fields and so the offset of the name. A name of 24 bytes puts the
    // parameters at 52.
    constexpr int32_t kRecord = 28;
    DataWriter name(unicode);
    name.string(module);
    // The code must take exactly four bytes to keep these offsets right: a longer one is cut, a
    // shorter one padded with spaces.
    std::string fourCharacters(code.substr(0, 4));
    fourCharacters.resize(4, ' ');
    DataWriter w;
    w.i32(kRecord + static_cast<int64_t>(name.size() + parameters.size())).ascii(fourCharacters);
    w.i32(duration).i32(flags).color(color).i32(kRecord).i32(kRecord + static_cast<int64_t>(name.size()));
    append(w, name.bytes);
    return append(w, parameters).bytes;
}

Bytes questionDefinition(std::u16string_view question, const std::vector<QuestionAnswer>& answers, bool unicode,
                         int font, bool hidden) {
    // The question must come first; the answers keep the caller's order, and more than one may be
    // correct.
    std::vector<TextParagraph> paragraphs{{font, 0, 0, std::u16string(question)}};
    for (const QuestionAnswer& a : answers) paragraphs.push_back({font, a.correct ? QUESTION_CORRECT : 0, 0, a.text});
    ObjectDefinition def;
    def.flags2 = hidden ? 0 : 0x8;  // visible at start
    def.kindData = textsBlock(0, 0, paragraphs, unicode);
    return def.bytes();
}
Bytes mouseMovementData(int dx, int fx, int dy, int fy, int flags) { return words({dx, fx, dy, fy, flags}); }

}  // namespace gvdwriter
