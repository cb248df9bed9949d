// The engine's growable list of plain references. It never deletes its entries by itself; the
// releasing forms (removeIndexRelease, removeObjectRelease, clearRelease) delete them for a caller
// whose list owns what it holds.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

template <typename T>
class CArrayList {
public:
    int32_t numberOfEntries = 0;
    T** pArray = nullptr;
    int32_t length = 0;

    CArrayList() = default;
    ~CArrayList() { std::free(pArray); }
    CArrayList(const CArrayList&) = delete;
    CArrayList& operator=(const CArrayList&) = delete;

    // Makes sure the storage holds the index. Capacity grows to index + 5 while the list is small
    // and by half its size beyond that, so a list that grows entry by entry costs linear time.
    void getArray(int32_t index) {
        if (pArray != nullptr && index < length) return;
        int32_t extra = index / 2 > 5 ? index / 2 : 5;
        int32_t newLength = index + extra;
        T** grown = static_cast<T**>(std::realloc(pArray, sizeof(T*) * static_cast<size_t>(newLength)));
        if (grown == nullptr) throw std::bad_alloc();
        pArray = grown;
        length = newLength;
    }
    void ensureCapacity(int32_t index) { getArray(index); }

    int32_t add(T* entry) {
        getArray(numberOfEntries);
        pArray[numberOfEntries] = entry;
        return numberOfEntries++;
    }
    void addIndex(int32_t index, T* entry) {
        getArray(numberOfEntries);
        if (index < 0) index = 0;
        if (index > numberOfEntries) index = numberOfEntries;
        std::memmove(pArray + index + 1, pArray + index, sizeof(T*) * static_cast<size_t>(numberOfEntries - index));
        pArray[index] = entry;
        numberOfEntries++;
    }
    T* get(int32_t index) const {
        if (index < 0 || index >= numberOfEntries) return nullptr;
        return pArray[index];
    }
    void set(int32_t index, T* entry) {
        if (index < 0 || index >= numberOfEntries) return;
        pArray[index] = entry;
    }
    void removeIndex(int32_t index) {
        if (index < 0 || index >= numberOfEntries) return;
        std::memmove(pArray + index, pArray + index + 1, sizeof(T*) * static_cast<size_t>(numberOfEntries - index - 1));
        numberOfEntries--;
        pArray[numberOfEntries] = nullptr;
    }
    void removeIndexRelease(int32_t index) {
        T* entry = get(index);
        if (index < 0 || index >= numberOfEntries) return;
        removeIndex(index);
        delete entry;
    }
    void removeClearIndex(int32_t index) { removeIndexRelease(index); }
    int32_t indexOf(const T* entry) const {
        for (int32_t i = 0; i < numberOfEntries; i++)
            if (pArray[i] == entry) return i;
        return -1;
    }
    void removeObject(const T* entry) {
        int32_t i = indexOf(entry);
        if (i >= 0) removeIndex(i);
    }
    void removeObjectRelease(T* entry) {
        int32_t i = indexOf(entry);
        if (i >= 0) removeIndexRelease(i);
    }
    int32_t size() const { return numberOfEntries; }
    void clear() { numberOfEntries = 0; }
    void clearRelease() {
        for (int32_t i = 0; i < numberOfEntries; i++) {
            delete pArray[i];
            pArray[i] = nullptr;
        }
        numberOfEntries = 0;
    }

    T** begin() const { return pArray; }
    T** end() const { return pArray + numberOfEntries; }
};
