// Readers over written bytes, and an enumerator that records what definitions report.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "CFile.h"
#include "IEnum.h"

inline std::unique_ptr<CFile> readerOver(const std::vector<uint8_t>& bytes, bool unicode = false) {
    auto f = CFile::initWithBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    f->setUnicode(unicode);
    return f;
}

// Records every handle reported and answers a replacement from `replace`, -1 for the others.
class RecordingEnum : public IEnum {
public:
    std::vector<int16_t> seen;
    std::map<int16_t, int16_t> replace;
    int16_t enumerate(int16_t handle) override {
        seen.push_back(handle);
        auto it = replace.find(handle);
        return it == replace.end() ? int16_t(-1) : it->second;
    }
};
