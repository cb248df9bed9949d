// The selection service offered to extension objects: selecting all, none, one or a given list of
// the objects of a type, filtering a type's (or a qualifier's) selection through a test, and
// counting it. It works on the selection fields of the event program's current evaluation.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

class CEventProgram;
class CObjInfo;
class CObject;
class CRun;
class CRunApp;

class ObjectSelection {
public:
    // A filter's test: the context the caller gave and one object.
    using FilterFunction = bool (*)(void* context, CObject* object);

    // Keeps the application, its run header and its event program.
    explicit ObjectSelection(CRunApp* app);

    // The frame's object type of that handle (cached), or null when the frame has none.
    CObjInfo* getOILFromOi(int16_t oi);
    // The type's selection in the current evaluation becomes all its objects, none, one object, or
    // the given objects in order (nothing for a count below 1).
    void selectAll(int16_t oi);
    void selectNone(int16_t oi);
    void selectOneObject(CObject* object);
    void selectObjects(int16_t oi, CObject* const* objects, int32_t count);
    // Keeps, in order, the selected objects whose test differs from negate; answers negate XOR
    // whether any was kept. A handle with bit 15 set is a qualifier number.
    bool filterObjects(void* context, int16_t oi, bool negate, FilterFunction filter);
    bool filterNonQualifierObjects(void* context, int16_t oi, bool negate, FilterFunction filter);
    bool filterQualifierObjects(void* context, int16_t qualifier, bool negate, FilterFunction filter);
    // The number of selected objects of the type, or the sum over the qualifier's types.
    int32_t getNumberOfSelected(int16_t oi);
    // Whether the object is of the type, or of one of the qualifier's types.
    bool objectIsOfType(const CObject* object, int16_t oi);

    CRunApp* rhPtr = nullptr;
    CRun* run = nullptr;
    CEventProgram* eventProgram = nullptr;
    // Handle to the index of its type in the run header's list. Each hit is checked against the list,
    // so a new frame's types are found again rather than a former frame's.
    std::unordered_map<int16_t, int32_t> oilToOiMap;

private:
    // Takes the run header and its program from the application when they were not made yet at
    // construction; false while there are none.
    bool ready();
    // The (handle, object-list index) pairs of a qualifier number, empty when there is none.
    template <typename F>
    void forEachQualifierType(int16_t qualifier, F&& f);
    std::vector<uint8_t> seen;  // by object number, while selectObjects runs
};
