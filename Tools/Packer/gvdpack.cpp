// gvdpack: turns a JSON description of a game into an application data file.
//   gvdpack GAME.json OUT.gvd
// The description: { "name", "unicode", "window": {"width","height"}, "frameRate", "borderColour",
// "flags", "newFlags", "viewMode", "orientation", "header2Options",
// "globals": {"values": [...], "strings": [...]},
// "frames": [ {"name", "width", "height", "background"} ] }; colours are "#RRGGBB".
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "AppWriter.h"
#include "StringUtilities.h"

namespace {

using nlohmann::json;

bool fail(const std::string& line) {
    std::fprintf(stderr, "gvdpack: %s\n", line.c_str());
    return false;
}

bool readColour(const json& j, const char* key, uint32_t& out, std::string& error) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_string()) return error = std::string(key) + " must be a \"#RRGGBB\" string", false;
    std::string s = v.get<std::string>();
    if (s.size() != 7 || s[0] != '#') return error = std::string(key) + " must be \"#RRGGBB\", not " + s, false;
    char* end = nullptr;
    unsigned long c = std::strtoul(s.c_str() + 1, &end, 16);
    if (*end != '\0') return error = std::string(key) + " must be \"#RRGGBB\", not " + s, false;
    out = static_cast<uint32_t>(c);
    return true;
}

template <typename T>
bool readInt(const json& j, const char* key, T& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number_integer()) return error = std::string(key) + " must be an integer", false;
    out = static_cast<T>(j[key].get<long long>());
    return true;
}

bool readText(const json& j, const char* key, std::u16string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return error = std::string(key) + " must be a string", false;
    out = utf8ToText(j[key].get<std::string>());
    return true;
}

bool describe(const json& j, AppDescription& app, std::string& error) {
    if (!j.is_object()) return error = "the description must be a JSON object", false;
    app = AppDescription{};
    if (j.contains("unicode") && j["unicode"].is_boolean()) app.unicode = j["unicode"].get<bool>();
    if (!readText(j, "name", app.name, error)) return false;
    AppHeaderFields& h = app.header;
    if (j.contains("window")) {
        if (!readInt(j["window"], "width", h.cxWin, error) || !readInt(j["window"], "height", h.cyWin, error))
            return false;
    }
    if (!readInt(j, "frameRate", h.frameRate, error) || !readInt(j, "flags", h.flags, error) ||
        !readInt(j, "newFlags", h.newFlags, error) || !readColour(j, "borderColour", h.borderColour, error) ||
        !readInt(j, "viewMode", app.viewMode, error) || !readInt(j, "orientation", app.orientation, error))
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
        for (const json& v : g.value("values", json::array())) {
            if (!v.is_number_integer()) return error = "global values must be integers", false;
            app.globalValues.push_back(static_cast<int32_t>(v.get<long long>()));
        }
        for (const json& s : g.value("strings", json::array())) {
            if (!s.is_string()) return error = "global strings must be strings", false;
            app.globalStrings.push_back(utf8ToText(s.get<std::string>()));
        }
    }
    if (!j.contains("frames") || !j["frames"].is_array() || j["frames"].empty())
        return error = "the game needs at least one frame", false;
    for (const json& f : j["frames"]) {
        if (!f.is_object()) return error = "each frame must be a JSON object", false;
        FrameDescription frame;
        frame.name = u"Frame " + utf8ToText(std::to_string(app.frames.size() + 1));
        if (!readText(f, "name", frame.name, error) || !readInt(f, "width", frame.width, error) ||
            !readInt(f, "height", frame.height, error) || !readColour(f, "background", frame.background, error))
            return false;
        app.frames.push_back(frame);
    }
    h.nbFrames = static_cast<int32_t>(app.frames.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: gvdpack GAME.json OUT.gvd"), 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string("cannot open ") + argv[1]), 1;
    std::stringstream text;
    text << in.rdbuf();
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) return fail(std::string(argv[1]) + " is not valid JSON"), 1;
    AppDescription app;
    std::string error;
    if (!describe(j, app, error)) return fail(std::string(argv[1]) + ": " + error), 1;
    std::vector<uint8_t> bytes = writeApplication(app);
    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return fail(std::string("cannot write ") + argv[2]), 1;
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) return fail(std::string("cannot write ") + argv[2]), 1;
    return 0;
}
