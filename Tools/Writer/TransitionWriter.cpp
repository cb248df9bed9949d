/*
 * Lays out a transition's parameter block from a table of parameter widths per effect code.
 * transitionParameters() looks up the widths and writes each value as 16 or 32 bits, padding with
 * zeros or appending extras as needed.
 */
#include "TransitionWriter.h"

#include <string>

#include "DataWriter.h"

namespace gvdwriter {

// The match is exact, including case. An unknown code and a code without parameters both return an
// empty list.
std::vector<int> transitionParameterWidths(std::string_view code) {
    struct Entry {
        const char* code;
        std::vector<int> widths;
    };
    static const Entry kEntries[] = {
        {"BAND", {2, 2}},    {"SE00", {4}},       {"SE10", {4}},    {"SE12", {4, 4}}, {"DOOR", {2}},
        {"SE03", {4, 4, 4}}, {"MOSA", {4}},       {"SE05", {4}},    {"SE06", {4}},    {"SCRL", {4}},
        {"SE01", {4, 4, 4}}, {"SE07", {4}},       {"SE09", {4}},    {"SE13", {4}},    {"SE08", {4, 4, 4}},
        {"SE02", {4, 4}},    {"ZIGZ", {4, 2, 2}}, {"SE04", {4, 4}}, {"ZOOM", {}},     {"SE11", {4}},
        {"FADE", {}},
    };
    for (const Entry& e : kEntries)
        if (code == e.code) return e.widths;
    return {};
}

std::vector<uint8_t> transitionParameters(std::string_view code, const std::vector<int32_t>& values) {
    std::vector<int> widths = transitionParameterWidths(code);
    DataWriter w;
    // The longer list decides: BAND with {5} writes 5 and 0 as 16 bits each, 4 bytes; with {5, 6,
    // 7} the 7 follows as 32 bits, 8 bytes in all.
    size_t count = std::max(widths.size(), values.size());
    for (size_t i = 0; i < count; i++) {
        int32_t v = i < values.size() ? values[i] : 0;
        if (i < widths.size() && widths[i] == 2)
            w.i16(v);
        else
            w.i32(v);
    }
    return w.bytes;
}

}  // namespace gvdwriter
