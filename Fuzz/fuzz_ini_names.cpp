// INI files written and read by several objects under varied spellings of their names (case, "./",
// folders gone back out of, backslashes, letters beyond ASCII, the Kelvin sign), from a first file
// in one of the encodings a byte-order mark names (a UTF-16 one perhaps of an odd count of bytes),
// with the file removed or renamed by another program while objects hold its lines. Every value
// read is the last one stored under any name of the file, and after the objects have saved and
// gone, the files in Documents hold them all, one file per name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "CIni.h"
#include "CRunApp.h"
#include "FileWriting.h"
#include "FuzzTemporaryFolder.h"
#include "Log.h"
#include "StringUtilities.h"

namespace {

CRunApp& application() {
    static CRunApp* app = [] {
        platform::setLogSink([](const std::string&) {});
        return applicationInTemporaryFolder("/tmp/gvd-fuzz-ini-names", "docs");
    }();
    return *app;
}

// The files, each with the names a game may give it.
const std::u16string kNames[][6] = {
    {u"save.ini", u"SAVE.INI", u"./save.ini", u"x/../save.ini", u".\\Save.Ini", u"/save.INI"},
    {u"\u00c9t\u00e9.ini", u"\u00e9T\u00c9.INI", u"./\u00e9t\u00e9.ini", u"\u00c9T\u00c9.ini", u"a\\..\\\u00e9t\u00c9.ini", u"\u00e9t\u00e9.ini"},
    {u"k.ini", u"K.INI", u"\u212a.ini", u"./\u212a.INI", u"sub/../k.ini", u"K.ini"},
};
constexpr int FILES = 3, NAMES = 6, OBJECTS = 3;

using Values = std::map<std::u16string, std::map<std::u16string, std::u16string>>;

std::u16string section(uint8_t b) { return u"S" + std::u16string(1, static_cast<char16_t>(u'0' + b % 4)); }
std::u16string key(uint8_t b) { return u"k" + std::u16string(1, static_cast<char16_t>(u'0' + (b / 4) % 4)); }

// The first file's bytes: its values as lines, in the encoding of the form, perhaps with a stray
// last byte after them (UTF-16 only).
std::string firstFile(const Values& values, uint8_t form, bool stray) {
    std::u16string text;
    for (const auto& [s, keys] : values) {
        text += u"[" + s + u"]\r\n";
        for (const auto& [k, v] : keys) text += k + u"=" + v + u"\r\n";
    }
    std::string bytes;
    switch (form % 4) {
        case 0: return textToUtf8(text);
        case 1: return "\xEF\xBB\xBF" + textToUtf8(text);
        default: {
            const bool big = form % 4 == 3;
            bytes = big ? "\xFE\xFF" : "\xFF\xFE";
            for (char16_t c : text) {
                const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
                bytes += big ? high : low;
                bytes += big ? low : high;
            }
            if (stray) bytes += '\n';
            return bytes;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    CRunApp& app = application();
    const std::string docs = app.folders.documents;
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    std::filesystem::create_directories(docs, ec);

    Values model[FILES];
    // The first byte: the first file's form and whether it is there; the next ones its values.
    const uint8_t head = data[0];
    size_t at = 1;
    if (head & 0x10) {
        const size_t count = std::min<size_t>(data[at] % 8, size - at - 1);
        at++;
        for (size_t i = 0; i < count; i++, at++) model[0][section(data[at])][key(data[at])] = u"f" + asciiToText(std::to_string(i));
        const std::string bytes = firstFile(model[0], head, head & 0x20);
        check(platform::writeFileWhole(docs + "/" + textToUtf8(kNames[0][head % 2]), {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    }

    std::unique_ptr<CIni> objects[OBJECTS];
    int current[OBJECTS] = {-1, -1, -1};  // the file each object has current
    auto object = [&](int i) -> CIni& {
        if (!objects[i]) objects[i] = std::make_unique<CIni>(&app);
        return *objects[i];
    };
    auto name = [](int file, uint8_t b) -> const std::u16string& { return kNames[file][b % NAMES]; };
    int counter = 0;
    for (; at + 2 <= size; at += 2) {
        const uint8_t op = data[at], arg = data[at + 1];
        const int o = arg % OBJECTS, file = (arg / OBJECTS) % FILES;
        const std::u16string& n = name(file, arg / (OBJECTS * FILES));
        const std::u16string s = section(op >> 3), k = key(op >> 3);
        switch (op & 7) {
            case 0: {
                const std::u16string value = u"v" + asciiToText(std::to_string(counter++));
                check(object(o).writePrivateProfileString(s, k, value, n));
                model[file][s][k] = value;
                current[o] = file;
                break;
            }
            case 1: {
                auto found = model[file].find(s);
                const bool has = found != model[file].end() && found->second.count(k) != 0;
                check(object(o).getPrivateProfileString(s, k, u"-", n) == (has ? found->second.at(k) : u"-"));
                current[o] = file;
                break;
            }
            case 2:
                object(o).deleteItem(s, k, n);
                if (auto found = model[file].find(s); found != model[file].end()) {
                    found->second.erase(k);
                }
                current[o] = file;
                break;
            case 3:
                object(o).deleteGroup(s, n);
                model[file].erase(s);
                current[o] = file;
                break;
            case 4:
                if (objects[o]) check(objects[o]->saveIni());
                break;
            case 5:
                // Gone, as an object is at its destruction: its waiting lines written first.
                if (objects[o]) check(objects[o]->saveIni());
                objects[o].reset();
                current[o] = -1;
                break;
            default: {
                // Another program removes or renames the file while an object holds its lines; the
                // object then stores a value, so that its lines are written again.
                if (current[o] != file) break;
                std::optional<std::string> path = app.documentsFile(n);
                if (!path) break;
                if (op & 8)
                    std::filesystem::remove(*path, ec);
                else
                    std::filesystem::rename(*path, docs + "/moved-" + std::to_string(counter) + ".bak", ec);
                const std::u16string value = u"after" + asciiToText(std::to_string(counter++));
                check(object(o).writePrivateProfileString(u"S0", u"k0", value, n));
                model[file][u"S0"][u"k0"] = value;
                break;
            }
        }
    }
    for (auto& held : objects)
        if (held) {
            check(held->saveIni());
            held.reset();
        }
    // Read back from Documents: every value, and one file of each.
    for (int file = 0; file < FILES; file++) {
        CIni again(&app);
        for (const auto& [s, keys] : model[file])
            for (const auto& [k, v] : keys) check(again.getPrivateProfileString(s, k, u"-", kNames[file][file]) == v);
        int files = 0;
        const std::u16string wanted = foldCaseText(u"x" + kNames[file][0]);
        for (const auto& entry : std::filesystem::directory_iterator(docs, ec))
            if (foldCaseText(u"x" + utf8ToText(entry.path().filename().string())) == wanted) files++;
        check(files <= 1);
    }
    return 0;
}
