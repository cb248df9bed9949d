// Any bytes as a game description, read by the packer's reader as gvdpack reads one, and the game
// it describes written in memory: no crash, no abort, every refusal an error line. The files beside
// the data file are only checked, never written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AppWriter.h"
#include "PackerGame.h"
#include "PackerJson.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    packer::json description;
    std::string error;
    if (!packer::parseDescription(text, description, error)) return 0;
    check(error.empty());
    AppDescription app;
    if (!packer::describeGame(description, "/nonexistent/fuzz.gvd", app, error)) {
        check(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    const std::vector<uint8_t> bytes = writeApplication(app);
    check(!bytes.empty());
    return 0;
}
