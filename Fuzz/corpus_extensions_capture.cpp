// Seeds of the screen capture and camera objects for the extension fuzz target: the capture block
// whole in both encodings, short and empty; names set, split, numbered and read back; captures of
// the screen, the window and areas in and beyond the small drawable of the target's run view, to
// the album and to Documents; the camera block whole and cut short, its condition and its actions
// on a machine without a camera.
#include "ExtCaptureBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_capture {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;
using extfuzz::seed::integer;
using extfuzz::seed::letters;
using extfuzz::seed::wide;

// The name the capture object gives (its expression 0) followed by more letters.
Param ownNameAnd(uint8_t count) {
    Param p{45, {0, 3, 0, 0, 1, 2, count}};
    for (uint8_t i = 0; i < count; i++) p.bytes.push_back(i);
    p.bytes.push_back(0);
    return p;
}
Record captureAct(uint8_t n, std::vector<Param> params = {}) { return {false, false, n, std::move(params)}; }

Input captureInput(uint8_t flags, std::vector<uint8_t> block) {
    Input in = extfuzz::ofKind("Capture");
    in.flags = flags;
    in.block = std::move(block);
    return in;
}

Seeds captureSeeds() {
    Seeds seeds;
    constexpr uint8_t VIEWED = extfuzz::VIEW | extfuzz::SPRITE;
    const std::vector<uint8_t> documents16 = gvdwriter::CaptureBlock{u"shots"}.bytes(true);
    const std::vector<uint8_t> documents8 = gvdwriter::CaptureBlock{u"shots"}.bytes(false);
    const std::vector<uint8_t> album = gvdwriter::CaptureBlock{}.bytes(true);
    {
        // Areas in, across and beyond the drawable, to Documents.
        Input in = captureInput(VIEWED | extfuzz::UNICODE, documents16);
        in.records = {captureAct(0, {letters(3)}), captureAct(3), captureAct(2), captureAct(4)};
        const int32_t areas[][4] = {{10, 20, 100, 50},          {150, 110, 0x7FFFFFFF, 0x7FFFFFFF},
                                    {400, 400, 5, 5},           {-5, -5, -5, -5},
                                    {0x7FFFFFFF, 1, 1, 0x7FFFFFFF}, {1, 1, 1, 1}};
        for (const auto& a : areas) {
            in.records.push_back(captureAct(6, {wide(a[0]), wide(a[1])}));
            in.records.push_back(captureAct(7, {wide(a[2]), wide(a[3])}));
            in.records.push_back(captureAct(5));
            in.records.push_back(captureAct(2));
        }
        in.records.push_back(captureAct(10));
        in.records.push_back(captureAct(3));
        seeds.push_back(extfuzz::encode(in));
    }
    {
        // Names built from the object's own name, long and empty, numbered and read back; to the album.
        Input in = captureInput(VIEWED | extfuzz::UNICODE | extfuzz::PAUSE, album);
        in.records = {captureAct(0, {letters(0)}), captureAct(2), captureAct(0, {letters(25)}),
                      captureAct(0, {ownNameAnd(4)}), captureAct(2), captureAct(1), captureAct(8), captureAct(9),
                      captureAct(4), captureAct(0, {extfuzz::seed::own(0, 3)}), captureAct(11, {integer(1)})};
        seeds.push_back(extfuzz::encode(in));
    }
    for (const std::vector<uint8_t>& block :
         {documents8, std::vector<uint8_t>(documents8.begin(), documents8.begin() + 47), std::vector<uint8_t>{}}) {
        // The block in the 8-bit encoding, short and empty; without a view nothing is taken.
        Input in = captureInput(block.empty() ? uint8_t{0} : VIEWED, block);
        in.records = {captureAct(0, {letters(2)}), captureAct(3), captureAct(5), captureAct(2), captureAct(4)};
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

Seeds cameraSeeds() {
    Seeds seeds;
    const std::vector<uint8_t> whole = gvdwriter::CameraBlock{64, 48, 1}.bytes();
    for (const std::vector<uint8_t>& block :
         {whole, std::vector<uint8_t>(whole.begin(), whole.begin() + 6), std::vector<uint8_t>{}}) {
        Input in = extfuzz::ofKind("Camera");
        in.flags = extfuzz::VIEW | extfuzz::SPRITE | extfuzz::PAUSE;
        in.block = block;
        in.records = {{true, false, 0, {}}, {true, true, 0, {}}, {true, false, 1, {}}, captureAct(0), captureAct(1),
                      captureAct(2),        captureAct(2),       captureAct(3)};
        seeds.push_back(extfuzz::encode(in));
    }
    return seeds;
}

extfuzz::SeedEntry capture("capture", captureSeeds);
extfuzz::SeedEntry camera("camera", cameraSeeds);

}  // namespace corpus_extensions_capture
