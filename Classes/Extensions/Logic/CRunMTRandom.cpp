/*
 * Draws random numbers from a generator owned by the object and created in createRunObject;
 * actions and expressions do nothing without it. Seeding fills the 624 state words and marks them
 * as used up, so the next draw calls generate to renew the block, after which nextWord hands it
 * out word by word. Every draw advances the same state, so replaying a sequence needs the same
 * seed and the same draws in the same order.
 */
#include "CRunMTRandom.h"

#include <algorithm>
#include <vector>

#include "CActExtension.h"
#include "CExtension.h"
#include "CFile.h"
#include "CRun.h"
#include "CValue.h"
#include "DumpSink.h"
#include "WallClock.h"

void MTRandomMersenne::setSeed(uint32_t seed) {
    mt[0] = seed;
    // The unsigned arithmetic wraps modulo 2^32, which the recurrence relies on.
    for (uint32_t i = 1; i < N; i++) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + i;
    mti = N;
}

void MTRandomMersenne::setSeed(std::span<const uint32_t> keys) {
    if (keys.empty()) return;
    setSeed(19650218u);
    const size_t n = keys.size();
    size_t i = 1, j = 0;
    // Runs at least 624 rounds so that every word is touched, and more if there are more keys;
    // shorter key lists are reused from their start.
    for (size_t k = std::max<size_t>(N, n); k > 0; k--) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + keys[j] + static_cast<uint32_t>(j);
        i++;
        j++;
        if (i >= N) {
            // Word 0 takes a copy of the last word, because the next round reads mt[i - 1] with i
            // back at 1.
            mt[0] = mt[N - 1];
            i = 1;
        }
        if (j >= n) j = 0;
    }
    for (size_t k = N - 1; k > 0; k--) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        i++;
        if (i >= N) {
            mt[0] = mt[N - 1];
            i = 1;
        }
    }
    // A set top bit guarantees a state that is not all zero, from which the generator could never
    // leave zero.
    mt[0] = 0x80000000u;
    mti = N;
}

void MTRandomMersenne::generate() {
    constexpr int M = 397;
    constexpr uint32_t UPPER = 0x80000000u, LOWER = 0x7FFFFFFFu;
    static constexpr uint32_t mag01[2] = {0u, 0x9908B0DFu};
    if (mti == N + 1) setSeed(5489u);
    int kk = 0;
    // The block is renewed in place, so the order matters. The first 227 words (624 - 397) combine
    // with old words further on; from word 227 the partner is one already renewed in this call,
    // starting with word 0.
    for (; kk < N - M; kk++) {
        uint32_t y = (mt[kk] & UPPER) | (mt[kk + 1] & LOWER);
        mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1];
    }
    for (; kk < N - 1; kk++) {
        uint32_t y = (mt[kk] & UPPER) | (mt[kk + 1] & LOWER);
        mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1];
    }
    uint32_t y = (mt[N - 1] & UPPER) | (mt[0] & LOWER);
    mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1];
    mti = 0;
}

int32_t MTRandomMersenne::nextIntEx(int32_t n) {
    if (n <= 0) return 0;
    const int64_t bound = n;
    while (true) {
        int64_t v = nextWord() >> 1;
        int64_t r = v % bound;
        // Redraws when v falls in the last, incomplete run of n values, which would favour small
        // results. For n = 1000000000, v = 2100000000 lies in a run ending at 2999999999, above
        // 2147483647, and is rejected. The 64-bit sums cannot overflow.
        if (v - r + (bound - 1) <= 0x7FFFFFFF) return static_cast<int32_t>(r);
    }
}

void CRunMTRandom::seedFromClock() {
    // Whole seconds only: two seedings within the same second give the same sequence.
    rand->setSeed(static_cast<uint32_t>(platform::wallClock().secondsSinceEpoch()));
}

bool CRunMTRandom::createRunObject(CFile* file, CCreateObjectInfo*, int32_t) {
    rand = std::make_unique<MTRandomMersenne>();
    bool given = false;
    std::array<uint32_t, SEEDS> seeds{};
    if (file != nullptr) {
        file->skipBytes(8);
        given = file->readAByte() != 0;
        for (uint32_t& s : seeds) s = static_cast<uint32_t>(file->readAInt());
    }
    if (given)
        rand->setSeed(seeds);
    else
        seedFromClock();
    return true;
}

void CRunMTRandom::action(int32_t num, CActExtension* act) {
    if (!rand || act == nullptr) return;
    // The number of seeds actions 2 to 7 read.
    static constexpr int counts[] = {2, 3, 4, 6, 8, 10};
    if (num == 0) {
        seedFromClock();
    } else if (num == 1) {
        rand->setSeed(static_cast<uint32_t>(act->getParamExpression(rh, 0)));
    } else if (num >= 2 && num <= 7) {
        std::array<uint32_t, SEEDS> keys{};
        // The length is part of the seeding: trailing zero keys would change the sequence, so only
        // the n keys read are passed on.
        const int n = counts[num - 2];
        for (int i = 0; i < n; i++) keys[static_cast<size_t>(i)] = static_cast<uint32_t>(act->getParamExpression(rh, i));
        rand->setSeed(std::span<const uint32_t>(keys.data(), static_cast<size_t>(n)));
    } else if (num == 8) {
        rand->nextDouble();
    } else if (num == 9) {
        // Each skipped real uses up two state words. Zero or a negative count skips nothing.
        for (int32_t n = act->getParamExpression(rh, 0); n > 0; n--) rand->nextDouble();
    }
}

CValue* CRunMTRandom::expression(int32_t num) {
    if (!rand || ho == nullptr || rh == nullptr) return nullptr;
    auto integer = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getInt() : 0;
    };
    auto real = [&] {
        CValue* v = ho->getExpParam();
        return v != nullptr ? v->getDouble() : 0.0;
    };
    switch (num) {
        case 0:
        case 1:
            return rh->getTempDouble(rand->nextDouble());
        case 2:
        case 3: {
            // Separate statements fix the order in which the parameters are read; as arguments of
            // one call their order would be unspecified.
            double lo = real();
            double hi = real();
            return rh->getTempDouble(rand->nextDouble(lo, hi));
        }
        case 4:
        case 5: {
            int64_t lo = integer();
            int64_t hi = integer();
            // The span of lo to hi, held to what a 32-bit bound takes (a reversed or empty span draws 0).
            int64_t span = hi - lo + (num == 4 ? 1 : 0);
            span = std::clamp<int64_t>(span, INT32_MIN, INT32_MAX);
            // Expression 4 includes hi and 5 does not: for 1 and 6 the spans are 6 and 5, giving 1
            // to 6 or 1 to 5. With a reversed range the answer is lo and no word is drawn.
            return rh->getTempValue(static_cast<int32_t>(static_cast<uint32_t>(lo + rand->nextIntEx(static_cast<int32_t>(span)))));
        }
        default:
            return nullptr;
    }
}

void CRunMTRandom::dumpFields(DumpSink& sink) {
    if (rand) sink.integer("stateIndex", rand->mti);
}
