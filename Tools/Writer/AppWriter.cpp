/*
 * Turns an AppDescription into the bytes of an application data file. writeApplication drives the
 * rest: it keeps one DataWriter and passes it to the other writers, so the order of calls is the
 * order of chunks in the file. A chunk built in place is opened with beginChunk, and the mark it
 * returns must go to endChunk, which fills in the size; a body that is already bytes goes through
 * chunk. An optional part without a value leaves its chunk out, except the frame's events, which
 * get an empty program.
 */
#include "AppWriter.h"

#include <string>

// Without a given magic the four letters follow w.unicode, so they agree with the encoding of the
// strings written after them. With a four-letter magic the header takes 4 + 2 + 2 + 4 + 4 = 16
// bytes.
void writeFileHeader(DataWriter& w, int version, const char* magic) {
    w.ascii(magic != nullptr ? magic : (w.unicode ? "PAMU" : "PAME"));
    w.i16(version).i16(0).i32(0).zeros(4);
}

void writeAppHeader(DataWriter& w, const AppHeaderFields& h) {
    size_t mark = w.beginChunk(0x2223);
    w.zeros(4).u16(h.flags).u16(h.newFlags).u16(h.mode).u16(h.otherFlags);
    // Score and lives are stored as their bitwise complement: the default 3 lives become ~3 = -4,
    // bytes FC FF FF FF.
    w.i16(h.cxWin).i16(h.cyWin).i32(~h.score).i32(~h.lives).zeros(8 + 64);
    w.color(h.borderColour).i32(h.nbFrames).i32(h.frameRate).zeros(4);
    w.endChunk(mark);
}

void writeAppHeader2(DataWriter& w, int32_t options, int orientation, int viewMode) {
    size_t mark = w.beginChunk(0x2245);
    w.i32(options).zeros(10).i16(orientation).i16(viewMode);
    w.endChunk(mark);
}

void writeStringChunk(DataWriter& w, int id, std::u16string_view text) {
    size_t mark = w.beginChunk(id);
    w.string(text);
    w.endChunk(mark);
}

// No count is stored, so the chunk's size, two bytes an index, is what gives the length of the
// list.
void writeFrameHandles(DataWriter& w, const std::vector<int>& indexes) {
    size_t mark = w.beginChunk(0x222B);
    for (int i : indexes) w.i16(i);
    w.endChunk(mark);
}

// The count comes first, then the values together, then one zero byte for each value: three values
// take 2 + 12 + 3 = 17 bytes. The count has 16 bits, so the list must stay under 65536 entries.
void writeGlobalValues(DataWriter& w, const std::vector<int32_t>& values) {
    size_t mark = w.beginChunk(0x2232);
    w.i16(static_cast<int>(values.size()));
    for (int32_t v : values) w.i32(v);
    for (size_t i = 0; i < values.size(); i++) w.u8(0);
    w.endChunk(mark);
}

void writeGlobalStrings(DataWriter& w, const std::vector<std::u16string>& strings) {
    size_t mark = w.beginChunk(0x2233);
    w.i32(static_cast<int64_t>(strings.size()));
    for (const auto& s : strings) w.string(s);
    w.endChunk(mark);
}

void writeExtensionList(DataWriter& w, int maxHandles, const std::vector<ExtensionRecord>& records,
                        std::optional<int> count) {
    size_t mark = w.beginChunk(0x2234);
    w.i16(count ? *count : static_cast<int>(records.size())).i16(maxHandles);
    for (const auto& r : records) {
        // Taken before the size field, so the record's length includes that field. In 8-bit text
        // the name "A" with an empty subtype and no padding gives 2 + 2 + 12 + 2 + 1 = 19.
        size_t start = w.size();
        w.i16(0).i16(r.handle).zeros(12).string(r.name).string(r.subType).zeros(static_cast<size_t>(r.padding));
        int length = static_cast<int>(w.size() - start);
        w.patch16(start, r.sizeField ? *r.sizeField : length);
    }
    w.endChunk(mark);
}

void writeEmbeddedFiles(DataWriter& w, const std::vector<EmbeddedFileRecord>& files) {
    size_t mark = w.beginChunk(0x2238);
    w.i32(static_cast<int64_t>(files.size()));
    for (const auto& f : files) {
        // The length is in characters, not bytes, and no terminator follows: "ab" in a unicode
        // writer stores 2 and then four bytes.
        w.i16(static_cast<int>(f.name.size())).fixedString(f.name, f.name.size());
        w.i32(static_cast<int64_t>(f.bytes.size())).raw(f.bytes);
    }
    w.endChunk(mark);
}

void writeFrame(DataWriter& w, const FrameDescription& frame) {
    size_t mark = w.beginChunk(0x3333);
    size_t header = w.beginChunk(0x3334);
    w.i32(frame.width).i32(frame.height).color(frame.background).i32(frame.flags);
    w.endChunk(header);
    writeStringChunk(w, 0x3335, frame.name);
    if (frame.password) writeStringChunk(w, 0x3336, *frame.password);
    if (frame.fadeIn) w.chunk(0x333B, *frame.fadeIn);
    if (frame.fadeOut) w.chunk(0x333C, *frame.fadeOut);
    // withoutEvents wins over events. Otherwise the given body is copied, or an empty program in
    // the writer's encoding stands in for it.
    if (!frame.withoutEvents) w.chunk(0x333D, frame.events ? *frame.events : emptyEventProgram(500, w.unicode));
    if (frame.layers) writeLayers(w, *frame.layers);
    if (frame.levelObjects) writeLevelObjects(w, *frame.levelObjects);
    for (const auto& [id, body] : frame.rawChunks) w.chunk(id, body);
    if (frame.virtualRect) {
        DataWriter r;
        for (int32_t v : *frame.virtualRect) r.i32(v);
        w.chunk(0x3342, r);
    }
    if (frame.randomSeed) w.chunk(0x3344, DataWriter().i16(*frame.randomSeed));
    if (frame.movementTimerBase) w.chunk(0x3347, DataWriter().i32(*frame.movementTimerBase));
    // Both fields share one chunk, so giving either writes it, with 0 for the other.
    if (frame.joystick || frame.iPhoneOptions)
        w.chunk(0x334A, DataWriter().i16(frame.joystick.value_or(0)).u16(frame.iPhoneOptions.value_or(0)));
    // The end marker goes in before the frame chunk is closed, so the frame's size covers it.
    w.endList();
    w.endChunk(mark);
}

std::vector<uint8_t> writeApplication(const AppDescription& app) {
    // This flag settles the encoding of strings written here. Object infos, banks and event bodies
    // arrive as bytes and are copied unconverted, so their text must already be encoded as the
    // file needs.
    DataWriter w(app.unicode);
    writeFileHeader(w);
    writeAppHeader(w, app.header);
    if (app.header2Options) writeAppHeader2(w, *app.header2Options, app.orientation, app.viewMode);
    writeStringChunk(w, 0x2224, app.name);
    if (app.editorPath) writeStringChunk(w, 0x222E, *app.editorPath);
    if (app.targetPath) writeStringChunk(w, 0x222F, *app.targetPath);
    if (app.frameHandles) writeFrameHandles(w, *app.frameHandles);
    if (!app.globalValues.empty()) writeGlobalValues(w, app.globalValues);
    if (!app.globalStrings.empty()) writeGlobalStrings(w, app.globalStrings);
    if (app.extensions) writeExtensionList(w, app.extensionMaxHandles, *app.extensions, app.extensionCount);
    if (!app.embedded.empty()) writeEmbeddedFiles(w, app.embedded);
    if (!app.objectInfos.empty()) w.chunk(0x2229, app.objectInfos);
    for (const auto& f : app.frames) writeFrame(w, f);
    if (!app.imageBank.empty()) w.chunk(0x6666, app.imageBank);
    if (!app.fontBank.empty()) w.chunk(0x6667, app.fontBank);
    if (!app.soundBank.empty()) w.chunk(0x6668, app.soundBank);
    w.endList();
    return w.bytes;
}

AppDescription plainApplication(int frames, bool unicode) {
    AppDescription app;
    app.unicode = unicode;
    app.header.nbFrames = frames;
    for (int i = 0; i < frames; i++) {
        FrameDescription f;
        std::string number = std::to_string(i + 1);
        // The digits are ASCII, so widening each char to char16_t gives the right character.
        f.name = u"Frame " + std::u16string(number.begin(), number.end());
        app.frames.push_back(f);
    }
    return app;
}
