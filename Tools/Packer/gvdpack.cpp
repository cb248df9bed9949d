// gvdpack: turns a JSON description of a game into an application data file.
//   gvdpack GAME.json OUT.gvd
// The description: { "name", "unicode", "window": {"width","height"}, "frameRate", "borderColour",
// "flags", "newFlags", "viewMode", "orientation", "header2Options",
// "globals": {"values": [...], "strings": [...]},
// "objects": [ {"handle", "name", "type": "quickBackdrop", "width", "height", "colour", "obstacle"} ],
// "frames": [ {"name", "width", "height", "background",
//              "layers": [ {"name", "backdrops": [ {"object", "x", "y"} ]} ]} ] }; colours are "#RRGGBB".
// A quick backdrop is a rectangle filled with its colour; a backdrop names an object by its handle.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "AppWriter.h"
#include "ObjectWriter.h"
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

constexpr int32_t LAYER_VISIBLE = 0x10;

// The object infos: quick backdrops only. Their handles go into `handles`.
bool readObjects(const json& j, AppDescription& app, std::vector<int>& handles, std::string& error) {
    using namespace gvdwriter;
    if (!j.contains("objects")) return true;
    if (!j["objects"].is_array()) return error = "objects must be an array", false;
    std::vector<ObjectInfo> infos;
    for (const json& o : j["objects"]) {
        if (!o.is_object()) return error = "each object must be a JSON object", false;
        if (o.value("type", std::string()) != "quickBackdrop")
            return error = "objects must be of type \"quickBackdrop\"", false;
        ObjectInfo info;
        info.type = objtype::quickBackdrop;
        QuickBackdrop q;
        q.shape = 2;  // rectangle
        q.fillType = 1;  // one colour
        std::u16string name;
        if (!readInt(o, "handle", info.handle, error) || !readText(o, "name", name, error) ||
            !readInt(o, "width", q.cx, error) || !readInt(o, "height", q.cy, error) ||
            !readColour(o, "colour", q.color1, error) || !readInt(o, "obstacle", q.obstacleType, error))
            return false;
        if (info.handle < 0 || info.handle > 0x7FFF) return error = "object handles go from 0 to 32767", false;
        if (std::find(handles.begin(), handles.end(), info.handle) != handles.end())
            return error = "object handle " + std::to_string(info.handle) + " is used twice", false;
        if (q.cx <= 0 || q.cy <= 0) return error = "quick backdrops need a positive width and height", false;
        info.name = name;
        info.definition = q.bytes();
        handles.push_back(info.handle);
        infos.push_back(std::move(info));
    }
    DataWriter w(app.unicode);
    writeObjectInfos(w, infos);
    app.objectInfos = w.bytes;
    return true;
}

// The frame's layers and their backdrops, as layer records and level objects in layer order.
bool readLayers(const json& f, const std::vector<int>& handles, FrameDescription& frame, std::string& error) {
    if (!f.contains("layers")) return true;
    if (!f["layers"].is_array() || f["layers"].empty()) return error = "layers must be a non-empty array", false;
    std::vector<LayerRecord> layers;
    std::vector<LevelObjectRecord> objects;
    for (const json& l : f["layers"]) {
        if (!l.is_object()) return error = "each layer must be a JSON object", false;
        LayerRecord layer;
        layer.options = LAYER_VISIBLE;
        if (!readText(l, "name", layer.name, error)) return false;
        layer.firstLOIndex = static_cast<int32_t>(objects.size());
        for (const json& b : l.value("backdrops", json::array())) {
            if (!b.is_object()) return error = "each backdrop must be a JSON object", false;
            LevelObjectRecord lo;
            lo.handle = static_cast<int>(objects.size());
            lo.layer = static_cast<int>(layers.size());
            if (!readInt(b, "object", lo.oiHandle, error) || !readInt(b, "x", lo.x, error) ||
                !readInt(b, "y", lo.y, error))
                return false;
            if (std::find(handles.begin(), handles.end(), lo.oiHandle) == handles.end())
                return error = "backdrop of unknown object " + std::to_string(lo.oiHandle), false;
            objects.push_back(lo);
        }
        layer.nBkdLOs = static_cast<int32_t>(objects.size()) - layer.firstLOIndex;
        layers.push_back(layer);
    }
    frame.layers = layers;
    frame.levelObjects = objects;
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
    std::vector<int> handles;
    if (!readObjects(j, app, handles, error)) return false;
    if (!j.contains("frames") || !j["frames"].is_array() || j["frames"].empty())
        return error = "the game needs at least one frame", false;
    for (const json& f : j["frames"]) {
        if (!f.is_object()) return error = "each frame must be a JSON object", false;
        FrameDescription frame;
        frame.name = u"Frame " + utf8ToText(std::to_string(app.frames.size() + 1));
        if (!readText(f, "name", frame.name, error) || !readInt(f, "width", frame.width, error) ||
            !readInt(f, "height", frame.height, error) || !readColour(f, "background", frame.background, error) ||
            !readLayers(f, handles, frame, error))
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
