// Objects moved by extension movements: a definition of kind 14 with a module name and a data block
// of 32-bit fields after the skipped byte, an object on it, and its wrapper and extension.
#pragma once

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "CMoveExtension.h"
#include "CObject.h"
#include "CRMvt.h"
#include "CRunFrame.h"
#include "MovementFixture.h"

namespace movetest {

inline std::vector<uint8_t> dataBlock(std::initializer_list<int32_t> fields) {
    std::vector<uint8_t> data(1, 0xEE);
    for (int32_t f : fields) {
        auto u = static_cast<uint32_t>(f);
        for (int i = 0; i < 4; i++) data.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    return data;
}

inline std::unique_ptr<CMoveDefExtension> extensionDefinition(const std::u16string& module, std::vector<uint8_t> data) {
    auto def = std::make_unique<CMoveDefExtension>();
    def->setData(CMoveDef::MVTYPE_EXT, 0, 1, 0, 0);
    def->setModuleName(module, 0);
    def->length = static_cast<int32_t>(data.size());
    def->data = std::move(data);
    return def;
}

struct ExtensionFrame : MovementFrame {
    int16_t type = 0;
    CObject* ho = nullptr;
    ExtensionFrame(const std::u16string& module, std::vector<uint8_t> data, int x = 0, int y = 0) {
        type = objectType(only(extensionDefinition(module, std::move(data))));
        start();
        ho = create(type, x, y);
    }
    CMoveExtension* wrapper() const { return dynamic_cast<CMoveExtension*>(ho->rom->rmMovement.get()); }
    template <typename T>
    T* movement() const {
        CMoveExtension* w = wrapper();
        return w != nullptr ? dynamic_cast<T*>(w->extension()) : nullptr;
    }
    void tick() { ho->rom->move(); }
    double action(int32_t n, double p = 0) { return ho->rom->rmMovement->callMovement(n, p); }
    std::pair<int, int> at() const { return {ho->hoX, ho->hoY}; }
    // The positions of the next ticks, one a tick.
    std::vector<std::pair<int, int>> trail(int n) {
        std::vector<std::pair<int, int>> p;
        for (int i = 0; i < n; i++) {
            tick();
            p.push_back(at());
        }
        return p;
    }
    void timeBased(double coef) {
        run->rhFrame->leFlags |= 0x8000;
        run->rh4MvtTimerCoef = coef;
    }
};

// A numbered setting action with its parameter, and the reading action that answers the value.
struct SetAndRead {
    int set;
    double value;
    int read;
    double expected;
};

// Each setting action answers 0 and its reading action then answers the value.
inline void expectSetAndRead(ExtensionFrame& f, const std::vector<SetAndRead>& cases) {
    for (const SetAndRead& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_DOUBLE_EQ(f.action(c.set, c.value), 0.0);
        EXPECT_NEAR(f.action(c.read), c.expected, 1e-9);
    }
}

}  // namespace movetest
