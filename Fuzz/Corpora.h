// Seed inputs of the fuzz targets. Each Fuzz/corpus_*.cpp registers the seeds of its targets:
//   static CorpusRegistration reg("fuzz_cfile", [] { return std::vector<std::vector<uint8_t>>{...}; });
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

using Seeds = std::vector<std::vector<uint8_t>>;

std::map<std::string, std::function<Seeds()>>& fuzzCorpora();

struct CorpusRegistration {
    CorpusRegistration(const std::string& target, std::function<Seeds()> make) {
        fuzzCorpora()[target] = std::move(make);
    }
};
