// Writes the seed corpus of every fuzz target, made with the data-file writer: make_corpora DIR
// creates DIR/<target>/<seed> files.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Corpora.h"

std::map<std::string, std::function<Seeds()>>& fuzzCorpora() {
    static std::map<std::string, std::function<Seeds()>> corpora;
    return corpora;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::filesystem::path root = argv[1];
    for (const auto& [target, make] : fuzzCorpora()) {
        Seeds seeds = make();
        auto dir = root / target;
        std::filesystem::create_directories(dir);
        int n = 0;
        for (const auto& seed : seeds) {
            std::ofstream out(dir / ("seed" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
    }
    return 0;
}
