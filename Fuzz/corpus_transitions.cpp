// Seeds of fuzz_transitions: each effect with typical parameters on a small picture.
#include "Corpora.h"
#include "TransitionWriter.h"

namespace corpus_transitions {
CorpusRegistration transitions("fuzz_transitions", [] {
    const char* const codes[] = {"BAND", "SE00", "SE10", "SE12", "DOOR", "SE03", "MOSA", "SE05", "SE06", "SCRL", "SE01",
                                 "SE07", "SE09", "SE13", "SE08", "SE02", "ZIGZ", "SE04", "ZOOM", "SE11", "FADE"};
    Seeds seeds;
    // The bound has to equal the number of codes: a larger one reads past the array, a smaller one
    // leaves effects without a seed.
    for (int i = 0; i < 21; i++) {
        // The effect is given by its index in codes, not by its letters, so reordering the table
        // changes the first byte of the seeds.
        std::vector<uint8_t> s = {static_cast<uint8_t>(i), 40, 30, 50};
        std::vector<uint8_t> p = gvdwriter::transitionParameters(codes[i], {2, 1, 1});
        s.insert(s.end(), p.begin(), p.end());
        seeds.push_back(s);
    }
    return seeds;
});
}  // namespace corpus_transitions
