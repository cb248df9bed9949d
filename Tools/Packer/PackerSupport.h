// Readers the packer's parts share: the fields of a game description's JSON objects, checked as
// they are read, and the objects the events may name.
#pragma once

#include <initializer_list>

#include <climits>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <cstdlib>
#include "PackerJson.h"
#include <string>
#include <utility>
#include <vector>

#include "StringUtilities.h"

namespace packer {


// The extensions the objects use, each under its handle (its place in `names`), and the objects
// events may name, by object handle with their object types (2 an active, 32 + the extension's
// handle an extension object).
struct ExtensionUse {
    std::vector<std::u16string> names;
    std::vector<std::pair<int, int>> objects;
    int typeOf(int handle) const {
        for (const auto& [oi, type] : objects)
            if (oi == handle) return type;
        return -1;
    }
};

// The description being read: the whole of it, for naming where a value stands, and whether the game
// stores its texts in Windows-1252 (an 8-bit game) rather than UTF-16.
struct Reading {
    const json* root = nullptr;
    bool eightBit = false;
};
inline Reading& reading() {
    static Reading current;
    return current;
}
// Sets what is being read for the life of the scope.
class ScopedReading {
public:
    ScopedReading(const json& root, bool eightBit) : saved_(reading()) { reading() = {&root, eightBit}; }
    ~ScopedReading() { reading() = saved_; }
    ScopedReading(const ScopedReading&) = delete;
    ScopedReading& operator=(const ScopedReading&) = delete;

private:
    Reading saved_;
};

// Where `j` stands in the description being read (as everyFieldRead names it).
inline std::string whereIs(const json& j) {
    std::string path;
    if (reading().root == nullptr || !pathWithin(*reading().root, j, path)) return "the game";
    return placeName(path);
}

// The field `key` of `j`, or an empty array when it is not there: for lists that may be left out.
inline const json& listOf(const json& j, const char* key) {
    static const json none = json::array();
    auto it = j.find(key);
    return it != j.end() ? *it : none;
}

// The list `key` of `j` (an empty one when it is left out): false, with the error, when it is not
// an array.
inline bool readList(const json& j, const char* key, const json*& list, std::string& error) {
    list = &listOf(j, key);
    if (!list->is_array()) return error = std::string(key) + " of " + whereIs(j) + " must be an array", false;
    return true;
}

// Whether `j`, when given, is a JSON object: false, with the error, when it is another value.
inline bool objectOrAbsent(const json& parent, const char* key, std::string& error) {
    auto it = parent.find(key);
    if (it == parent.end() || it->is_object()) return true;
    return error = std::string(key) + " must be a JSON object", false;
}

// Whether the text can be stored in the game's encoding: an 8-bit game holds only the characters of
// Windows-1252. False with the field and where it stands named (`where` asked only then: finding a
// value's place walks the description).
template <class Where>
inline bool storable(const std::u16string& text, const std::string& field, Where where, std::string& error) {
    if (!reading().eightBit || encodeWindows1252(text)) return true;
    return error = "field " + field + " of " + where() + " holds a character that Windows-1252 lacks", false;
}

// Refuses a field the place does not know (a misspelt name, or one that belongs elsewhere): false with
// the field and the place it stands in named.
inline bool knownFields(const json& j, std::initializer_list<const char*> fields, const std::string& where,
                        std::string& error) {
    if (!j.is_object()) return true;
    for (const auto& item : j.items()) {
        bool known = false;
        for (const char* f : fields) known = known || item.key() == f;
        if (!known) return error = "unknown field " + item.key() + " of " + where, false;
    }
    return true;
}

// A colour written "#RRGGBB" (six hexadecimal digits, nothing else): false when `text` is not one.
inline bool hexColour(const std::string& text, uint32_t& out) {
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    out = static_cast<uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    return true;
}

inline bool readColour(const json& j, const char* key, uint32_t& out, std::string& error) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_string()) return error = std::string(key) + " must be a \"#RRGGBB\" string", false;
    const std::string& s = v.get_ref<const std::string&>();
    if (!hexColour(s, out)) return error = std::string(key) + " must be \"#RRGGBB\", not " + s, false;
    return true;
}

// Whether the integer `v` fits a field of as many bits as `Field` has, read as a signed or an
// unsigned number (flags and colours are bit patterns).
template <typename Field>
inline bool fitsField(const json& v) {
    using Limits = std::numeric_limits<Field>;
    constexpr long long low = static_cast<long long>(Limits::min());
    constexpr unsigned long long high = static_cast<unsigned long long>(std::numeric_limits<std::make_unsigned_t<Field>>::max());
    return v.is_number_unsigned() ? v.get<unsigned long long>() <= high : v.get<long long>() >= low;
}

template <typename Field>
inline std::string fieldBits() {
    return std::to_string(std::numeric_limits<Field>::digits + std::numeric_limits<Field>::is_signed) + " bits";
}

// The integer field `key` of `j`, when given, written in a field of as many bits as `Field` has; more
// is refused rather than cut.
template <typename Field, typename T>
inline bool readIntAs(const json& j, const char* key, T& out, std::string& error) {
    static_assert(sizeof(Field) <= sizeof(T));
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_number_integer()) return error = std::string(key) + " must be an integer", false;
    if (!fitsField<Field>(v)) return error = std::string(key) + " must be an integer of " + fieldBits<Field>() + ", not " + v.dump(), false;
    out = static_cast<T>(static_cast<Field>(v.get<long long>()));
    return true;
}

template <typename T>
inline bool readInt(const json& j, const char* key, T& out, std::string& error) {
    return readIntAs<T>(j, key, out, error);
}

inline bool wholeIn(const json& v, long long min, long long max, long long& out) {
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)))
        return false;
    out = v.get<long long>();
    return out >= min && out <= max;
}

inline bool readBool(const json& j, const char* key, bool& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return error = std::string(key) + " must be true or false", false;
    out = j[key].get<bool>();
    return true;
}

inline bool readNumber(const json& j, const char* key, double& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) return error = std::string(key) + " must be a number", false;
    out = j[key].get<double>();
    return true;
}

inline bool readText(const json& j, const char* key, std::u16string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return error = std::string(key) + " must be a string", false;
    std::u16string text = utf8ToText(j[key].get<std::string>());
    if (!storable(text, key, [&] { return whereIs(j); }, error)) return false;
    out = std::move(text);
    return true;
}

// A word of a field that takes one of a few (a shape, a kind): left as it is when the field is absent.
inline bool readWord(const json& j, const char* key, std::string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return error = std::string(key) + " must be a string", false;
    out = j[key].get<std::string>();
    return true;
}

// Bytes given as a string of hexadecimal byte pairs; false when `v` is not one.
inline bool readHexBytes(const json& v, std::vector<uint8_t>& out) {
    if (!v.is_string()) return false;
    const std::string& hex = v.get_ref<const std::string&>();
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return true;
}

}  // namespace packer
