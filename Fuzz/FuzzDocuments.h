// The Documents folder of the fuzzed applications. It lies under a file, so no one can make it,
// root included: whatever a fuzzed game saves (photos, lists, scores) fails and writes nothing.
#pragma once

inline constexpr const char* FUZZ_DOCUMENTS = "/dev/null/gvd-fuzz-documents";
