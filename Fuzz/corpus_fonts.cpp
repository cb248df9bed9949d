/*
 * Builds two font bank seeds, one per text encoding, each holding the same three fonts.
 */
#include "Corpora.h"
#include "FontWriter.h"

namespace corpus_fonts {
Seeds fontSeeds() {
    Seeds seeds;
    for (bool unicode : {true, false}) {
        gvdwriter::FontRecord a, b, c;
        a.handle = 0, a.faceName = u"Arial", a.height = -13;
        b.handle = 4, b.faceName = u"Times New Roman", b.weight = 700, b.italic = 1;
        c.handle = -2, c.faceName = u"A face name longer than the thirty-two characters";
        auto body = gvdwriter::fontBankBody({a, b, c}, unicode);
        // The lead byte has to agree with how the body was written: 1 for Unicode, 0 otherwise.
        body.insert(body.begin(), static_cast<uint8_t>(unicode ? 1 : 0));
        seeds.push_back(body);
    }
    return seeds;
}

CorpusRegistration registration("fuzz_fonts", fontSeeds);
}  // namespace corpus_fonts
