// The game a description describes, read into the data file's parts.
// The description (Tools/Packer/README.md gives it in full): { "name", "unicode", "window": {"width","height"},
// "frameRate", "borderColour", "flags", "newFlags", "viewMode", "orientation", "header2Options",
// "globals": {"values": [...], "strings": [...]},
// "images": [ {"handle", "xSpot", "ySpot", "palette": {"c": "#RRGGBB", ...}, "rows": ["c.c", ...]} ],
// "objects": [ {"handle", "name", "type": "quickBackdrop" | "backdrop" | "active" | "subApplication", "obstacle", "collision", ...} ],
// "frames": [ {"name", "width", "height", "background", "virtualWidth", "virtualHeight",
//              "layers": [ {"name", "xCoef", "yCoef", "wrapX", "wrapY", "visible",
//                           "backdrops": [ {"object", "x", "y"} ], "actives": [ {"object", "x", "y"} ]} ],
//              "joystick": {"type", "fire1", "fire2", "leftHanded"}} ] };
// colours are "#RRGGBB". An active has "animations": [ {"number", "directions": [ {"direction",
// "minSpeed", "maxSpeed", "repeat", "loop", "frames": [image handles]} ]} ], "angleFollowsDirection"
// and "movements" (README).
// A quick backdrop is a rectangle or an ellipse ("shape") filled with one "colour", a "gradient"
// {"from", "to", "vertical"} or a "pattern" (an image handle); a backdrop shows an "image". Image
// rows are strings of palette characters, any other character being a transparent pixel.
// A frame's "events" is its event program: events of the system object's conditions and actions,
// {"everyTick", "conditions": [{"number", "params"}], "actions": [{"number", "params"}]},
// whose parameters are {"time"}, {"global"}, {"expression"}, {"stringExpression"} or
// {"globalExpression"}, expressions being flat token lists (Tools/Packer/README.md gives the tokens).
// "sounds": [ {"handle", "name", "synth": "click" | "music", "seconds", "format": "wav" | "ogg" | "flac"} ]
// are synthesised into the sound bank; a condition or action with "object": "sound" is one of the
// sound object's, and {"sound": HANDLE, "flags"} is its sound parameter (which the frame loads).
// An object {"type": "extension", "extension": NAME, "version", "private", "flags", "data": hex} is an
// extension object of that name of the engine's table, or, for a kind with a block writer
// (PackerKinds.h), the kind's named fields in place of "data"; the names used make the extension list. A
// condition or action with "object": HANDLE of an extension object is one of its own, numbered as
// the extension numbers them (from 0). With "object": HANDLE of an active it is one of the
// conditions (-1 to -40) and actions (0 to 67) common to the objects or the active's own actions
// (80 to 88), with {"object"}, {"alterableValue"}, {"border"} and {"shoot"} parameters; with
// "object": "players" and a "player" (1 to 4) one of the players', and with "object": "create" one of
// the create-objects object's, whose parameters add {"position"}, {"create"}, {"zone"} and {"keyMask"}.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include "PackerJson.h"
#include <set>
#include <sstream>
#include <string>

#include "PackerEvents.h"
#include "PackerKinds.h"
#include "PackerMovements.h"
#include "PackerGame.h"
#include "PackerOutputs.h"
#include "PackerSupport.h"
#include "AppWriter.h"
#include "CExtLoad.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "EventWriter.h"
#include "FontWriter.h"
#include "ImageWriter.h"
#include "ObjectWriter.h"
#include "SoundWriter.h"
#include "TransitionWriter.h"
#include "StringUtilities.h"

namespace {

using packer::json;

using namespace packer;

// A frame's level objects are numbered from 0 with 16-bit handles, and the size of the frame's table
// of them, the largest handle + 1, is 16-bit too: 32,767 placements give it 32,767, one more wraps it.
constexpr size_t MAX_PLACEMENTS = 32767, MAX_LAYERS = 32768;
constexpr int32_t LAYER_XCOEF = 0x1, LAYER_YCOEF = 0x2, LAYER_VISIBLE = 0x10, LAYER_WRAPX = 0x20, LAYER_WRAPY = 0x40;

struct ImageSize {
    int handle, width, height;
};

// The image bank: each image drawn as rows of palette characters. Their handles and sizes go into
// `sizes`.
bool readImages(const json& j, AppDescription& app, std::vector<ImageSize>& sizes, std::string& error) {
    if (!j.contains("images")) return true;
    if (!j["images"].is_array()) return error = "images must be an array", false;
    std::vector<ImageRecord> images;
    int handles = 0;
    for (const json& i : j["images"]) {
        if (!i.is_object()) return error = "each image must be a JSON object", false;
        ImageRecord image;
        if (!readInt(i, "handle", image.handle, error) || !readIntAs<int16_t>(i, "xSpot", image.xSpot, error) ||
            !readIntAs<int16_t>(i, "ySpot", image.ySpot, error))
            return false;
        if (image.handle < 0 || image.handle > 0x7FFF) return error = "image handles go from 0 to 32767", false;
        for (const ImageSize& s : sizes)
            if (s.handle == image.handle)
                return error = "image handle " + std::to_string(image.handle) + " is used twice", false;
        if (!i.contains("palette") || !i["palette"].is_object()) return error = "each image needs a palette", false;
        uint32_t colours[256] = {};
        bool known[256] = {};
        readEveryField(i["palette"]);  // its names are the characters of the rows
        for (const auto& [key, value] : i["palette"].items()) {
            if (key.size() != 1) return error = "palette keys are single characters, not \"" + key + "\"", false;
            json entry = {{"colour", value}};
            uint32_t c = 0;
            if (!readColour(entry, "colour", c, error)) return false;
            auto k = static_cast<unsigned char>(key[0]);
            colours[k] = 0xFF000000u | c;
            known[k] = true;
        }
        if (!i.contains("rows") || !i["rows"].is_array() || i["rows"].empty())
            return error = "each image needs a non-empty array of rows", false;
        for (const json& row : i["rows"]) {
            if (!row.is_string()) return error = "image rows must be strings", false;
            std::string r = row.get<std::string>();
            if (image.width == 0) image.width = static_cast<int>(r.size());
            if (r.empty() || static_cast<int>(r.size()) != image.width)
                return error = "the rows of image " + std::to_string(image.handle) + " must have one length", false;
            for (char ch : r) {
                auto k = static_cast<unsigned char>(ch);
                image.argb.push_back(known[k] ? colours[k] : 0u);
            }
            image.height++;
        }
        if (image.width > 4096 || image.height > 4096) return error = "images are at most 4096 x 4096", false;
        handles = std::max(handles, image.handle + 1);
        sizes.push_back({image.handle, image.width, image.height});
        images.push_back(std::move(image));
    }
    DataWriter w(app.unicode);
    writeImageBankBody(w, handles, images);
    app.imageBank = w.bytes;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sounds

constexpr int SYNTH_RATE = 22050;

// A click: a short burst of a high tone that dies away.
std::vector<int16_t> synthClick(double seconds) {
    std::vector<int16_t> samples = soundfile::tone(1800, seconds, SYNTH_RATE, 1, 0.8);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(samples[i] * std::exp(-8.0 * static_cast<double>(i) / static_cast<double>(samples.size())));
    return samples;
}

// A music loop: an arpeggio of eight notes over the length, in stereo, each note fading in and out.
std::vector<int16_t> synthMusic(double seconds) {
    static const double notes[] = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 293.66, 246.94};
    auto frames = static_cast<size_t>(seconds * SYNTH_RATE);
    std::vector<int16_t> samples(frames * 2);
    size_t noteFrames = std::max<size_t>(frames / 8, 1);
    for (size_t f = 0; f < frames; f++) {
        size_t n = std::min<size_t>(f / noteFrames, 7);
        double t = static_cast<double>(f % noteFrames) / static_cast<double>(noteFrames);
        double envelope = std::min(1.0, t * 20.0) * std::min(1.0, (1.0 - t) * 20.0);
        double v = 0.3 * envelope * std::sin(2.0 * M_PI * notes[n] * static_cast<double>(f) / SYNTH_RATE);
        auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        samples[2 * f] = samples[2 * f + 1] = s;
    }
    return samples;
}

bool readSounds(const json& j, AppDescription& app, std::string& error) {
    if (!j.contains("sounds")) return true;
    if (!j["sounds"].is_array()) return error = "sounds must be an array", false;
    std::vector<SoundRecord> records;
    int handles = 0;
    for (const json& s : j["sounds"]) {
        if (!s.is_object()) return error = "each sound must be a JSON object", false;
        for (const auto& [key, value] : s.items())
            if (key != "handle" && key != "name" && key != "synth" && key != "seconds" && key != "format")
                return error = "unknown field " + key + " of a sound", false;
        SoundRecord record;
        double seconds = 0;
        if (!readInt(s, "handle", record.handle, error) || !readText(s, "name", record.name, error) ||
            !readNumber(s, "seconds", seconds, error))
            return false;
        if (record.handle < 0 || record.handle > 0x7FFF) return error = "sound handles go from 0 to 32767", false;
        for (const SoundRecord& r : records)
            if (r.handle == record.handle) return error = "sound handle " + std::to_string(record.handle) + " is used twice", false;
        std::string synth, format = "wav";
        if (!readWord(s, "synth", synth, error) || !readWord(s, "format", format, error)) return false;
        if (synth != "click" && synth != "music") return error = "a sound's synth is \"click\" or \"music\"", false;
        if (!s.contains("seconds")) seconds = synth == "click" ? 0.04 : 4.0;
        if (!(seconds > 0 && seconds <= 60)) return error = "a sound lasts more than 0 and at most 60 seconds", false;
        std::vector<int16_t> samples = synth == "click" ? synthClick(seconds) : synthMusic(seconds);
        int channels = synth == "click" ? 1 : 2;
        if (format == "wav")
            record.data = soundfile::wav(samples, channels, SYNTH_RATE);
        else if (format == "ogg")
            record.data = soundfile::ogg(samples, channels, SYNTH_RATE);
        else if (format == "flac")
            record.data = soundfile::flac(samples, channels, SYNTH_RATE);
        else
            return error = "a sound's format is \"wav\", \"ogg\" or \"flac\"", false;
        if (record.data.empty()) return error = "sound " + std::to_string(record.handle) + " cannot be encoded", false;
        record.duration = static_cast<int32_t>(std::lround(seconds * 1000));
        handles = std::max(handles, record.handle + 1);
        records.push_back(std::move(record));
    }
    DataWriter w(app.unicode);
    writeSoundBankBody(w, handles, records);
    app.soundBank = w.bytes;
    return true;
}

const ImageSize* findImage(const std::vector<ImageSize>& sizes, int handle) {
    for (const ImageSize& s : sizes)
        if (s.handle == handle) return &s;
    return nullptr;
}

// A quick backdrop's shape and fill: one colour, a gradient or a pattern image.
bool readQuickBackdrop(const json& o, const std::vector<ImageSize>& images, gvdwriter::QuickBackdrop& q,
                       std::string& error) {
    q.shape = 2;  // rectangle
    std::string shape = "rectangle";
    if (!readWord(o, "shape", shape, error)) return false;
    if (shape == "ellipse")
        q.shape = 3;
    else if (shape != "rectangle")
        return error = "a quick backdrop's shape is \"rectangle\" or \"ellipse\"", false;
    int fills = (o.contains("colour") ? 1 : 0) + (o.contains("gradient") ? 1 : 0) + (o.contains("pattern") ? 1 : 0);
    if (fills != 1) return error = "a quick backdrop has one of colour, gradient or pattern", false;
    if (!readInt(o, "width", q.cx, error) || !readInt(o, "height", q.cy, error)) return false;
    if (q.cx <= 0 || q.cy <= 0) return error = "quick backdrops need a positive width and height", false;
    if (o.contains("colour")) {
        q.fillType = 1;
        return readColour(o, "colour", q.color1, error);
    }
    if (o.contains("gradient")) {
        const json& g = o["gradient"];
        if (!g.is_object() || !g.contains("from") || !g.contains("to"))
            return error = "a gradient is {\"from\", \"to\", \"vertical\"}", false;
        bool vertical = false;
        q.fillType = 2;
        if (!readColour(g, "from", q.color1, error) || !readColour(g, "to", q.color2, error) ||
            !readBool(g, "vertical", vertical, error))
            return false;
        q.gradientFlags = vertical ? 1 : 0;
        return true;
    }
    q.fillType = 3;
    if (!readInt(o, "pattern", q.image, error)) return false;
    if (findImage(images, q.image) == nullptr) return error = "pattern of unknown image " + std::to_string(q.image), false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Transitions

// A frame's or an active's fade: {"code", "duration", "colour" (fades from or to it), "params"
// (the effect's values in file order), "module" (default "twtrans.dll")}. Absent: none.
bool readTransition(const json& o, const char* key, bool unicode, std::vector<uint8_t>& out, bool& present,
                    std::string& error) {
    present = false;
    if (!o.contains(key)) return true;
    const json& t = o[key];
    if (!t.is_object() || !t.contains("code") || !t["code"].is_string() || t["code"].get<std::string>().size() != 4)
        return error = std::string(key) + " needs a code of four characters", false;
    int32_t duration = 500;
    uint32_t colour = 0;
    std::u16string module = u"twtrans.dll";
    if (!readInt(t, "duration", duration, error) || !readColour(t, "colour", colour, error) ||
        !readText(t, "module", module, error))
        return false;
    std::vector<int32_t> params;
    const json* list = nullptr;
    if (!readList(t, "params", list, error)) return false;
    std::string code = t["code"].get<std::string>();
    // Each value as wide as the effect's field for it (past the effect's own, 32 bits).
    const std::vector<int> widths = gvdwriter::transitionParameterWidths(code);
    for (const json& v : *list) {
        if (!v.is_number_integer()) return error = std::string(key) + " params are integers", false;
        const bool narrow = params.size() < widths.size() && widths[params.size()] == 2;
        if (narrow ? !fitsField<int16_t>(v) : !fitsField<int32_t>(v))
            return error = std::string(key) + " param " + std::to_string(params.size()) + " of " + code +
                           " must be an integer of " + (narrow ? fieldBits<int16_t>() : fieldBits<int32_t>()) +
                           ", not " + v.dump(), false;
        params.push_back(static_cast<int32_t>(v.get<long long>()));
    }
    out = gvdwriter::transitionRecord(code, duration, t.contains("colour") ? 1 : 0, colour, module,
                                      gvdwriter::transitionParameters(code, params), unicode);
    present = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Actives

constexpr int MAX_ANIMATION = 63;       // animation numbers the packer writes
constexpr int MAX_FRAMES = 255;
constexpr uint16_t VISIBLE_AT_START = 0x8, ANGLE_FOLLOWS_DIRECTION = 0x40;

bool readDirection(const json& d, const std::vector<ImageSize>& images, int& number, gvdwriter::AnimDirection& dir,
                   std::string& error) {
    if (!d.is_object()) return error = "each direction must be a JSON object", false;
    for (const auto& [key, value] : d.items())
        if (key != "direction" && key != "minSpeed" && key != "maxSpeed" && key != "repeat" && key != "loop" &&
            key != "frames")
            return error = "unknown field " + key + " of a direction", false;
    if (!readInt(d, "direction", number, error) || !readInt(d, "minSpeed", dir.minSpeed, error) ||
        !readInt(d, "maxSpeed", dir.maxSpeed, error) || !readInt(d, "repeat", dir.repeat, error) ||
        !readInt(d, "loop", dir.repeatFrame, error))
        return false;
    if (number < 0 || number > 31) return error = "directions go from 0 (right) to 31", false;
    if (dir.minSpeed < 0 || dir.minSpeed > 100 || dir.maxSpeed < 0 || dir.maxSpeed > 100)
        return error = "animation speeds go from 0 to 100", false;
    if (dir.repeat < 0 || dir.repeat > 32767) return error = "repeat goes from 0 (forever) to 32767", false;
    if (!d.contains("frames") || !d["frames"].is_array() || d["frames"].empty() || d["frames"].size() > MAX_FRAMES)
        return error = "each direction needs 1 to " + std::to_string(MAX_FRAMES) + " frames", false;
    for (const json& f : d["frames"]) {
        long long handle = 0;
        if (!wholeIn(f, 0, 0x7FFF, handle) || findImage(images, static_cast<int>(handle)) == nullptr)
            return error = "frame of unknown image " + f.dump(), false;
        dir.frames.push_back(static_cast<int16_t>(handle));
    }
    if (dir.repeatFrame < 0 || dir.repeatFrame >= static_cast<int>(dir.frames.size()))
        return error = "loop is the number of a frame of the direction, from 0", false;
    return true;
}

// An active: its animations, with their directions and frames, and whether its angle follows its
// direction. It gets a movement slot, an animation part and a sprite.
bool readActive(const json& o, const std::vector<ImageSize>& images, bool unicode, gvdwriter::ObjectInfo& info,
                std::string& error) {
    using namespace gvdwriter;
    std::u16string name;
    bool angleFollows = false, createAtStart = true;
    if (!readInt(o, "handle", info.handle, error) || !readText(o, "name", name, error) ||
        !readBool(o, "angleFollowsDirection", angleFollows, error) || !readBool(o, "createAtStart", createAtStart, error))
        return false;
    if (info.handle < 0 || info.handle > 0x7FFF) return error = "object handles go from 0 to 32767", false;
    info.type = objtype::active;
    info.name = name;
    if (!o.contains("animations") || !o["animations"].is_array() || o["animations"].empty())
        return error = "an active needs a non-empty array of animations", false;
    std::vector<std::optional<Animation>> anims;
    for (const json& a : o["animations"]) {
        int number = -1;
        if (!a.is_object()) return error = "each animation must be a JSON object", false;
        for (const auto& [key, value] : a.items())
            if (key != "number" && key != "directions") return error = "unknown field " + key + " of an animation", false;
        if (!readInt(a, "number", number, error)) return false;
        if (number < 0 || number > MAX_ANIMATION)
            return error = "animation numbers go from 0 to " + std::to_string(MAX_ANIMATION), false;
        if (anims.size() <= static_cast<size_t>(number)) anims.resize(static_cast<size_t>(number) + 1);
        if (anims[static_cast<size_t>(number)]) return error = "animation " + std::to_string(number) + " is given twice", false;
        Animation anim;
        if (!a.contains("directions") || !a["directions"].is_array() || a["directions"].empty())
            return error = "animation " + std::to_string(number) + " needs a non-empty array of directions", false;
        for (const json& d : a["directions"]) {
            int dirNumber = -1;
            AnimDirection dir;
            if (!readDirection(d, images, dirNumber, dir, error)) return error = "animation " + std::to_string(number) + ": " + error, false;
            if (anim.directions[static_cast<size_t>(dirNumber)])
                return error = "animation " + std::to_string(number) + ": direction " + std::to_string(dirNumber) + " is given twice", false;
            anim.directions[static_cast<size_t>(dirNumber)] = std::move(dir);
        }
        anims[static_cast<size_t>(number)] = std::move(anim);
    }
    ObjectDefinition def;
    // Placed but not made at the frame's start, an active is there for events to create or shoot.
    constexpr uint32_t DONT_CREATE_AT_START = 0x20000;
    def.oeFlags = oeflags::movements | oeflags::animations | oeflags::sprites | oeflags::values |
                  (createAtStart ? 0 : DONT_CREATE_AT_START);
    def.flags2 = VISIBLE_AT_START | (angleFollows ? ANGLE_FOLLOWS_DIRECTION : 0);
    def.animations = animationBlock(anims);
    if (!readMovements(o, unicode, def.movements, error)) return false;
    bool fade = false;
    if (!readTransition(o, "fadeIn", unicode, def.fadeIn, fade, error) ||
        !readTransition(o, "fadeOut", unicode, def.fadeOut, fade, error))
        return false;
    // Offsets inside the animations are 16-bit.
    if (def.animations.size() > 32767) return error = "the animations of an active take more than 32767 bytes", false;
    info.definition = def.bytes();
    return true;
}

// Fonts, texts, counters, scores and lives

// The font bank: {"handle", "face", "size", "bold", "italic"}.
bool readFonts(const json& j, AppDescription& app, std::string& error) {
    if (!j.contains("fonts")) return true;
    if (!j["fonts"].is_array()) return error = "fonts must be an array", false;
    std::vector<gvdwriter::FontRecord> records;
    for (const json& f : j["fonts"]) {
        if (!f.is_object()) return error = "each font must be a JSON object", false;
        gvdwriter::FontRecord r;
        bool bold = false, italic = false;
        int size = 12;
        if (!readInt(f, "handle", r.handle, error) || !readText(f, "face", r.faceName, error) ||
            !readInt(f, "size", size, error) || !readBool(f, "bold", bold, error) || !readBool(f, "italic", italic, error))
            return false;
        if (r.handle < 0 || r.handle > 0x7FFF) return error = "font handles go from 0 to 32767", false;
        if (size < 1 || size > 1024) return error = "font sizes go from 1 to 1024", false;
        if (r.faceName.size() > 31) return error = "font faces have at most 31 characters", false;
        r.height = -size;
        r.weight = bold ? 700 : 400;
        r.italic = italic ? 1 : 0;
        records.push_back(r);
    }
    app.fontBank = gvdwriter::fontBankBody(records, app.unicode);
    return true;
}

// The players' score and lives at the start: {"score", "lives"}.
bool readPlayers(const json& j, AppDescription& app, std::string& error) {
    if (!j.contains("players")) return true;
    if (!objectOrAbsent(j, "players", error)) return false;
    return readInt(j["players"], "score", app.header.score, error) && readInt(j["players"], "lives", app.header.lives, error);
}

bool isShownObject(const std::string& type) {
    return type == "text" || type == "counter" || type == "score" || type == "lives" || type == "question";
}

// A question: {"question", "answers": [{"text", "correct"}], "font"}.
bool readQuestion(const json& o, bool unicode, gvdwriter::ObjectInfo& info, std::string& error) {
    using namespace gvdwriter;
    info.type = objtype::question;
    std::u16string question;
    int font = 0;
    if (!readText(o, "question", question, error) || !readIntAs<int16_t>(o, "font", font, error)) return false;
    std::vector<QuestionAnswer> answers;
    if (o.contains("answers") && !o["answers"].is_array()) return error = "answers must be an array", false;
    const json* list = nullptr;
    if (!readList(o, "answers", list, error)) return false;
    for (const json& a : *list) {
        if (!a.is_object()) return error = "each answer must be a JSON object", false;
        QuestionAnswer answer;
        if (!readText(a, "text", answer.text, error) || !readBool(a, "correct", answer.correct, error)) return false;
        answers.push_back(answer);
    }
    info.definition = questionDefinition(question, answers, unicode, font);
    return true;
}

bool imageHandles(const json& o, const char* key, const std::vector<ImageSize>& images, std::vector<int16_t>& out,
                  std::string& error) {
    if (!o.contains(key)) return true;
    if (!o[key].is_array()) return error = std::string(key) + " must be an array of image handles", false;
    for (const json& h : o[key]) {
        long long handle = 0;
        if (!wholeIn(h, 0, 0x7FFF, handle) || findImage(images, static_cast<int>(handle)) == nullptr)
            return error = std::string(key) + " names an unknown image", false;
        out.push_back(static_cast<int16_t>(handle));
    }
    return true;
}

// A text's paragraphs, or the display of a counter, score or lives object: its definition.
bool readShownObject(const json& o, const std::string& type, const std::vector<ImageSize>& images, bool unicode,
                     gvdwriter::ObjectInfo& info, std::string& error) {
    using namespace gvdwriter;
    if (type == "question") return readQuestion(o, unicode, info, error);
    ObjectDefinition def;
    def.oeFlags = oeflags::sprites;
    def.flags2 = 0x8;  // visible at start
    int32_t width = 0, height = 0;
    if (!readInt(o, "width", width, error) || !readInt(o, "height", height, error)) return false;
    if (width < 0 || height < 0 || width > 1024 || height > 1024) return error = "boxes go from 0 to 1024 pixels", false;
    if (type == "text") {
        info.type = objtype::text;
        std::vector<TextParagraph> paragraphs;
        const json* list = nullptr;
        if (!readList(o, "paragraphs", list, error)) return false;
        for (const json& p : *list) {
            if (!p.is_object()) return error = "each paragraph must be a JSON object", false;
            TextParagraph t;
            if (!readText(p, "text", t.text, error) || !readIntAs<int16_t>(p, "font", t.font, error) ||
                !readColour(p, "colour", t.color, error))
                return false;
            std::string align = "left", vertical = "top";
            if (!readWord(p, "align", align, error) || !readWord(p, "vertical", vertical, error)) return false;
            if (align != "left" && align != "centre" && align != "right") return error = "align is left, centre or right", false;
            if (vertical != "top" && vertical != "centre" && vertical != "bottom")
                return error = "vertical is top, centre or bottom", false;
            t.flags = (align == "centre" ? 1 : align == "right" ? 2 : 0) | (vertical == "centre" ? 4 : vertical == "bottom" ? 8 : 0);
            paragraphs.push_back(t);
        }
        def.kindData = textsBlock(width, height, paragraphs, unicode);
        info.definition = def.bytes();
        return true;
    }
    info.type = type == "counter" ? objtype::counter : type == "score" ? objtype::score : objtype::lives;
    static const char* const kinds[] = {"hidden", "digits", "vbar", "hbar", "images", "text"};
    std::string kind = "digits";
    if (!readWord(o, "display", kind, error)) return false;
    CounterDisplay d;
    d.cx = width, d.cy = height;
    d.displayType = -1;
    for (int k = 0; k < 6; k++)
        if (kind == kinds[k]) d.displayType = k;
    if (d.displayType < 0) return error = "display is hidden, digits, vbar, hbar, images or text", false;
    bool reverse = false, gradient = false, vertical = false;
    if (!readInt(o, "player", d.player, error) || !readIntAs<int16_t>(o, "flags", d.displayFlags, error) ||
        !readIntAs<int16_t>(o, "font", d.font, error) || !readColour(o, "colour", d.color1, error) ||
        !readColour(o, "colour2", d.color2, error) || !readBool(o, "reverse", reverse, error) ||
        !readBool(o, "gradient", gradient, error) || !readBool(o, "vertical", vertical, error) ||
        !imageHandles(o, "images", images, d.frames, error))
        return false;
    if (d.player < 0 || d.player > 4) return error = "players go from 1 to 4", false;
    if (reverse) d.displayFlags |= 0x100;
    d.fillType = gradient ? 2 : 1;
    d.gradientFlags = vertical ? 1 : 0;
    def.kindData = d.bytes();
    if (info.type == objtype::counter) {
        int32_t value = 0, mini = 0, maxi = 0;
        if (!readInt(o, "value", value, error) || !readInt(o, "min", mini, error) || !readInt(o, "max", maxi, error))
            return false;
        def.counterValues = counterValuesBlock(value, mini, maxi);
    }
    info.definition = def.bytes();
    return true;
}

// A sub-application: {"width", "height", "frame" (the game's frame it runs, from 1), "stretch",
// "autoStart", "visible", "sharedGlobals"}.
bool readSubApplication(const json& o, gvdwriter::ObjectInfo& info, std::string& error) {
    using namespace gvdwriter;
    SubApplication s;
    int frame = 2;
    bool stretch = false, autoStart = true, shared = false;
    if (!readInt(o, "width", s.cx, error) || !readInt(o, "height", s.cy, error) || !readInt(o, "frame", frame, error) ||
        !readBool(o, "stretch", stretch, error) || !readBool(o, "autoStart", autoStart, error) ||
        !readBool(o, "visible", s.visible, error) || !readBool(o, "sharedGlobals", shared, error))
        return false;
    if (s.cx < 1 || s.cy < 1 || s.cx > 4096 || s.cy > 4096) return error = "sub-application boxes go from 1 to 4096 pixels", false;
    if (frame < 1 || frame > 4096) return error = "a sub-application's frame goes from 1 to 4096", false;
    s.startFrame = frame - 1;
    s.options = (stretch ? subappoption::stretch : 0) | (autoStart ? subappoption::autoStart : 0) |
                (shared ? subappoption::sharedGlobals : 0);
    info.type = objtype::subApplication;
    info.definition = s.bytes();
    return true;
}

// The placements a layer lists under `key`, each {"object", "x", "y"} of one of `handles`, as level
// objects on that layer after `objects`. `noun` names one in the errors ("each backdrop must be
// ...", "backdrop of unknown object 3"), `context` in those of unknown fields, `handleKind` the
// object it must be.
bool readPlacements(const json& l, const char* key, const std::string& noun, const char* context, const char* handleKind,
                    const std::vector<int>& handles, int layer, std::vector<LevelObjectRecord>& objects, std::string& error) {
    const json* list = nullptr;
    if (!readList(l, key, list, error)) return false;
    for (const json& b : *list) {
        if (!b.is_object()) return error = "each " + noun + " must be a JSON object", false;
        if (!knownFields(b, {"object", "x", "y"}, context, error)) return false;
        LevelObjectRecord lo;
        lo.handle = static_cast<int>(objects.size());
        lo.layer = layer;
        if (!readInt(b, "object", lo.oiHandle, error) || !readInt(b, "x", lo.x, error) || !readInt(b, "y", lo.y, error))
            return false;
        if (std::find(handles.begin(), handles.end(), lo.oiHandle) == handles.end())
            return error = noun + " of unknown " + handleKind + " " + std::to_string(lo.oiHandle), false;
        objects.push_back(lo);
    }
    return true;
}

// An extension object: {"handle", "name", "type": "extension", "extension": a name of the engine's
// table, "version", "private", "flags" (the definition's object flags)} and its data block: the
// kind's named fields when the kind has a block writer (PackerKinds.h), else (or given instead)
// "data", the block in hexadecimal.
bool readExtensionObject(const json& o, bool unicode, ExtensionUse& use, gvdwriter::ObjectInfo& info, std::string& error) {
    using namespace gvdwriter;
    static const std::set<std::string> common = {"handle", "name", "type", "extension", "version", "private", "flags"};
    std::u16string name, extension;
    int32_t version = 0, privateValue = 0, flags = 0;
    if (!readInt(o, "handle", info.handle, error) || !readText(o, "name", name, error) ||
        !readText(o, "extension", extension, error) || !readInt(o, "version", version, error) ||
        !readInt(o, "private", privateValue, error) || !readInt(o, "flags", flags, error))
        return false;
    if (info.handle < 0 || info.handle > 0x7FFF) return error = "object handles go from 0 to 32767", false;
    bool known = false;
    for (const char16_t* row : CExtLoad::names) known = known || equalsCaseInsensitive(extension, row);
    if (!known) return error = "extension " + textToUtf8(extension) + " is not one the engine knows", false;
    Bytes data;
    KindWriter kind = findKindWriter(extension);
    if (kind != nullptr && !o.contains("data")) {
        std::string where = "extension object " + std::to_string(info.handle) + " (" + textToUtf8(extension) + ")";
        if (!writeKindBlock(kind, o, where, unicode, common, data, error)) return false;
    } else {
        for (const auto& [key, value] : o.items())
            if (common.count(key) == 0 && key != "data") return error = "unknown field " + key + " of an extension object", false;
        if (o.contains("data") && !readHexBytes(o["data"], data)) return error = "data is a string of hexadecimal byte pairs", false;
    }
    if (data.size() > 0x7FFF'0000) return error = "data is too long", false;
    size_t handle = 0;
    while (handle < use.names.size() && !equalsCaseInsensitive(use.names[handle], extension)) handle++;
    if (handle == use.names.size()) use.names.push_back(extension);
    if (handle > 127 - 32) return error = "a game uses at most 96 extensions", false;
    info.type = 32 + static_cast<int>(handle);
    info.name = name;
    ObjectDefinition def;
    def.oeFlags = static_cast<uint32_t>(flags);
    def.flags2 = 0x8;  // visible at start
    def.extension = extensionBlock(version, 0, privateValue, data);
    // The objects of one extension share an identifier, which other extensions' do not: the records
    // an extension keeps across frames are found under it.
    def.identifier = info.type;
    info.definition = def.bytes();
    use.objects.emplace_back(info.handle, info.type);
    return true;
}

// The object infos: quick backdrops, backdrops, texts, counters, scores and lives, whose handles go
// into `handles`, and actives, whose handles go into `actives`.
bool readObjects(const json& j, const std::vector<ImageSize>& images, AppDescription& app, std::vector<int>& handles,
                 std::vector<int>& actives, ExtensionUse& use, std::string& error) {
    using namespace gvdwriter;
    if (!j.contains("objects")) return true;
    if (!j["objects"].is_array()) return error = "objects must be an array", false;
    std::vector<ObjectInfo> infos;
    for (const json& o : j["objects"]) {
        if (!o.is_object()) return error = "each object must be a JSON object", false;
        std::string type;
        if (!readWord(o, "type", type, error)) return false;
        if (type == "active") {
            ObjectInfo info;
            if (!readActive(o, images, app.unicode, info, error)) return false;
            if (std::find(handles.begin(), handles.end(), info.handle) != handles.end() ||
                std::find(actives.begin(), actives.end(), info.handle) != actives.end())
                return error = "object handle " + std::to_string(info.handle) + " is used twice", false;
            actives.push_back(info.handle);
            use.objects.emplace_back(info.handle, objtype::active);
            infos.push_back(std::move(info));
            continue;
        }
        if (type == "extension") {
            ObjectInfo info;
            if (!readExtensionObject(o, app.unicode, use, info, error)) return false;
            if (std::find(handles.begin(), handles.end(), info.handle) != handles.end() ||
                std::find(actives.begin(), actives.end(), info.handle) != actives.end())
                return error = "object handle " + std::to_string(info.handle) + " is used twice", false;
            handles.push_back(info.handle);
            infos.push_back(std::move(info));
            continue;
        }
        if (type != "quickBackdrop" && type != "backdrop" && type != "subApplication" && !isShownObject(type))
            return error = "objects must be of type \"quickBackdrop\", \"backdrop\", \"text\", \"counter\", \"score\", \"lives\", \"question\", \"subApplication\", \"active\" or \"extension\"", false;
        ObjectInfo info;
        std::u16string name;
        if (!readInt(o, "handle", info.handle, error) || !readText(o, "name", name, error)) return false;
        if (info.handle < 0 || info.handle > 0x7FFF) return error = "object handles go from 0 to 32767", false;
        if (std::find(handles.begin(), handles.end(), info.handle) != handles.end() ||
            std::find(actives.begin(), actives.end(), info.handle) != actives.end())
            return error = "object handle " + std::to_string(info.handle) + " is used twice", false;
        // Only the backdrops collide by a kind and a mode; given to another object, either is refused as unknown.
        int obstacle = 0, colMode = 1;
        if (type == "quickBackdrop" || type == "backdrop") {
            std::string collision = "box";
            if (!readInt(o, "obstacle", obstacle, error) || !readWord(o, "collision", collision, error)) return false;
            if (obstacle < 0 || obstacle > 4) return error = "obstacle goes from 0 to 4", false;
            if (collision != "box" && collision != "mask") return error = "collision is \"box\" or \"mask\"", false;
            colMode = collision == "box" ? 1 : 0;
        }
        if (type == "subApplication") {
            if (!readSubApplication(o, info, error)) return false;
        } else if (isShownObject(type)) {
            if (!readShownObject(o, type, images, app.unicode, info, error)) return false;
            use.objects.emplace_back(info.handle, info.type);  // texts, questions and counters have events
        } else if (type == "quickBackdrop") {
            info.type = objtype::quickBackdrop;
            QuickBackdrop q;
            q.obstacleType = obstacle;
            q.colMode = colMode;
            if (!readQuickBackdrop(o, images, q, error)) return false;
            info.definition = q.bytes();
        } else {
            info.type = objtype::backdrop;
            int image = 0;
            if (!readInt(o, "image", image, error)) return false;
            const ImageSize* size = findImage(images, image);
            if (size == nullptr) return error = "backdrop of unknown image " + std::to_string(image), false;
            info.definition = backdropDefinition(obstacle, colMode, size->width, size->height, image);
        }
        info.name = name;
        handles.push_back(info.handle);
        infos.push_back(std::move(info));
    }
    DataWriter w(app.unicode);
    writeObjectInfos(w, infos);
    app.objectInfos = w.bytes;
    if (!use.names.empty()) {
        std::vector<ExtensionRecord> records;
        for (size_t i = 0; i < use.names.size(); i++)
            records.push_back({static_cast<int>(i), use.names[i], u"", std::nullopt, 0});
        app.extensions = records;
        app.extensionMaxHandles = static_cast<int>(use.names.size());
    }
    return true;
}

// The frame's layers and their backdrops, as layer records and level objects in layer order.
bool readLayers(const json& f, const std::vector<int>& handles, const std::vector<int>& actives, FrameDescription& frame,
                std::string& error) {
    if (!f.contains("layers")) return true;
    if (!f["layers"].is_array() || f["layers"].empty()) return error = "layers must be a non-empty array", false;
    std::vector<LayerRecord> layers;
    std::vector<LevelObjectRecord> objects;
    for (const json& l : f["layers"]) {
        if (!l.is_object()) return error = "each layer must be a JSON object", false;
        if (!knownFields(l, {"name", "xCoef", "yCoef", "visible", "wrapX", "wrapY", "backdrops", "objects", "actives"},
                         "a layer", error))
            return false;
        LayerRecord layer;
        bool visible = true, wrapX = false, wrapY = false;
        if (!readText(l, "name", layer.name, error) || !readNumber(l, "xCoef", layer.xCoef, error) ||
            !readNumber(l, "yCoef", layer.yCoef, error) || !readBool(l, "visible", visible, error) ||
            !readBool(l, "wrapX", wrapX, error) || !readBool(l, "wrapY", wrapY, error))
            return false;
        // Coefficients are written in 16.16 fixed point.
        if (std::abs(layer.xCoef) > 32767 || std::abs(layer.yCoef) > 32767)
            return error = "layer coefficients go from -32767 to 32767", false;
        layer.options = (visible ? LAYER_VISIBLE : 0) | (wrapX ? LAYER_WRAPX : 0) | (wrapY ? LAYER_WRAPY : 0) |
                        (l.contains("xCoef") ? LAYER_XCOEF : 0) | (l.contains("yCoef") ? LAYER_YCOEF : 0);
        layer.firstLOIndex = static_cast<int32_t>(objects.size());
        const int layerIndex = static_cast<int>(layers.size());
        if (!readPlacements(l, "backdrops", "backdrop", "a backdrop", "object", handles, layerIndex, objects, error)) return false;
        layer.nBkdLOs = static_cast<int32_t>(objects.size()) - layer.firstLOIndex;
        // The frame objects of a layer are placed after its backdrops.
        if (!readPlacements(l, "objects", "frame object", "a layer's object", "object", handles, layerIndex, objects, error))
            return false;
        layers.push_back(layer);
    }
    // The actives follow every layer's backdrops, so that each layer's backdrops stay together.
    int layerIndex = 0;
    for (const json& l : f["layers"])
        if (!readPlacements(l, "actives", "placed active", "a placed active", "active object", actives, layerIndex++, objects, error))
            return false;
    // A layer's number and a placement's handle are 16-bit: one past them would wrap onto another's.
    if (layers.size() > MAX_LAYERS) return error = "a frame has at most " + std::to_string(MAX_LAYERS) + " layers", false;
    if (objects.size() > MAX_PLACEMENTS)
        return error = "a frame places at most " + std::to_string(MAX_PLACEMENTS) + " objects (backdrops, frame objects and actives), not " +
                       std::to_string(objects.size()), false;
    frame.layers = layers;
    frame.levelObjects = objects;
    return true;
}

// The frame's joystick: {"type": "none" | "stick" | "accelerometer" | "events", "fire1", "fire2",
// "leftHanded"}, written as the frame's joystick type and device options.
bool readJoystick(const json& f, FrameDescription& frame, std::string& error) {
    if (!f.contains("joystick")) return true;
    const json& j = f["joystick"];
    if (!j.is_object()) return error = "joystick must be a JSON object", false;
    for (const auto& [key, value] : j.items())
        if (key != "type" && key != "fire1" && key != "fire2" && key != "leftHanded")
            return error = "unknown joystick field " + key, false;
    static const std::pair<const char*, int> types[] = {{"none", FRAME_JOYSTICK_NONE},
                                                        {"stick", FRAME_JOYSTICK_TOUCH},
                                                        {"accelerometer", FRAME_JOYSTICK_ACCELEROMETER},
                                                        {"events", FRAME_JOYSTICK_EVENTS}};
    std::string type = "none";
    if (j.contains("type")) {
        if (!j["type"].is_string()) return error = "the joystick type must be a string", false;
        type = j["type"].get<std::string>();
    }
    auto known = std::find_if(std::begin(types), std::end(types), [&](const auto& t) { return type == t.first; });
    if (known == std::end(types)) return error = "unknown joystick type " + type, false;
    bool fire1 = false, fire2 = false, leftHanded = false;
    if (!readBool(j, "fire1", fire1, error) || !readBool(j, "fire2", fire2, error) ||
        !readBool(j, "leftHanded", leftHanded, error))
        return false;
    frame.joystick = known->second;
    frame.iPhoneOptions = frame.iPhoneOptions.value_or(0) | (fire1 ? DEVICE_FIRE1 : 0) | (fire2 ? DEVICE_FIRE2 : 0) |
                          (leftHanded ? DEVICE_LEFTHANDED : 0);
    return true;
}

bool describe(const json& j, AppDescription& app, std::string& error) {
    if (!j.is_object()) return error = "the description must be a JSON object", false;
    app = AppDescription{};
    if (!knownFields(j, {"name", "unicode", "window", "frameRate", "flags", "newFlags", "borderColour", "viewMode",
                         "orientation", "header2Options", "globals", "images", "objects", "fonts", "players", "sounds",
                         "frames", "gameService", "sideFiles", "videoClips", "argumentTokens"},
                     "the game", error) ||
        !objectOrAbsent(j, "window", error) || !objectOrAbsent(j, "globals", error) ||
        (j.contains("window") && !knownFields(j["window"], {"width", "height"}, "the window", error)) ||
        (j.contains("globals") && !knownFields(j["globals"], {"values", "strings"}, "the globals", error)))
        return false;
    if (!readBool(j, "unicode", app.unicode, error)) return false;
    ScopedReading reading(j, !app.unicode);
    // The tokens the expressions' argument lists are separated and closed with.
    ExpressionEndings endings;
    if (j.contains("argumentTokens")) {
        const json& t = j["argumentTokens"];
        if (!t.is_object() || t.size() != 2 || !t.contains("closing") || !t.contains("separator") || !readInt(t, "closing", endings.closing, error) ||
            !readInt(t, "separator", endings.separator, error) || !endings.valid())
            return error = "argumentTokens are {\"closing\": CODE, \"separator\": CODE}: two different codes of "
                           "0x00140000 and up or negative, with their low 16 bits 0",
                   false;
    }
    ScopedExpressionEndings writing(endings);
    if (!readText(j, "name", app.name, error)) return false;
    AppHeaderFields& h = app.header;
    if (j.contains("window")) {
        if (!readIntAs<int16_t>(j["window"], "width", h.cxWin, error) || !readIntAs<int16_t>(j["window"], "height", h.cyWin, error))
            return false;
    }
    if (!readInt(j, "frameRate", h.frameRate, error) || !readIntAs<int16_t>(j, "flags", h.flags, error) ||
        !readIntAs<int16_t>(j, "newFlags", h.newFlags, error) || !readColour(j, "borderColour", h.borderColour, error) ||
        !readIntAs<int16_t>(j, "viewMode", app.viewMode, error) || !readIntAs<int16_t>(j, "orientation", app.orientation, error))
        return false;
    if (j.contains("header2Options")) {
        int32_t options = 0;
        if (!readInt(j, "header2Options", options, error)) return false;
        app.header2Options = options;
    }
    // The view mode and the orientation live in the second header.
    if (!app.header2Options && (j.contains("viewMode") || j.contains("orientation"))) app.header2Options = 0;
    if (j.contains("globals")) {
        const json& g = j["globals"];
        const json *values = nullptr, *strings = nullptr;
        if (!readList(g, "values", values, error) || !readList(g, "strings", strings, error)) return false;
        // Their count is written in 16 bits, each value in 32.
        if (values->size() > 0x7FFF) return error = "a game holds at most 32767 global values", false;
        for (const json& v : *values) {
            if (!v.is_number_integer()) return error = "global values must be integers", false;
            if (!fitsField<int32_t>(v)) return error = "global values must be integers of 32 bits, not " + v.dump(), false;
            app.globalValues.push_back(static_cast<int32_t>(v.get<long long>()));
        }
        for (const json& s : *strings) {
            if (!s.is_string()) return error = "global strings must be strings", false;
            std::u16string text = utf8ToText(s.get<std::string>());
            if (!storable(text, "strings", [] { return std::string("the globals"); }, error)) return false;
            app.globalStrings.push_back(std::move(text));
        }
    }
    std::vector<ImageSize> images;
    std::vector<int> handles, actives;
    ExtensionUse use;
    if (!readImages(j, app, images, error) || !readObjects(j, images, app, handles, actives, use, error) ||
        !readFonts(j, app, error) || !readPlayers(j, app, error) || !readSounds(j, app, error))
        return false;
    if (!j.contains("frames") || !j["frames"].is_array() || j["frames"].empty())
        return error = "the game needs at least one frame", false;
    for (const json& f : j["frames"]) {
        if (!f.is_object()) return error = "each frame must be a JSON object", false;
        FrameDescription frame;
        frame.name = u"Frame " + utf8ToText(std::to_string(app.frames.size() + 1));
        if (!knownFields(f, {"name", "width", "height", "background", "layers", "events", "maxObjects", "joystick",
                             "fadeIn", "fadeOut", "virtualWidth", "virtualHeight"},
                         "frame " + std::to_string(app.frames.size() + 1), error))
            return false;
        if (!readText(f, "name", frame.name, error) || !readInt(f, "width", frame.width, error) ||
            !readInt(f, "height", frame.height, error) || !readColour(f, "background", frame.background, error) ||
            !readLayers(f, handles, actives, frame, error) || !readEvents(f, app, use, frame, error) ||
            !readJoystick(f, frame, error))
            return false;
        if (frame.width <= 0 || frame.height <= 0) return error = "frames need a positive width and height", false;
        for (auto [key, target] : {std::pair{"fadeIn", &frame.fadeIn}, std::pair{"fadeOut", &frame.fadeOut}}) {
            std::vector<uint8_t> record;
            bool present = false;
            if (!readTransition(f, key, app.unicode, record, present, error)) return false;
            if (present) *target = std::move(record);
        }
        // The virtual rectangle bounds the scrolling: the frame's size unless given.
        int32_t vw = frame.width, vh = frame.height;
        if (!readInt(f, "virtualWidth", vw, error) || !readInt(f, "virtualHeight", vh, error)) return false;
        if (vw < frame.width || vh < frame.height) return error = "a frame's virtual size is at least its size", false;
        frame.virtualRect = std::vector<int32_t>{0, 0, vw, vh};
        app.frames.push_back(frame);
    }
    h.nbFrames = static_cast<int32_t>(app.frames.size());
    return true;
}

}  // namespace

// The game service's descriptions file beside the data file (PackerKindsGameService.cpp).
bool writeGameServiceDescriptions(const json& game, const std::string& dataFile, Outputs* outputs, std::string& error);
// The list and picture files beside the data file (PackerKindsLists.cpp).
bool writeSideFiles(const json& game, const std::string& dataFile, Outputs* outputs, std::string& error);
// The video clips made beside the data file (PackerKindsVideo.cpp).
bool writeVideoClips(const json& game, const std::string& dataFile, Outputs* outputs, std::string& error);

namespace packer {

bool describeGame(const json& description, const std::string& dataFile, AppDescription& app, std::string& error) {
    return describe(description, app, error) && writeBeside(description, dataFile, nullptr, error) &&
           everyFieldRead(description, "", error);
}

bool writeBeside(const json& description, const std::string& dataFile, Outputs* outputs, std::string& error) {
    return writeGameServiceDescriptions(description, dataFile, outputs, error) &&
           writeSideFiles(description, dataFile, outputs, error) && writeVideoClips(description, dataFile, outputs, error);
}

}  // namespace packer
