// Games of text, counter, score and lives objects written with a font bank and digit images, for
// the object tests and the benchmarks.
#pragma once

#include <string>
#include <vector>

#include "AppWriter.h"
#include "FontWriter.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"

namespace textobjects_test {

using namespace gvdwriter;

constexpr uint16_t VISIBLE = 0x8;

// Digit images: handle 10 + d is the digit d (d + 1 pixels wide, 10 high), 20 "-", 21 "+", 22 ".",
// 23 "e"; 30 is a life (16 x 12). Solid colours.
inline std::vector<ImageRecord> digitImages() {
    std::vector<ImageRecord> images;
    auto solid = [](int handle, int w, int h, uint32_t argb) {
        ImageRecord r;
        r.handle = handle;
        r.width = w, r.height = h;
        r.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), argb);
        return r;
    };
    for (int d = 0; d < 10; d++) images.push_back(solid(10 + d, d + 1, 10, 0xFF00FF00u));
    for (int k = 0; k < 4; k++) images.push_back(solid(20 + k, 3, 10 + k, 0xFF0000FFu));
    images.push_back(solid(30, 16, 12, 0xFFFF0000u));
    return images;
}
inline std::vector<int16_t> digitFrames() {
    std::vector<int16_t> frames;
    for (int i = 0; i < 14; i++) frames.push_back(static_cast<int16_t>(i < 10 ? 10 + i : 20 + i - 10));
    return frames;
}

struct Placed {
    int type;       // objtype
    Bytes kindData;
    Bytes counterValues;
    int32_t x = 0, y = 0;
};

// One frame of 320 x 240 on black, each object its own type (handle = index), placed once.
inline AppDescription textGame(const std::vector<Placed>& objects, const std::vector<FontRecord>& fonts,
                               int32_t score = 0, int32_t lives = 3) {
    AppDescription d = plainApplication(1, true);
    d.header.score = score;
    d.header.lives = lives;
    DataWriter bank;
    auto images = digitImages();
    writeImageBankBody(bank, 40, images);
    d.imageBank = bank.bytes;
    d.fontBank = fontBankBody(fonts, true);
    std::vector<ObjectInfo> infos;
    std::vector<LevelObjectRecord> placed;
    for (size_t i = 0; i < objects.size(); i++) {
        ObjectDefinition def;
        def.oeFlags = oeflags::sprites;
        def.flags2 = VISIBLE;
        def.kindData = objects[i].kindData;
        def.counterValues = objects[i].counterValues;
        int handle = static_cast<int>(i);
        infos.push_back({handle, objects[i].type, 0, 0, 0, u"Object " + std::u16string(1, u'A' + handle), def.bytes()});
        placed.push_back({handle, handle, objects[i].x, objects[i].y, 0, 0, 0});
    }
    DataWriter w(true);
    writeObjectInfos(w, infos);
    d.objectInfos = w.bytes;
    d.frames[0].background = 0;
    d.frames[0].layers = std::vector<LayerRecord>{{0x10, 1.0, 1.0, 0, 0, u"Layer"}};
    d.frames[0].levelObjects = placed;
    return d;
}

inline CounterDisplay display(int type, int32_t cx, int32_t cy) {
    CounterDisplay c;
    c.displayType = type;
    c.cx = cx, c.cy = cy;
    return c;
}

}  // namespace textobjects_test
