// The base of the records extension objects keep across frames, in the application's storage list.
// A record's kind is its class: a lookup for a kind answers only a record of that class, so records
// of different kinds under one id (ids of kinds can meet, some come from definitions) never answer
// for each other.
#pragma once

#include <cstdint>
#include <typeinfo>

class CExtStorage {
public:
    virtual ~CExtStorage() = default;
    bool sameKind(const CExtStorage& other) const { return typeid(*this) == typeid(other); }
    int32_t id = 0;
};
