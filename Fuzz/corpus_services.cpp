/*
 * Makes two seeds for the CFile readers, one of nested chunks and one of strings, fonts and
 * numbers laid end to end.
 */
#include "Corpora.h"
#include "DataWriter.h"

namespace corpus_services {
Seeds cfileSeeds() {
    Seeds seeds;
    DataWriter a;
    a.chunk(0x1111, std::vector<uint8_t>{1, 2, 3});
    // The id is odd because fuzz_cfile walks the content of odd chunks as a list. The inner list
    // is ended before endChunk closes this chunk, using the value kept here.
    size_t nested = a.beginChunk(0x2223);
    a.chunk(0x3333, DataWriter().string(u"inner").bytes).endList();
    a.endChunk(nested);
    a.emptyChunk(0x4444).endList();
    seeds.push_back(a.bytes);
    DataWriter b(true);
    b.string(u"unicode text").logFont(12, 700, 1, 0, 0, u"Arial").logFont16(9, 400, 0, 0, 0, u"Courier");
    b.ascii("line one\r\nline two\n").dbl(3.5).fixed(-1.25).color(0x102030);
    seeds.push_back(b.bytes);
    return seeds;
}

CorpusRegistration registration("fuzz_cfile", cfileSeeds);
}  // namespace corpus_services
