/*
 * Runs named loops over lists of fixed values and raises events on each turn. Actions 0 and 4
 * build a loop, action 2 takes a parked one back, and all three hand its ownership to
 * executeForEachLoop, whose call lasts until the loop ends or is parked in pausedLoops. During
 * that call forEachLoops and currentForEach hold plain pointers to it, through which the
 * conditions, expressions and actions run by the raised events reach it. Groups are kept apart:
 * actions 5 to 8 fill and empty them, and a loop over one works on a copy.
 */
#include "CRunForEach.h"

#include <algorithm>
#include <climits>

#include "CActExtension.h"
#include "CCndExtension.h"
#include "CEventProgram.h"
#include "CExtension.h"
#include "CObject.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "ObjectSelection.h"

namespace {

// Membership tests of conditions 2 and 3: the context is the loop's or the group's values, null
// when there is none.
bool inLoop(void* context, CObject* object) {
    // A null context (no running loop of that name) makes every object fail the test, so an
    // unknown name needs no separate path in condition.
    const auto* members = static_cast<const std::unordered_set<int32_t>*>(context);
    return object != nullptr && members != nullptr && members->contains(object->fixedValue());
}
bool inGroup(void* context, CObject* object) {
    const auto* group = static_cast<const FixedValueList*>(context);
    return object != nullptr && group != nullptr && group->holds(object->fixedValue());
}
// The test of action 0: every visited object joins the list and stays selected.
bool appendFixed(void* context, CObject* object) {
    if (object != nullptr) static_cast<std::vector<int32_t>*>(context)->push_back(object->fixedValue());
    return true;
}
// The test of action 5: every visited object joins the group once.
bool appendFixedOnce(void* context, CObject* object) {
    auto* group = static_cast<FixedValueList*>(context);
    if (object != nullptr && !group->holds(object->fixedValue())) group->push(object->fixedValue());
    return true;
}

// A condition's name parameter, compared at once: the evaluator's own value, not a copy.
const std::u16string& nameParam(CRun* rh, const CCndExtension* cnd, int32_t num) {
    static const std::u16string none;
    tagEVP p = cnd->param(num);
    return p && isExpressionParam(p.evpCode()) ? rh->get_EventExpressionStringNoCopy(p) : none;
}

// Whether the action runs its first pass (further passes repeat it for further selected objects).
bool firstPass(CRun* rh) { return rh->rhEvtProg == nullptr || rh->rhEvtProg->rh2ActionLoopCount == 0; }

// A group is dropped with its last value. An unknown name is left alone, where groups[name] would
// have created it.
void removeFirst(std::map<std::u16string, FixedValueList>& groups, const std::u16string& name, int32_t value) {
    auto g = groups.find(name);
    if (g == groups.end()) return;
    g->second.removeFirst(value);
    if (g->second.empty()) groups.erase(g);
}

}  // namespace

// Keeps counts_ and values_ in step: a value has a count exactly as long as values_ holds it, so
// the find below cannot miss. With 5, 7, 5, removing 5 leaves 7, 5 and a count of 1, and holds(5)
// is still true.
void FixedValueList::removeFirst(int32_t value) {
    auto count = counts_.find(value);
    if (count == counts_.end()) return;
    if (--count->second == 0) counts_.erase(count);
    values_.erase(std::find(values_.begin(), values_.end(), value));
}

void CRunForEach::destroyRunObject(bool) {
    forEachLoops.clear();
    pausedLoops.clear();
    groups.clear();
    currentForEach = nullptr;
    currentLooped.reset();
}

// Loops parked in pausedLoops are not searched, so a loop is reached by its name only while its
// turns run.
ForEachLoop* CRunForEach::runningLoop(const std::u16string& name) const {
    auto at = forEachLoops.find(name);
    return at != forEachLoops.end() ? at->second : nullptr;
}

CObject* CRunForEach::looped() const {
    return currentLooped && rh != nullptr ? rh->getLiveObjectFromFixed(*currentLooped) : nullptr;
}

// Nested calls are normal: an event raised here may start another loop, which runs to its end or
// its pause before this turn goes on. The loop is released on return unless it was moved to
// pausedLoops.
void CRunForEach::executeForEachLoop(std::unique_ptr<ForEachLoop> loop) {
    if (!loop || rh == nullptr || ho == nullptr) return;
    ForEachLoop* const running = loop.get();
    const std::u16string name = running->name;
    // A loop run from another's turn gives that turn back its loop and its object when it ends.
    ForEachLoop* const savedCurrent = currentForEach;
    const std::optional<int32_t> savedLooped = currentLooped;
    // A loop of the same name that runs already is hidden while this one runs.
    ForEachLoop* const outer = runningLoop(name);
    // The outer loop is owned by a call of this method still on the stack, so its pointer stays
    // valid until this run ends and the name can be given back to it.
    auto unlist = [&] {
        if (outer != nullptr)
            forEachLoops[name] = outer;
        else
            forEachLoops.erase(name);
    };
    forEachLoops[name] = running;
    currentForEach = running;
    {
        // The frame's events are linked once: a condition no event begins with is not raised.
        const bool onLoopHeard = rh->eventExtensionHeard(ho, CND_ONLOOP);
        const bool onObjectHeard = rh->eventExtensionHeard(ho, CND_ONLOOPOBJECT);
        // The turn budget belongs to rh, so nested loops draw on the same one; a negative budget
        // is not counted down. When it reaches 0 the loop ends and is released, not parked. A
        // loopMax of 0 gives no turn at all.
        while (running->loopIndex < running->loopMax && rh->fastLoopTurnsLeft != 0) {
            // A pause is seen only here, before the next turn. If turn 1 of 4 pauses the loop, the
            // rest of that turn still runs, the index moves to 2 and the loop is parked there. A
            // pause during the last turn comes too late: the index reaches loopMax and the loop
            // ends.
            if (running->paused) {
                unlist();
                // A loop already parked under this name is replaced and released. The move leaves
                // `loop` null, which tells the end of the method that the name is already
                // unlisted.
                pausedLoops[name] = std::move(loop);
                break;
            }
            if (rh->fastLoopTurnsLeft > 0) rh->fastLoopTurnsLeft--;
            // Raised before the index is read below, so an index set by action 3 from these events
            // already chooses the object of this same turn.
            if (onLoopHeard) ho->generateEvent(CND_ONLOOP, 0);
            // Outside the list (an index set by action 3) the turn has no object.
            const int32_t i = running->loopIndex;
            if (i >= 0 && static_cast<size_t>(i) < running->fvs.size())
                currentLooped = running->fvs[static_cast<size_t>(i)];
            else
                currentLooped.reset();
            // The object is looked up after the first event, which may have destroyed it. A dead
            // object raises nothing, but its turn is still counted.
            if (onObjectHeard && looped() != nullptr) ho->generateEvent(CND_ONLOOPOBJECT, 0);
            // At the largest index the loop ends rather than wrapping to the smallest.
            if (running->loopIndex < INT32_MAX) running->loopIndex++;
            else break;
        }
    }
    if (loop) unlist();
    currentForEach = savedCurrent;
    currentLooped = savedLooped;
}

bool CRunForEach::condition(int32_t num, CCndExtension* cnd) {
    if (cnd == nullptr || rh == nullptr) return false;
    switch (num) {
        case CND_ONLOOP:
            // Compared with the loop whose turn runs, not with all running ones: during an inner
            // loop's turn the outer loop's name does not match.
            return currentForEach != nullptr && nameParam(rh, cnd, 0) == currentForEach->name;
        case CND_PAUSED: {
            ForEachLoop* loop = runningLoop(cnd->getParamExpString(rh, 0));
            return loop != nullptr && loop->paused;
        }
        case CND_PARTOFLOOP:
        case CND_PARTOFGROUP: {
            const int16_t oi = cnd->getParamOi(rh, 0);
            const std::u16string name = cnd->getParamExpString(rh, 1);
            if (!rh->objectSelection) return false;
            if (num == CND_PARTOFLOOP) {
                ForEachLoop* loop = runningLoop(name);
                // The negation goes into the filter along with the test because the answer is
                // given object by object. The members tested are those listed when the loop
                // started, visited or not.
                return rh->objectSelection->filterObjects(loop != nullptr ? &loop->members : nullptr, oi,
                                                          cnd->isNegated(), inLoop);
            }
            auto g = groups.find(name);
            return rh->objectSelection->filterObjects(g != groups.end() ? &g->second : nullptr, oi, cnd->isNegated(),
                                                      inGroup);
        }
        case CND_ONLOOPOBJECT: {
            if (currentForEach == nullptr || nameParam(rh, cnd, 0) != currentForEach->name) return false;
            CObject* object = looped();
            if (object == nullptr || !rh->objectSelection) return false;
            rh->objectSelection->selectOneObject(object);
            return true;
        }
        default:
            return false;
    }
}

void CRunForEach::action(int32_t num, CActExtension* act) {
    if (act == nullptr || rh == nullptr) return;
    switch (num) {
        case 0: {
            // Once, over the whole selection: the further passes of the action are its own.
            if (!firstPass(rh)) return;
            std::u16string name = act->getParamExpString(rh, 0);
            CObject* object = act->getParamObject(rh, 1);
            if (object == nullptr || !rh->objectSelection) return;
            auto loop = std::make_unique<ForEachLoop>();
            loop->name = std::move(name);
            // The filter serves here as a walk over the selected objects: appendFixed accepts each
            // one and notes its fixed value. The loop then works on this list, so later changes of
            // the selection do not alter its turns.
            rh->objectSelection->filterObjects(&loop->fvs, object->hoOi, false, appendFixed);
            loop->members.insert(loop->fvs.begin(), loop->fvs.end());
            loop->loopMax = static_cast<int32_t>(std::min<size_t>(loop->fvs.size(), INT32_MAX));
            executeForEachLoop(std::move(loop));
            break;
        }
        case 1:
            if (ForEachLoop* loop = runningLoop(act->getParamExpString(rh, 0))) loop->paused = true;
            break;
        case 2: {
            auto at = pausedLoops.find(act->getParamExpString(rh, 0));
            if (at == pausedLoops.end()) return;
            // Taken out of the map before it runs, so that the loop can be parked again under the
            // same name during this very call.
            std::unique_ptr<ForEachLoop> loop = std::move(at->second);
            pausedLoops.erase(at);
            // Without this the first check in executeForEachLoop would park the loop again before
            // any turn.
            loop->paused = false;
            executeForEachLoop(std::move(loop));
            break;
        }
        case 3: {
            std::u16string name = act->getParamExpString(rh, 0);
            int32_t index = act->getParamExpression(rh, 1);
            // The index is still raised at the end of the current turn: set to -1 from the turn's
            // object event, it makes the next turn 0, while loopMax - 1 or more makes this turn
            // the last.
            if (ForEachLoop* loop = runningLoop(name)) loop->loopIndex = index;
            break;
        }
        case 4: {
            std::u16string name = act->getParamExpString(rh, 0);
            auto g = groups.find(act->getParamExpString(rh, 1));
            if (g == groups.end()) return;
            auto loop = std::make_unique<ForEachLoop>();
            loop->name = std::move(name);
            // A copy, so events of the loop can change the group without disturbing its turns. A
            // value held twice gets two turns: 5, 7, 5 makes loopMax 3.
            loop->fvs = g->second.values();
            loop->members.insert(loop->fvs.begin(), loop->fvs.end());
            loop->loopMax = static_cast<int32_t>(std::min<size_t>(loop->fvs.size(), INT32_MAX));
            executeForEachLoop(std::move(loop));
            break;
        }
        case 5: {
            if (!firstPass(rh)) return;
            CObject* object = act->getParamObject(rh, 0);
            std::u16string name = act->getParamExpString(rh, 1);
            if (object == nullptr || !rh->objectSelection) return;
            // Indexing creates the group when the name is new, even if no object is then visited.
            rh->objectSelection->filterObjects(&groups[name], object->hoOi, false, appendFixedOnce);
            break;
        }
        case 6: {
            int32_t value = act->getParamExpression(rh, 0);
            std::u16string name = act->getParamExpString(rh, 1);
            // Unlike action 5, this adds a value the group already holds. Zero is refused before
            // the indexing, so it creates no group.
            if (value != 0) groups[name].push(value);
            break;
        }
        case 7: {
            CObject* object = act->getParamObject(rh, 0);
            std::u16string name = act->getParamExpString(rh, 1);
            // There is no first-pass test here: each pass removes one occurrence of its own
            // object.
            if (object != nullptr) removeFirst(groups, name, object->fixedValue());
            break;
        }
        case 8: {
            int32_t value = act->getParamExpression(rh, 0);
            std::u16string name = act->getParamExpString(rh, 1);
            if (value != 0) removeFirst(groups, name, value);
            break;
        }
        default:
            break;
    }
}

// An unknown loop or group answers 0 rather than null. The name is read first because all four
// expressions take it; a parameter that is not a string counts as an empty name.
CValue* CRunForEach::expression(int32_t num) {
    if (ho == nullptr || rh == nullptr || num < 0 || num > 3) return nullptr;
    CValue* v = ho->getExpParam();
    const std::u16string name = v != nullptr && v->getType() == CValue::TYPE_STRING ? v->getString() : std::u16string();
    if (num == 3) {
        auto g = groups.find(name);
        return rh->getTempValue(g != groups.end() ? static_cast<int32_t>(std::min<size_t>(g->second.size(), INT32_MAX)) : 0);
    }
    ForEachLoop* loop = runningLoop(name);
    if (loop == nullptr) return rh->getTempValue(0);
    switch (num) {
        case 0: {
            const int32_t i = loop->loopIndex;
            // Action 3 can put the index outside the list, negative included; the fixed value is
            // then 0.
            bool inside = i >= 0 && static_cast<size_t>(i) < loop->fvs.size();
            return rh->getTempValue(inside ? loop->fvs[static_cast<size_t>(i)] : 0);
        }
        case 1:
            return rh->getTempValue(loop->loopIndex);
        default:
            return rh->getTempValue(loop->loopMax);
    }
}

void CRunForEach::dumpFields(DumpSink& sink) {
    sink.integer("loops", static_cast<int64_t>(forEachLoops.size()));
    sink.openList("paused");
    // The maps are ordered by name, so equal contents are written in the same order whatever the
    // order of insertion.
    for (const auto& [name, loop] : pausedLoops) {
        sink.openObject("");
        sink.text("name", name);
        sink.integer("index", loop->loopIndex);
        sink.close();
    }
    sink.close();
    sink.openList("groups");
    for (const auto& [name, members] : groups) {
        sink.openObject("");
        sink.text("name", name);
        sink.integer("size", static_cast<int64_t>(members.size()));
        sink.close();
    }
    sink.close();
}
