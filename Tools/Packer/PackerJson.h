// The JSON the packer reads a game description into: each object notes the fields its readers looked
// up, so that a field no reader asked for (a misspelt name, or one that belongs elsewhere) is found
// wherever it stands, without a list of the known fields kept beside each reader.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace packer {

// A JSON object's members that remember which names were looked up (find, count, contains, value,
// operator[] and at on a const object all look up). Iterating does not count as reading.
template <class Key, class T, class Compare = std::less<>, class Allocator = std::allocator<std::pair<const Key, T>>>
class ReadMap : public std::map<Key, T, Compare, Allocator> {
    using Base = std::map<Key, T, Compare, Allocator>;

public:
    using Base::Base;

    template <class K>
    typename Base::iterator find(const K& key) {
        note(key);
        return Base::find(key);
    }
    template <class K>
    typename Base::const_iterator find(const K& key) const {
        note(key);
        return Base::find(key);
    }
    template <class K>
    typename Base::size_type count(const K& key) const {
        note(key);
        return Base::count(key);
    }

    bool wasRead(const Key& key) const { return everyRead_ || read_.count(key) != 0; }
    // For an object whose names are data of their own (a palette's characters).
    void readAll() const { everyRead_ = true; }

private:
    template <class K>
    void note(const K& key) const {
        if (!everyRead_) read_.emplace(key);
    }

    mutable std::set<Key, std::less<>> read_;
    mutable bool everyRead_ = false;
};

using json = nlohmann::basic_json<ReadMap>;

// Counts every member of the object `j` as read (nothing for another value).
inline void readEveryField(const json& j) {
    if (j.is_object()) j.get_ref<const json::object_t&>().readAll();
}

// Where a value stands in the description: "the game" for the whole, else its path from the top, as
// frames[0].layers[1].actives[2] (arrays counted from 0).
inline std::string placeName(const std::string& path) { return path.empty() ? "the game" : path; }

// The first field, in `root` or any object within it, that no reader looked up: false with it and the
// object it stands in named.
inline bool everyFieldRead(const json& root, const std::string& rootPath, std::string& error) {
    std::vector<std::pair<const json*, std::string>> pending{{&root, rootPath}};
    while (!pending.empty()) {
        auto [value, path] = std::move(pending.back());
        pending.pop_back();
        if (value->is_array()) {
            for (size_t i = value->size(); i-- > 0;)
                pending.emplace_back(&(*value)[i], path + "[" + std::to_string(i) + "]");
        } else if (value->is_object()) {
            const json::object_t& members = value->get_ref<const json::object_t&>();
            for (const auto& [key, member] : members)
                if (!members.wasRead(key)) return error = "unknown field " + key + " of " + placeName(path), false;
            // Looked into in the order of their names, so that the first unknown field is named.
            for (auto it = members.rbegin(); it != members.rend(); ++it)
                pending.emplace_back(&it->second, path.empty() ? it->first : path + "." + it->first);
        }
    }
    return true;
}

// The deepest a description nests: far beyond any game's, and shallow enough for the readers and
// the writers that go down a value's levels one call at a time.
constexpr size_t MAX_DESCRIPTION_DEPTH = 512;

// Reads the text of a description: false with the error for text that is not JSON, that gives one
// field twice in an object (the first would be lost unseen) or that nests deeper than
// MAX_DESCRIPTION_DEPTH, each named where it stands as everyFieldRead names it.
inline bool parseDescription(const std::string& text, json& out, std::string& error) {
    // The containers open where the parser stands, each with the member or element it is in.
    struct Open {
        bool array = false;
        size_t elements = 0;  // an array's, the one being read the last
        std::string key;      // an object's member being read
        std::set<std::string, std::less<>> keys;
    };
    std::vector<Open> open;
    std::string fault;
    auto where = [&](size_t levels) {
        std::string path;
        for (size_t i = 0; i < levels; i++) {
            if (open[i].array)
                path += "[" + std::to_string(open[i].elements - 1) + "]";
            else
                path += (path.empty() ? "" : ".") + open[i].key;
        }
        // A path hundreds of levels long is named by its start.
        if (path.size() > 80) path = path.substr(0, 77) + "...";
        return placeName(path);
    };
    auto element = [&] {
        if (!open.empty() && open.back().array) open.back().elements++;
    };
    json::parser_callback_t note = [&](int, json::parse_event_t event, json& parsed) {
        if (!fault.empty()) return true;
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                element();
                if (open.size() == MAX_DESCRIPTION_DEPTH) {
                    fault = "the description nests deeper than " + std::to_string(MAX_DESCRIPTION_DEPTH) + " levels at " + where(open.size());
                    return true;
                }
                open.emplace_back().array = event == json::parse_event_t::array_start;
                break;
            case json::parse_event_t::key: {
                Open& object = open.back();
                object.key = parsed.get<std::string>();
                if (!object.keys.insert(object.key).second)
                    fault = "field " + object.key + " is given twice in " + where(open.size() - 1);
                break;
            }
            case json::parse_event_t::value:
                element();
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!open.empty()) open.pop_back();
                break;
        }
        return true;
    };
    out = json::parse(text, note, false);
    if (out.is_discarded()) return error.clear(), false;
    if (!fault.empty()) return error = fault, false;
    return true;
}

// The path of `node` within `root` (as everyFieldRead names it); empty when it is not within.
inline bool pathWithin(const json& root, const json& node, std::string& path) {
    std::vector<std::pair<const json*, std::string>> pending{{&root, ""}};
    while (!pending.empty()) {
        auto [value, at] = std::move(pending.back());
        pending.pop_back();
        if (value == &node) return path = at, true;
        if (value->is_array()) {
            for (size_t i = 0; i < value->size(); i++) pending.emplace_back(&(*value)[i], at + "[" + std::to_string(i) + "]");
        } else if (value->is_object()) {
            for (const auto& [key, member] : value->get_ref<const json::object_t&>())
                pending.emplace_back(&member, at.empty() ? key : at + "." + key);
        }
    }
    return false;
}

}  // namespace packer
