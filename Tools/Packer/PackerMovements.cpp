/*
 * Turns the "movements" list of an active, given as JSON, into one block of bytes. readMovements
 * walks the list, readMovement checks each entry against constant tables of kinds, fields and
 * ranges and fills a MovementDefinition, and movementBlock then joins the definitions. The readers
 * share one convention: on failure they put a message in error and return false, and the caller
 * passes both straight up, so the first bad value ends the reading. A field left out takes its
 * default, while an unknown one is an error. The tables must agree on the names of the kinds, as a
 * name accepted by one is looked up in the others unchecked.
 */
#include "PackerMovements.h"

#include <climits>
#include <cmath>
#include <map>
#include <set>

#include "ObjectWriterMvtExtensions.h"

namespace {

using packer::json;
using namespace gvdwriter;

constexpr double PI = 3.14159265358979323846;

// The fields every movement takes, then those of each kind with their lowest and highest values.
struct Range {
    // Both bounds are inclusive, and the fallback is used as it stands, without a check against
    // them. A high of 1 has a second effect: readValue then takes true and false as well as 1 and
    // 0.
    int low, high, fallback;
};
// This table decides both which field names a kind accepts and how their values are checked. A new
// field needs a row here as well as its use in readMovement. A new kind also needs its number in
// kindNumbers and, if it is an extension movement, its module in extensionModules.
const std::map<std::string, std::map<std::string, Range>> kindFields = {
    {"static", {}},
    {"mouse", {{"left", {-32768, 32767, 0}}, {"right", {-32768, 32767, 0}}, {"top", {-32768, 32767, 0}},
               {"bottom", {-32768, 32767, 0}}}},
    {"raceCar", {{"speed", {0, 100, 50}}, {"acceleration", {0, 100, 50}}, {"deceleration", {0, 100, 50}},
                 {"rotation", {0, 250, 50}}, {"angles", {0, 3, 3}}, {"reverse", {0, 1, 0}}}},
    {"eightDirections", {{"speed", {0, 100, 50}}, {"acceleration", {0, 100, 50}}, {"deceleration", {0, 100, 50}}}},
    {"ball", {{"speed", {0, 100, 50}}, {"randomBounce", {0, 100, 0}}, {"angles", {0, 2, 2}}, {"security", {0, 100, 50}},
              {"deceleration", {0, 100, 0}}}},
    {"path", {{"minSpeed", {0, 100, 0}}, {"maxSpeed", {0, 100, 100}}, {"loop", {0, 1, 0}}, {"reposition", {0, 1, 0}},
              {"reverse", {0, 1, 0}}}},
    {"platform", {{"speed", {0, 100, 50}}, {"acceleration", {0, 100, 50}}, {"deceleration", {0, 100, 50}},
                  {"jumpControl", {0, 3, 1}}, {"gravity", {0, 100, 20}}, {"jump", {0, 100, 50}}}},
    // The extension movements: positions in frame pixels, angles in degrees, speeds as stored.
    {"circular", {{"centerX", {-1000000, 1000000, 0}}, {"centerY", {-1000000, 1000000, 0}},
                  {"radius", {0, 1000000, 50}}, {"startAngle", {-3600, 3600, 0}}, {"minRadius", {0, 1000000, 0}},
                  {"maxRadius", {0, 1000000, 1000}}, {"moving", {0, 1, 1}}, {"onEnd", {0, 3, 0}},
                  {"angularSpeed", {-100000, 100000, 100}}, {"radialSpeed", {-100000, 100000, 0}}}},
    {"regularPolygon", {{"centerX", {-1000000, 1000000, 0}}, {"centerY", {-1000000, 1000000, 0}},
                        {"sides", {0, 10000, 4}}, {"radius", {0, 1000000, 50}}, {"moving", {0, 1, 1}},
                        {"rotation", {-3600, 3600, 0}}, {"speed", {-100000, 100000, 100}}}},
    {"ellipse", {{"centerX", {-1000000, 1000000, 0}}, {"centerY", {-1000000, 1000000, 0}},
                 {"radiusX", {-1000000, 1000000, 50}}, {"radiusY", {-1000000, 1000000, 25}},
                 {"startAngle", {-3600, 3600, 0}}, {"moving", {0, 1, 1}}, {"angularSpeed", {-100000, 100000, 100}},
                 {"tilt", {-3600, 3600, 0}}}},
    {"sineWave", {{"moving", {0, 1, 1}}, {"speed", {0, 100000, 100}}, {"endX", {-1000000, 1000000, 0}},
                  {"endY", {-1000000, 1000000, 0}}, {"amplitude", {0, 1000000, 20}},
                  {"angularSpeed", {-100000, 100000, 500}}, {"startAngle", {0, 3600, 0}}, {"onEnd", {0, 3, 2}}}},
    // The first object of a formation gives it its steps and speed; firstDirection 0 is left.
    {"invaders", {{"moving", {0, 1, 1}}, {"autoSpeed", {0, 1, 0}}, {"firstDirection", {0, 1, 1}},
                  {"stepX", {-100000, 100000, 8}}, {"stepY", {-100000, 100000, 8}}, {"speed", {0, 100, 90}}}},
    // Effects 0 none, 1 at once, 2 bottom, 3 left, 4 right, 5 top; speeds 0 to 4 (1 to 16 pixels a
    // tick); the steps of the show.
    {"presentation", {{"entrance", {0, 5, 0}}, {"entranceSpeed", {0, 4, 2}}, {"entranceStep", {0, 1000000, 0}},
                      {"exit", {0, 5, 0}}, {"exitSpeed", {0, 4, 2}}, {"exitStep", {0, 1000000, 0}},
                      {"autoControl", {0, 1, 1}}, {"frameJump", {0, 1, 1}}, {"complete", {0, 1, 1}}}},
};
// The module each extension movement kind is stored under.
const std::map<std::string, std::u16string> extensionModules = {{"circular", mvtmodule::circular},
                                                                 {"regularPolygon", mvtmodule::regpolygon},
                                                                 {"ellipse", mvtmodule::ellipse},
                                                                 {"sineWave", mvtmodule::sinewave},
                                                                 {"invaders", mvtmodule::invaders},
                                                                 {"presentation", mvtmodule::presentation}};
// The number stored as the kind of the definition. The six extension movements share 14, so the
// module name is what tells them apart. readMovement accepts a kind by its presence here and then
// calls kindFields.at, which throws if the name is not in that table too.
const std::map<std::string, int> kindNumbers = {{"static", 0}, {"mouse", 1},   {"raceCar", 2}, {"eightDirections", 3},
                                                {"ball", 4},   {"path", 5},    {"platform", 9},
                                                {"circular", 14}, {"regularPolygon", 14}, {"ellipse", 14},
                                                {"sineWave", 14}, {"invaders", 14}, {"presentation", 14}};
// Names that pass the first check for every kind. "directions" and "steps" hold arrays, which a
// Range can't describe, so they are listed here and readMovement then limits each to its single
// kind.
const std::set<std::string> commonFields = {"kind", "player", "moveAtStart", "startDirections", "directions", "steps"};

// Reads one integer field, or the fallback when the key is absent. For a range of {0, 100, 50}, a
// missing key gives 50, 100 is taken, and 101, 2.0 and true are errors. On failure out may already
// have been changed, so callers must not use it.
bool readValue(const json& m, const std::string& key, const Range& range, int& out, std::string& error) {
    out = range.fallback;
    if (!m.contains(key)) return true;
    const json& v = m[key];
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1 : 0;
    } else if (v.is_number_integer()) {
        // A number past the signed 64 bits is out of every range (read as signed it would wrap).
        long long n = v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)
                          ? LLONG_MAX
                          : v.get<long long>();
        if (n < range.low || n > range.high)
            return error = key + " of a movement goes from " + std::to_string(range.low) + " to " +
                           std::to_string(range.high), false;
        out = static_cast<int>(n);
    } else {
        return error = key + " of a movement must be an integer", false;
    }
    // Only on/off fields, those with a high of 1, may be written as booleans. Without this test
    // "speed": true would pass as a speed of 1.
    if (v.is_boolean() && range.high != 1) return error = key + " of a movement must be an integer", false;
    return true;
}

// A list of directions 0 to 31 as a mask; all of them when absent.
bool readDirections(const json& m, const char* key, uint32_t fallback, uint32_t& mask, std::string& error) {
    // Absent and empty differ: a missing key leaves the caller's fallback, an empty array gives a
    // mask of 0.
    mask = fallback;
    if (!m.contains(key)) return true;
    if (!m[key].is_array()) return error = std::string(key) + " must be an array of directions", false;
    mask = 0;
    for (const json& d : m[key]) {
        // An unsigned value past the signed 64 bits turns negative when read as signed, so the
        // lower bound refuses it too.
        if (!d.is_number_integer() || d.get<long long>() < 0 || d.get<long long>() > 31)
            return error = std::string(key) + " holds directions from 0 to 31", false;
        // The unsigned 1 keeps the shift defined for direction 31, the top bit. A repeated
        // direction changes nothing: [0, 8, 8] gives 0x101.
        mask |= 1u << d.get<int>();
    }
    return true;
}

// {"dx", "dy", "speed", "pause", "name"}: the direction, unit vector and length follow from the
// displacement.
bool readStep(const json& s, PathStepData& step, std::string& error) {
    if (!s.is_object()) return error = "each path step must be a JSON object", false;
    for (const auto& [key, value] : s.items())
        if (key != "dx" && key != "dy" && key != "speed" && key != "pause" && key != "name")
            return error = "unknown field " + key + " of a path step", false;
    // The limits on dx and dy keep the length of a step at 2828 or less.
    int dx = 0, dy = 0, speed = 0, pause = 0;
    if (!readValue(s, "dx", {-2000, 2000, 0}, dx, error) || !readValue(s, "dy", {-2000, 2000, 0}, dy, error) ||
        !readValue(s, "speed", {0, 100, 50}, speed, error) || !readValue(s, "pause", {0, 32767, 0}, pause, error))
        return false;
    if (s.contains("name")) {
        if (!s["name"].is_string()) return error = "the name of a path step must be a string", false;
        const std::string n = s["name"].get<std::string>();
        for (unsigned char c : n)
            if (c < 0x20 || c > 0x7E) return error = "the name of a path step must be printable ASCII", false;
        // Copies one character for each byte, which is right only because the loop above let
        // nothing but ASCII through.
        step.name.assign(n.begin(), n.end());
    }
    double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    step.speed = speed;
    step.dx = dx, step.dy = dy;
    step.pause = pause;
    step.length = static_cast<int>(std::lround(length));
    // A step that doesn't move has no direction, and dividing by its length would fail, so
    // cosinus, sinus and dir keep the values PathStepData starts with.
    if (length > 0) {
        // Fixed point, with 16384 standing for 1. The unrounded length is the divisor, so short
        // steps lose no precision. For dx 30 and dy 40 the length is 50, cosinus 9830 and sinus
        // 13107.
        step.cosinus = static_cast<int>(std::lround(dx * 16384.0 / length));
        step.sinus = static_cast<int>(std::lround(dy * 16384.0 / length));
        // dy is negated because directions count anticlockwise with y growing downwards: dx 0 and
        // dy -10 give 8, a quarter turn.
        double angle = std::atan2(-double(dy), double(dx)) * 16.0 / PI;  // in 32nds of a turn
        // The rounded angle lies between -16 and 16. Adding 32 before the remainder keeps the
        // result from 0 to 31, as % would keep a negative sign. For dx 30 and dy 40 the angle is
        // about -4.72, rounded to -5, which gives 27.
        step.dir = static_cast<int>(std::lround(angle) + 32) % 32;
    }
    return true;
}

// Checks the kind first, since it selects the table for all the rest, then the field names, then
// the values, and last builds the data of the kind. A "static" movement matches no branch and gets
// no data of its own.
bool readMovement(const json& m, bool unicode, MovementDefinition& def, std::string& error) {
    if (!m.is_object()) return error = "each movement must be a JSON object", false;
    if (!m.contains("kind") || !m["kind"].is_string() || kindNumbers.count(m["kind"].get<std::string>()) == 0)
        return error = "a movement's kind is static, mouse, raceCar, eightDirections, ball, path, platform, circular, "
                       "regularPolygon, ellipse, sineWave, invaders or presentation", false;
    const std::string kind = m["kind"].get<std::string>();
    const auto& fields = kindFields.at(kind);
    for (const auto& [key, value] : m.items())
        if (commonFields.count(key) == 0 && fields.count(key) == 0)
            return error = "unknown field " + key + " of a " + kind + " movement", false;
    if ((m.contains("steps") && kind != "path") || (m.contains("directions") && kind != "eightDirections"))
        return error = "unknown field " + std::string(m.contains("steps") ? "steps" : "directions") + " of a " + kind +
                       " movement", false;
    int player = 1, moveAtStart = 1;
    uint32_t start = 0;
    if (!readValue(m, "player", {1, 4, 1}, player, error) || !readValue(m, "moveAtStart", {0, 1, 1}, moveAtStart, error) ||
        !readDirections(m, "startDirections", 0, start, error))
        return false;
    // Holds a value for every field of the kind, given or default. The lookups below rely on that:
    // v[...] with a name missing from the kind's table would quietly insert 0 instead of failing.
    std::map<std::string, int> v;
    for (const auto& [key, range] : fields)
        if (!readValue(m, key, range, v[key], error)) return false;
    def.kind = kindNumbers.at(kind);
    // Players are 1 to 4 in the JSON and 0 to 3 in the definition.
    def.control = player - 1;
    def.moveAtStart = moveAtStart;
    // The cast keeps the bits of the mask, so the stored number is negative when direction 31 is
    // set.
    def.dirAtStart = static_cast<int32_t>(start);
    if (kind == "circular") {
        def = mvtExtensionDefinition(extensionModules.at(kind),
                                     circularBlock({v["centerX"], v["centerY"], v["radius"], v["startAngle"], v["minRadius"],
                                                    v["maxRadius"], v["moving"], v["onEnd"], v["angularSpeed"],
                                                    v["radialSpeed"]}));
    } else if (kind == "regularPolygon") {
        def = mvtExtensionDefinition(extensionModules.at(kind),
                                     polygonBlock({v["centerX"], v["centerY"], v["sides"], v["radius"], v["moving"],
                                                   v["rotation"], v["speed"]}));
    } else if (kind == "ellipse") {
        def = mvtExtensionDefinition(extensionModules.at(kind),
                                     ellipseBlock({v["centerX"], v["centerY"], v["radiusX"], v["radiusY"], v["startAngle"],
                                                   v["moving"], v["angularSpeed"], v["tilt"]}));
    } else if (kind == "sineWave") {
        def = mvtExtensionDefinition(extensionModules.at(kind),
                                     sineWaveBlock({v["moving"], v["speed"], v["endX"], v["endY"], v["amplitude"],
                                                    v["angularSpeed"], v["startAngle"], v["onEnd"]}));
    } else if (kind == "invaders") {
        def = mvtExtensionDefinition(extensionModules.at(kind),
                                     invadersBlock({v["moving"], v["autoSpeed"], v["firstDirection"], v["stepX"],
                                                    v["stepY"], v["speed"]}));
    } else if (kind == "presentation") {
        // The three switches share the last number as bits 0, 1 and 2. All are on by default,
        // giving 7; with frameJump off it is 5.
        def = mvtExtensionDefinition(
            extensionModules.at(kind),
            presentationBlock({v["entrance"], v["entranceSpeed"], v["entranceStep"], v["exit"], v["exitSpeed"],
                               v["exitStep"], v["autoControl"] | v["frameJump"] << 1 | v["complete"] << 2}));
    }
    // The assignments above replaced the whole definition, including the player, moveAtStart and
    // start directions set before them, so these are set again.
    if (def.kind == 14) {
        def.control = player - 1;
        def.moveAtStart = moveAtStart;
        def.dirAtStart = static_cast<int32_t>(start);
    } else if (kind == "mouse") {
        def.kindData = mouseMovementData(v["left"], v["right"], v["top"], v["bottom"]);
    } else if (kind == "raceCar") {
        def.kindData = raceMovementData(v["speed"], v["acceleration"], v["deceleration"], v["rotation"], 0, v["angles"],
                                        v["reverse"]);
    } else if (kind == "eightDirections") {
        uint32_t dirs = 0;
        // The default sets bits 0, 4, 8 and so on up to 28, which are eight directions evenly
        // spread over the 32.
        if (!readDirections(m, "directions", 0x11111111u, dirs, error)) return false;
        def.kindData = genericMovementData(v["speed"], v["acceleration"], v["deceleration"], 0, static_cast<int32_t>(dirs));
    } else if (kind == "ball") {
        def.kindData = ballMovementData(v["speed"], v["randomBounce"], v["angles"], v["security"], v["deceleration"]);
    } else if (kind == "path") {
        // Unlike the other fields of a path, "steps" is required, though the array may be empty.
        if (!m.contains("steps") || !m["steps"].is_array() || m["steps"].size() > 1000)
            return error = "a path movement needs an array of at most 1000 steps", false;
        std::vector<PathStepData> steps;
        for (const json& s : m["steps"]) {
            PathStepData step;
            if (!readStep(s, step, error)) return false;
            steps.push_back(step);
        }
        def.kindData = pathMovementData(v["minSpeed"], v["maxSpeed"], v["loop"], v["reposition"], v["reverse"], steps, unicode);
    } else if (kind == "platform") {
        def.kindData = platformMovementData(v["speed"], v["acceleration"], v["deceleration"], v["jumpControl"],
                                            v["gravity"], v["jump"]);
    }
    return true;
}

}  // namespace

// An absent or empty list succeeds with an empty block. After a failure the block must not be
// used, as it may hold the bytes that were found too long.
bool readMovements(const json& active, bool unicode, Bytes& block, std::string& error) {
    block.clear();
    if (!active.contains("movements")) return true;
    const json& list = active["movements"];
    if (!list.is_array() || list.size() > 16) return error = "movements must be an array of at most 16 movements", false;
    std::vector<MovementDefinition> defs;
    for (const json& m : list) {
        MovementDefinition def;
        if (!readMovement(m, unicode, def, error)) return false;
        defs.push_back(std::move(def));
    }
    if (!defs.empty()) block = movementBlock(defs, unicode);
    // Measured on the finished bytes, because the limits on counts don't bound the size: the name
    // of a path step may have any length.
    if (block.size() > 32767) return error = "the movements of an active take more than 32767 bytes", false;
    return true;
}
