// The block writer of the video player object: its size, its flags as three switches, its controls
// and scaling modes and the name it plays.
#include <cstdint>

#include "ExtVideoBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeVideoBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::VideoBlock b;
    bool autoplay = false, repeat = false, wholeWindow = false;
    std::u16string url;
    if (!f.integer("width", 0, INT32_MAX, 0, b.width) || !f.integer("height", 0, INT32_MAX, 0, b.height) ||
        !f.boolean("autoplay", false, autoplay) || !f.boolean("repeat", false, repeat) ||
        !f.boolean("wholeWindow", false, wholeWindow) || !f.integer("controls", 0, 2, 0, b.controls) ||
        !f.integer("scaling", 0, 3, 1, b.scaling) ||
        !f.text("url", packer::KindFields::Encoding::application, u"", url))
        return false;
    b.flags = (autoplay ? 0x1 : 0) | (repeat ? 0x2 : 0) | (wholeWindow ? 0x4 : 0);
    b.url = url;
    block.raw(b.bytes(f.unicode()));
    return true;
}

}  // namespace

GVDPACK_KIND(u"iOSVideo", writeVideoBlock);
