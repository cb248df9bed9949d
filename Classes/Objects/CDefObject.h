// The base of the kind-data readers of a definition (texts, counters, sub-application).
#pragma once

class CFile;
class IEnum;

class CDefObject {
public:
    CDefObject() = default;
    virtual ~CDefObject() = default;
    CDefObject(const CDefObject&) = delete;
    CDefObject& operator=(const CDefObject&) = delete;

    // Reads the block at the reader's position. False (with a log line) when damaged.
    virtual bool load(CFile& file) { return true; }
    virtual void enumElements(IEnum* imageEnum, IEnum* fontEnum) {}
};
