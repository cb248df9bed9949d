// The block writers of the extension kinds: an extension object of a kind with a writer gives its
// data block as named fields of its JSON object, which the kind's writer turns into the block's
// bytes; a kind without one gives its block as "data", hexadecimal byte pairs.
//
// A kind adds its writer in a source file of its own (listed in gvdpack's sources), with one
// registration and no edit to the packer:
//
//     bool writeIIFBlock(packer::KindFields& f, DataWriter& block) {
//         int32_t width = 0;
//         if (!f.integer("width", 1, 4096, 32, width)) return false;
//         block.i32(width);
//         return true;
//     }
//     GVDPACK_KIND(u"IIF", writeIIFBlock);
//
// The readers of KindFields check each field as they read it and give one error naming it; a field
// of the object that the writer did not read is refused as unknown.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include "PackerJson.h"
#include "PackerSupport.h"
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "DataWriter.h"
#include "StringUtilities.h"

namespace packer {

// The named fields of one extension object, read by its kind's writer. `error` is set by the first
// failing read, which answers false.
class KindFields {
public:
    // `common` are the fields every extension object has, read by the packer itself.
    KindFields(const packer::json& object, std::string where, bool unicode, std::set<std::string> common)
        : object_(object), where_(std::move(where)), unicode_(unicode), read_(std::move(common)) {}

    // Strings of the data file are UTF-16 when set, Windows-1252 otherwise.
    bool unicode() const { return unicode_; }
    const std::string& error() const { return error_; }

    // Whether the object has the field (it counts as read).
    bool has(const char* name) {
        read_.insert(name);
        return object_.contains(name);
    }
    // The field itself, for a kind's own forms (lists, objects); null when absent. Checked by the
    // kind, which reports a fault with fail().
    const packer::json* field(const char* name) {
        return has(name) ? &object_[name] : nullptr;
    }
    bool fail(const char* name, const std::string& what) {
        if (error_.empty()) error_ = "field " + std::string(name) + " of " + where_ + " " + what;
        return false;
    }

    // An integer from min to max; without a fallback the field must be given.
    template <typename T>
    bool integer(const char* name, long long min, long long max, std::optional<long long> fallback, T& out) {
        static_assert(std::is_integral_v<T>);
        long long lo = std::max<long long>(min, static_cast<long long>(std::numeric_limits<T>::min()));
        long long hi = std::min<long long>(max, static_cast<long long>(std::numeric_limits<T>::max()));
        const packer::json* v = field(name);
        if (v == nullptr) return fallback ? (out = static_cast<T>(*fallback), true) : missing(name);
        if (!v->is_number_integer() || (v->is_number_unsigned() && v->get<unsigned long long>() > static_cast<unsigned long long>(hi)) ||
            v->get<long long>() < lo || v->get<long long>() > hi)
            return fail(name, "is an integer from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not " + v->dump());
        out = static_cast<T>(v->get<long long>());
        return true;
    }
    bool boolean(const char* name, std::optional<bool> fallback, bool& out) {
        const packer::json* v = field(name);
        if (v == nullptr) return fallback ? (out = *fallback, true) : missing(name);
        if (!v->is_boolean()) return fail(name, "is true or false, not " + v->dump());
        out = v->get<bool>();
        return true;
    }
    // A colour "#RRGGBB", answered as 0x00RRGGBB.
    bool colour(const char* name, std::optional<uint32_t> fallback, uint32_t& out) {
        const packer::json* v = field(name);
        if (v == nullptr) return fallback ? (out = *fallback, true) : missing(name);
        if (!v->is_string() || !hexColour(v->get_ref<const std::string&>(), out))
            return fail(name, "is a colour \"#RRGGBB\", not " + v->dump());
        return true;
    }

    // How a text is stored in the block.
    enum class Encoding {
        application,  // UTF-16 in a unicode data file, Windows-1252 otherwise
        utf16,
        windows1252,
    };
    // A text, checked to fit its encoding (Windows-1252 holds only its own characters) and at most
    // `maxLength` characters long.
    bool text(const char* name, Encoding encoding, std::optional<std::u16string> fallback, std::u16string& out,
              size_t maxLength = 0x7FFF) {
        const packer::json* v = field(name);
        if (v == nullptr) return fallback ? (out = *fallback, true) : missing(name);
        if (!v->is_string()) return fail(name, "is a string, not " + v->dump());
        std::u16string t = utf8ToText(v->get<std::string>());
        if (t.size() > maxLength) return fail(name, "has at most " + std::to_string(maxLength) + " characters");
        if (!utf16(encoding) && !encodeWindows1252(t)) return fail(name, "holds a character that Windows-1252 lacks");
        out = std::move(t);
        return true;
    }
    // Writes the text with its ending 0 in the encoding.
    void writeText(DataWriter& block, std::u16string_view text, Encoding encoding) const {
        if (utf16(encoding))
            block.string16(text);
        else
            block.string8(text);
    }

    // The object's fields that no reader asked for.
    std::vector<std::string> unread() const {
        std::vector<std::string> out;
        for (const auto& item : object_.items())
            if (read_.count(item.key()) == 0) out.push_back(item.key());
        return out;
    }

private:
    bool missing(const char* name) { return fail(name, "is missing"); }
    bool utf16(Encoding e) const { return e == Encoding::utf16 || (e == Encoding::application && unicode_); }

    const packer::json& object_;
    std::string where_;
    bool unicode_;
    std::set<std::string> read_;
    std::string error_;
};

// A kind's block writer: false, with the error in `fields`, for what it cannot write.
using KindWriter = bool (*)(KindFields& fields, DataWriter& block);

struct KindEntry {
    std::u16string name;  // a name of the engine's extension table, compared without case
    KindWriter write;
};

inline std::vector<KindEntry>& kindTable() {
    static std::vector<KindEntry> table;
    return table;
}

// The writer of the kind, or null when it has none.
inline KindWriter findKindWriter(std::u16string_view name) {
    for (const KindEntry& e : kindTable())
        if (equalsCaseInsensitive(e.name, name)) return e.write;
    return nullptr;
}

// Names given two writers: the packer refuses to run with one.
inline std::vector<std::u16string>& kindsRegisteredTwice() {
    static std::vector<std::u16string> twice;
    return twice;
}

struct KindRegistrar {
    KindRegistrar(const char16_t* name, KindWriter write) {
        if (findKindWriter(name) != nullptr) kindsRegisteredTwice().push_back(name);
        kindTable().push_back({name, write});
    }
};

// The writer of a kind whose block is empty: it takes no fields.
inline bool writeNoBlock(KindFields&, DataWriter&) { return true; }

#define GVDPACK_KIND_JOIN2(a, b) a##b
#define GVDPACK_KIND_JOIN(a, b) GVDPACK_KIND_JOIN2(a, b)
// Registers the block writer of the extension kind NAME (a u"..." literal).
#define GVDPACK_KIND(NAME, WRITER) \
    static const ::packer::KindRegistrar GVDPACK_KIND_JOIN(gvdpackKind_, __COUNTER__)(NAME, WRITER)

// The block of an extension object whose kind has a writer: the writer's bytes; false with one line
// naming the field for a field missing, of the wrong type, out of range or unknown. `common` are the
// object's fields the packer reads itself.
inline bool writeKindBlock(KindWriter write, const packer::json& object, const std::string& where, bool unicode,
                           const std::set<std::string>& common, std::vector<uint8_t>& block, std::string& error) {
    KindFields fields(object, where, unicode, common);
    DataWriter w(unicode);
    if (!write(fields, w)) return error = fields.error().empty() ? where + " cannot be written" : fields.error(), false;
    std::vector<std::string> unknown = fields.unread();
    if (!unknown.empty()) return error = "unknown field " + unknown.front() + " of " + where, false;
    block = std::move(w.bytes);
    return true;
}

}  // namespace packer
