// The for-each loops object ("ForEach"): a named loop visits, one turn per object, the objects that
// were selected when it started (or the members of a named group of objects), and raises its
// triggers on each turn with that object selected alone. Loops can be paused, resumed and
// repositioned; groups are named lists of objects kept by their fixed values.
//
// Objects are held by fixed value and found again only while they live: a destroyed object is
// none, even when a newer object took its slot. A loop started while another of the same name runs
// hides it while it runs, and the outer one answers to its name again once the inner one ends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CRunExtension.h"

class CObject;

struct ForEachLoop {
    std::u16string name;
    std::vector<int32_t> fvs;  // fixed values of the objects to visit, in order
    std::unordered_set<int32_t> members;  // the same values, for membership tests
    int32_t loopIndex = 0;     // the next turn, from 0
    int32_t loopMax = 0;       // the number of turns
    bool paused = false;
};

// A group's fixed values in order, each counted as often as the list holds it, so that membership
// costs the same however long the group is.
class FixedValueList {
public:
    FixedValueList() = default;
    FixedValueList(std::initializer_list<int32_t> values) {
        for (int32_t v : values) push(v);
    }
    const std::vector<int32_t>& values() const { return values_; }
    size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    bool holds(int32_t value) const { return counts_.contains(value); }
    void push(int32_t value) {
        values_.push_back(value);
        counts_[value]++;
    }
    // Removes the first one equal to the value, if any.
    void removeFirst(int32_t value);

private:
    std::vector<int32_t> values_;
    std::unordered_map<int32_t, int32_t> counts_;
};

class CRunForEach : public CRunExtension {
public:
    // Conditions.
    static constexpr int32_t CND_ONLOOP = 0, CND_PAUSED = 1, CND_PARTOFLOOP = 2, CND_PARTOFGROUP = 3,
                             CND_ONLOOPOBJECT = 4;

    int32_t getNumberOfConditions() override { return 5; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override { return true; }
    void destroyRunObject(bool fast) override;
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    // Runs the loop's turns from its index until it ends or is paused; a paused loop is kept in
    // pausedLoops, an ended one is released.
    void executeForEachLoop(std::unique_ptr<ForEachLoop> loop);
    // The running loop of that name (the innermost), or null.
    ForEachLoop* runningLoop(const std::u16string& name) const;

    // The running loops by name, each owned by the run of its turns.
    std::map<std::u16string, ForEachLoop*> forEachLoops;
    std::map<std::u16string, std::unique_ptr<ForEachLoop>> pausedLoops;
    std::map<std::u16string, FixedValueList> groups;
    ForEachLoop* currentForEach = nullptr;   // the loop whose turn runs
    std::optional<int32_t> currentLooped;    // the fixed value of the current turn's object

private:
    CObject* looped() const;
};
