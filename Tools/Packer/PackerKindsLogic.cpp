// Block writers of the logic extension kinds. MTRandom: "seeds", ten integers, or none for a
// generator seeded from the clock.
#include "ExtLogicBlocks.h"
#include "PackerKinds.h"

namespace {

bool writeMTRandomBlock(packer::KindFields& f, DataWriter& block) {
    std::optional<std::array<int32_t, 10>> seeds;
    if (const packer::json* list = f.field("seeds")) {
        if (!list->is_array() || list->size() != 10) return f.fail("seeds", "is a list of ten integers");
        std::array<int32_t, 10> values{};
        for (size_t i = 0; i < 10; i++) {
            const packer::json& v = (*list)[i];
            if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > UINT32_MAX ||
                (v.is_number_unsigned() && v.get<unsigned long long>() > UINT32_MAX))
                return f.fail("seeds", "holds integers from -2147483648 to 4294967295, not " + v.dump());
            values[i] = static_cast<int32_t>(static_cast<uint32_t>(v.get<long long>()));
        }
        seeds = values;
    }
    block.raw(gvdwriter::mtRandomBlock(seeds));
    return true;
}

}  // namespace

GVDPACK_KIND(u"MTRandom", writeMTRandomBlock);
