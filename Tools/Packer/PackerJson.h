// The JSON the packer reads a game description into: each object notes the fields its readers looked
// up, so that a field no reader asked for (a misspelt name, or one that belongs elsewhere) is found
// wherever it stands, without a list of the known fields kept beside each reader.
#pragma once

#include <cstddef>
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

// Walks `root` and every value within it, depth first (an object's members in the order of their
// names, an array's elements in order), asking `visit` of each; true when it said yes to all. When it
// says no, `path` is where that value stands, from `rootPath` (built then only: a walk of a deep
// description does not build the path of every value it passes).
template <class Visit>
bool everyValue(const json& root, const std::string& rootPath, Visit visit, std::string& path) {
    struct Level {
        const json* array = nullptr;                 // the array walked, or
        const json::object_t* object = nullptr;      // the object walked
        size_t index = 0;                            // an array's next element
        json::object_t::const_iterator member = {};  // an object's next member
        const std::string* key = nullptr;            // the member being walked
    };
    std::vector<Level> levels;
    auto enter = [&](const json& value) {
        if (value.is_array()) levels.push_back({&value});
        if (value.is_object()) {
            const json::object_t& members = value.get_ref<const json::object_t&>();
            levels.push_back({nullptr, &members, 0, members.begin()});
        }
    };
    if (!visit(root)) return path = rootPath, false;
    enter(root);
    while (!levels.empty()) {
        Level& l = levels.back();
        const json* child = nullptr;
        if (l.array != nullptr) {
            if (l.index < l.array->size()) child = &(*l.array)[l.index++];
        } else if (l.member != l.object->end()) {
            l.key = &l.member->first;
            child = &l.member->second;
            ++l.member;
        }
        if (child == nullptr) {
            levels.pop_back();
            continue;
        }
        if (!visit(*child)) {
            // Where the child stands: the member or element each level is walking.
            path = rootPath;
            for (const Level& at : levels) {
                if (at.array != nullptr)
                    path += "[" + std::to_string(at.index - 1) + "]";
                else
                    path += (path.empty() ? "" : ".") + *at.key;
            }
            return false;
        }
        enter(*child);
    }
    return true;
}

// The first field, in `root` or any object within it, that no reader looked up: false with it and the
// object it stands in named.
inline bool everyFieldRead(const json& root, const std::string& rootPath, std::string& error) {
    const std::string* unread = nullptr;
    std::string path;
    bool all = everyValue(
        root, rootPath,
        [&](const json& value) {
            if (!value.is_object()) return true;
            const json::object_t& members = value.get_ref<const json::object_t&>();
            for (const auto& [key, member] : members)
                if (!members.wasRead(key)) return unread = &key, false;
            return true;
        },
        path);
    if (!all) error = "unknown field " + *unread + " of " + placeName(path);
    return all;
}

// The deepest a description nests: far beyond any game's, and shallow enough for the readers and
// the writers that go down a value's levels one call at a time.
constexpr size_t MAX_DESCRIPTION_DEPTH = 512;

// Reads the text of a description into `out`: false with the error for text that is not JSON (the
// error then empty), that gives one field twice in an object (the first would be lost unseen) or that
// nests deeper than MAX_DESCRIPTION_DEPTH, each named where it stands as everyFieldRead names it.
// One pass: the checks see the parser's events as it builds the value, and each costs the same
// whatever the depth and size around it; the place of a fault is named only once one is found.
// Text that is not JSON is answered so before any fault. The value is built in `out` itself, so
// that nothing holding part of it is destroyed on the way out of a failure (a destruction that
// allocates, out of memory).
inline bool parseDescription(const std::string& text, json& out, std::string& error) {
    class Checks {
    public:
        explicit Checks(json& out) : build_(out, false) {}

        // Every event answers true: past a fault the text is still read to its end, to tell whether
        // it is JSON, but nothing more is checked or built.
        bool null() { return element() && build_.null(), true; }
        bool boolean(bool v) { return element() && build_.boolean(v), true; }
        bool number_integer(json::number_integer_t v) { return element() && build_.number_integer(v), true; }
        bool number_unsigned(json::number_unsigned_t v) { return element() && build_.number_unsigned(v), true; }
        bool number_float(json::number_float_t v, const std::string& s) { return element() && build_.number_float(v, s), true; }
        bool string(std::string& v) { return element() && build_.string(v), true; }
        bool binary(json::binary_t& v) { return element() && build_.binary(v), true; }
        bool start_object(size_t n) { return open(false) && build_.start_object(n), true; }
        bool start_array(size_t n) { return open(true) && build_.start_array(n), true; }
        bool end_object() { return close() && build_.end_object(), true; }
        bool end_array() { return close() && build_.end_array(), true; }
        bool key(std::string& key) {
            if (!fault_.empty()) return true;
            Open& object = open_[depth_ - 1];
            auto [at, added] = object.keys.insert(key);
            if (!added)
                fault_ = "field " + key + " is given twice in " + where(depth_ - 1);
            else
                object.key = &*at, build_.key(key);
            return true;
        }
        bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return invalid_ = true, false; }

        bool invalid() const { return invalid_; }
        const std::string& fault() const { return fault_; }

    private:
        // A container open where the parser stands.
        struct Open {
            bool array = false;
            size_t elements = 0;                     // an array's, the one being read the last
            const std::string* key = nullptr;        // an object's member being read
            std::set<std::string, std::less<>> keys;  // an object's members so far
        };

        // False past a fault.
        bool element() {
            if (!fault_.empty()) return false;
            if (depth_ > 0 && open_[depth_ - 1].array) open_[depth_ - 1].elements++;
            return true;
        }
        bool open(bool array) {
            if (!element()) return false;
            if (depth_ == MAX_DESCRIPTION_DEPTH) {
                fault_ = "the description nests deeper than " + std::to_string(MAX_DESCRIPTION_DEPTH) + " levels at " + where(depth_);
                return false;
            }
            // The levels are kept as they close, their room used again by the next container.
            if (depth_ == open_.size()) open_.emplace_back();
            Open& level = open_[depth_++];
            level.array = array;
            level.elements = 0;
            level.key = nullptr;
            level.keys.clear();
            return true;
        }
        bool close() {
            if (!fault_.empty()) return false;
            depth_--;
            return true;
        }
        std::string where(size_t levels) const {
            std::string path;
            for (size_t i = 0; i < levels; i++) {
                if (open_[i].array)
                    path += "[" + std::to_string(open_[i].elements - 1) + "]";
                else
                    path += (path.empty() ? "" : ".") + *open_[i].key;
            }
            // A path hundreds of levels long is named by its start.
            if (path.size() > 80) path = path.substr(0, 77) + "...";
            return placeName(path);
        }

        nlohmann::detail::json_sax_dom_parser<json> build_;
        std::vector<Open> open_;
        size_t depth_ = 0;
        std::string fault_;
        bool invalid_ = false;
    };
    Checks checks(out);
    json::sax_parse(text, &checks);
    if (checks.invalid()) return error.clear(), false;
    if (!checks.fault().empty()) return error = checks.fault(), false;
    return true;
}

// The path of `node` within `root` (as everyFieldRead names it); false when it is not within.
inline bool pathWithin(const json& root, const json& node, std::string& path) {
    return !everyValue(root, "", [&](const json& value) { return &value != &node; }, path);
}

}  // namespace packer
