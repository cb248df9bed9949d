// The block writers of the screen capture object (its path: empty for the album, else the
// Documents folder) and of the camera object (its size and whether the picker lets the player edit).
#include <cstdint>

#include "ExtCaptureBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeCaptureBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::CaptureBlock b;
    if (!f.text("path", packer::KindFields::Encoding::application, u"", b.path)) return false;
    block.raw(b.bytes(f.unicode()));
    return true;
}

bool writeCameraBlock(packer::KindFields& f, DataWriter& block) {
    gvdwriter::CameraBlock b;
    bool editing = false;
    if (!f.integer("width", 0, INT32_MAX, 0, b.width) || !f.integer("height", 0, INT32_MAX, 0, b.height) ||
        !f.boolean("allowEditing", false, editing))
        return false;
    b.flags = editing ? 1 : 0;
    block.raw(b.bytes());
    return true;
}

}  // namespace

GVDPACK_KIND(u"Capture", writeCaptureBlock);
GVDPACK_KIND(u"Camera", writeCameraBlock);
