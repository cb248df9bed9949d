// The seed corpus of the extension fuzz target, one entry per kind: the host's own entry (the
// target's reading kind and the base class) in corpus_extensions.cpp, and each kind's entry in a
// file of its own beside it (corpus_extensions_<kind>.cpp), made with an input of its name:
//   static extfuzz::SeedEntry entry("IIF", [] { extfuzz::Input in = extfuzz::ofKind("IIF"); ...; return seeds; });
// Adding an entry adds its seeds and changes no other entry's.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Corpora.h"
#include "ExtensionFuzzInput.h"

namespace extfuzz {

// The entries by name; each makes its own seeds.
std::map<std::string, std::function<Seeds()>>& seedEntries();

struct SeedEntry {
    SeedEntry(const std::string& name, std::function<Seeds()> make) { seedEntries()[name] = std::move(make); }
};

// An input that makes the class of the given table name.
inline Input ofKind(const std::string& name) {
    Input in;
    in.choice = BY_NAME;
    in.name = name;
    return in;
}

}  // namespace extfuzz
