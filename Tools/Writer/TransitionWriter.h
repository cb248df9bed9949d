// Parameter blocks of the transition effects, for transitionRecord(): each effect's values in file
// order at the width it reads them (16 or 32 bits). Codes the writer does not know take 32-bit
// values, so that tests can write records of unknown or damaged codes alike.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gvdwriter {

// The widths in bytes of the parameters of a code, in file order (empty for Fade and Zoom).
std::vector<int> transitionParameterWidths(std::string_view code);
// The block: the values given, then zeros for the parameters left out; values beyond the code's
// parameters are written as 32-bit values after them.
std::vector<uint8_t> transitionParameters(std::string_view code, const std::vector<int32_t>& values);

}  // namespace gvdwriter
