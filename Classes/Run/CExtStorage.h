// The base of the records extension objects keep across frames, in the application's storage list.
// A record's kind is its class: a lookup for a kind answers only a record of that class, so records
// of different kinds under one id (ids of kinds can meet, some come from definitions) never answer
// for each other.
#pragma once

#include <cstdint>
#include <typeinfo>

class CRun;

class CExtStorage {
public:
    virtual ~CExtStorage() = default;
    // The run's events of the tick are done: nothing it draws or destroys in the tick has gone yet.
    virtual void afterEvents(CRun&) {}
    // The run's events are about to evaluate a condition, action or expression of the object type
    // `oi` of the kind `type` while the run's rh4RefreshBeforeRead is set: the record brings up to
    // date what that could read. Answers whether some change is left waiting (one that only the
    // type's own routines read, and bring up to date themselves).
    virtual bool beforeRead(CRun&, int16_t /*type*/, int16_t /*oi*/) { return false; }
    bool sameKind(const CExtStorage& other) const { return typeid(*this) == typeid(other); }
    int32_t id = 0;
};
