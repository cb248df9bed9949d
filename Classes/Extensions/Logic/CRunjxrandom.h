// The random events object ("jxrandom"): random numbers from the C library's generator (rand, seeded
// with srand: one generator for the process), percentage chances, random groups of events (one
// event of a group runs, chosen by weights), random letters and characters, and a few character
// conversions. No data block, nothing drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CRunExtension.h"

class CRunjxrandom : public CRunExtension {
public:
    // 0 to n - 1 from the generator (its number modulo n); 0 for n of 0 or less.
    static int32_t _random(int32_t n);
    // a to b - 1.
    static int32_t randommm(int32_t a, int32_t b);

    int32_t getNumberOfConditions() override { return 3; }
    bool createRunObject(CFile* file, CCreateObjectInfo* cob, int32_t version) override;
    void destroyRunObject(bool fast) override { currentGroupName.reset(); }
    bool condition(int32_t num, CCndExtension* cnd) override;
    void action(int32_t num, CActExtension* act) override;
    CValue* expression(int32_t num) override;
    void dumpFields(DumpSink& sink) override;

    int32_t lastSeed = 0;
    // The unnamed random group: its total weight, the number drawn, the weight handed out so far.
    int32_t globalPercentMax = 0, globalRandom = 0, globalPosition = 0;
    // The named group being run (none outside its events) and its three numbers.
    std::optional<std::u16string> currentGroupName;
    int32_t currentPercentMax = 0, currentRandom = 0, currentPosition = 0;

private:
    void newSeed();
};
