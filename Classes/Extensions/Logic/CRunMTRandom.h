// The Mersenne Twister random object ("MTRandom"): random reals and integers from its own MT19937
// generator, seeded from the clock, from one number or from a list of up to ten numbers, so that a
// game can replay a sequence. No conditions, nothing drawn.
//
// Data block: 8 bytes skipped, a flag byte (the seeds that follow are used when it is not 0), ten
// signed 32-bit seeds. A block that ends early reads zeros.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "CRunExtension.h"

// MT19937 of the published reference, with its seeding by one number and by an array of keys.
class MTRandomMersenne {
public:
    static constexpr int N = 624;

    MTRandomMersenne() { setSeed(5489u); }
    void setSeed(uint32_t seed);
    // Nothing for an empty list.
    void setSeed(std::span<const uint32_t> keys);
    // The next tempered output, its top `bits` bits (1 to 32).
    uint32_t next(int bits) { return nextWord() >> (32 - bits); }
    uint32_t nextWord() {
        if (mti >= N) generate();
        uint32_t y = mt[static_cast<size_t>(mti++)];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
    // A real in [0, 1) of 53 random bits: a = next(26), b = next(27), (a * 2^27 + b) / 2^53.
    double nextDouble() {
        uint32_t a = next(26);
        uint32_t b = next(27);
        return (static_cast<double>(a) * 134217728.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
    }
    double nextDouble(double lo, double hi) { return nextDouble() * (hi - lo) + lo; }
    // 0 to n - 1 without bias; 0 for n of 0 or less.
    int32_t nextIntEx(int32_t n);

    std::array<uint32_t, N> mt{};
    int32_t mti = N + 1;

private:
    void generate();
};

class CRunMTRandom : public CRunExtension {
public:
    static constexpr int SEEDS = 10;

    int32_t getNumberOfConditions() override { return 0; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override { rand.reset(); }
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    std::unique_ptr<MTRandomMersenne> rand;

private:
    void seedFromClock();
};
