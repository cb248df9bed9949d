// The block writer of the video player object: its size, its flags as three switches, its controls
// and scaling modes and the name it plays; and the clips a game asks the packer to make.
#include <cstdint>
#include <filesystem>
#include <string>

#include "ExtVideoBlocks.h"
#include "PackerKinds.h"
#include "PackerOutputs.h"
#include "StringUtilities.h"
#include "VideoClipWriter.h"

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

// The game's "videoClips" section: clips made at packing time and written beside the data file, so
// that a game can play a video of its own folder without a video file in the sources. Without the
// outputs, the clips are only checked.
bool writeVideoClips(const packer::json& game, const std::string& dataFile, packer::Outputs* outputs, std::string& error) {
    auto section = game.find("videoClips");
    if (section == game.end()) return true;
    if (!section->is_array()) return error = "videoClips is a list of clips", false;
    for (size_t k = 0; k < section->size(); k++) {
        const packer::json& c = (*section)[k];
        const std::string where = "clip " + std::to_string(k) + " of videoClips";
        if (!c.is_object()) return error = where + " is an object", false;
        packer::KindFields f(c, where, true, {});
        gvdwriter::VideoClip clip;
        std::u16string file;
        int32_t milliseconds = 0, tone = 0;
        if (!f.text("file", packer::KindFields::Encoding::utf16, std::nullopt, file, 64) ||
            !f.integer("width", 2, 1920, 64, clip.width) || !f.integer("height", 2, 1080, 48, clip.height) ||
            !f.integer("fps", 1, 60, 25, clip.fps) || !f.integer("milliseconds", 40, 60000, 2000, milliseconds) ||
            !f.boolean("sound", true, clip.sound) || !f.integer("toneHz", 20, 10000, 1000, tone))
            return error = f.error(), false;
        clip.seconds = milliseconds / 1000.0;
        clip.toneHz = tone;
        if (const packer::json* colours = f.field("colours")) {
            if (!colours->is_array() || colours->empty() || colours->size() > 16)
                return error = "field colours of " + where + " is a list of 1 to 16 colours", false;
            clip.colours.clear();
            for (size_t i = 0; i < colours->size(); i++) {
                const packer::json holder = {{"colour", (*colours)[i]}};
                packer::KindFields one(holder, where, true, {});
                uint32_t colour = 0;
                if (!one.colour("colour", std::nullopt, colour)) return error = one.error(), false;
                clip.colours.push_back(colour);
            }
        }
        std::vector<std::string> unknown = f.unread();
        if (!unknown.empty()) return error = "field " + unknown.front() + " of " + where + " is unknown", false;
        // A plain file name: the clip stays beside the data file.
        const std::string name = textToUtf8(file);
        if (name.empty() || name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..")
            return error = "field file of " + where + " is a plain file name", false;
        if (outputs == nullptr) continue;
        const std::filesystem::path path = std::filesystem::path(dataFile).parent_path() / name;
        auto write = [&](const std::string& at, std::string& reason) { return clip.write(at, &reason); };
        if (!outputs->add(path.string(), write, error)) return false;
    }
    return true;
}
