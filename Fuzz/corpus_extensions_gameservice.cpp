// Seeds of the game service kinds for fuzz_extensions: their data blocks whole, cut short and with
// sizes and counts that do not fit, each with its actions, conditions and expressions called with
// parameters of the forms they read; and the seeds of fuzz_gameservice_files (the state and the
// descriptions files) and fuzz_gameservice_lobby (packets reaching the hosting copy).
#include <algorithm>
#include <string>
#include <vector>

#include "ExtGameServiceBlocks.h"
#include "ExtensionSeeds.h"

namespace corpus_extensions_gameservice {

using extfuzz::Input;
using extfuzz::Param;
using extfuzz::Record;

Param gsExpression(std::vector<uint8_t> program) {
    // The comparison code goes in front of the caller's program, so gsInteger(-7) ends as 0, 0,
    // 249, 0 under code 22.
    program.insert(program.begin(), 0);
    return {22, std::move(program)};
}
Param gsInteger(int8_t v) { return gsExpression({0, static_cast<uint8_t>(v), 0}); }
Param gsText(uint8_t length) {
    std::vector<uint8_t> p = {2, length};
    for (uint8_t i = 0; i < length; i++) p.push_back(static_cast<uint8_t>('a' + i % 26));
    p.push_back(0);
    return {45, std::move(p)};
}
// The kind's own expression 1 of (2), then its expression 0.
const Param gsOwnExpressions = gsExpression({1, 3, 1, 2, 0, 2, 0, 0, 0, 1, 3, 0, 0, 0, 0});

std::vector<uint8_t> gsCut(std::vector<uint8_t> bytes, size_t keep) {
    // Taking the smaller size keeps resize from padding a short block with zeros; a keep beyond
    // the end returns the block whole.
    bytes.resize(std::min(bytes.size(), keep));
    return bytes;
}

// Makes one seed for each pair of block and parameter set, so an empty list of either gives no
// seeds. Within a seed the actions run up from 0, then the conditions with the odd ones negated,
// then the own expressions inside action 0. The position of a block matters: even ones go without
// flags, odd ones with UNICODE and VIEW.
Seeds gsSeeds(const std::string& name, const std::vector<std::vector<uint8_t>>& blocks, int actions, int conditions,
              const std::vector<std::vector<Param>>& paramSets) {
    Seeds seeds;
    for (size_t b = 0; b < blocks.size(); b++) {
        for (const std::vector<Param>& params : paramSets) {
            Input in = extfuzz::ofKind(name);
            in.flags = b % 2 == 0 ? 0 : extfuzz::UNICODE | extfuzz::VIEW;
            in.block = blocks[b];
            for (int n = 0; n < actions; n++) in.records.push_back({false, false, static_cast<uint8_t>(n), params});
            for (int n = 0; n < conditions; n++) in.records.push_back({true, n % 2 == 1, static_cast<uint8_t>(n), params});
            in.records.push_back({false, false, 0, {gsOwnExpressions}});
            seeds.push_back(extfuzz::encode(in));
        }
    }
    return seeds;
}

extfuzz::SeedEntry gsConnect("GameCenterConnect", [] {
    // Three blocks by three parameter sets give nine seeds, each of 5 actions, 4 conditions and
    // the closing record.
    return gsSeeds("GameCenterConnect", {gvdwriter::gameConnectBlock(1), gvdwriter::gameConnectBlock(0), {1, 2}}, 5, 4,
                   {{gsInteger(0)}, {gsInteger(-1)}, {}});
});

extfuzz::SeedEntry gsAchievements("GameCenterAchievements", [] {
    return gsSeeds("GameCenterAchievements", {gvdwriter::gameAchievementsBlock(1), {}, {0xFF}}, 3, 4,
                   {{gsText(4), gsInteger(100)}, {gsText(0), gsInteger(-7)}, {}});
});

extfuzz::SeedEntry gsAchievement("GameCenterAchievement", [] {
    // The text stops after two letters with no closing 0.
    std::vector<uint8_t> unterminated = {0, 0, 0, 0, 0, 0, 1, 0, 'g', 'o'};
    // The kind is given no numbered actions or conditions, but the single empty parameter set is
    // still needed: it yields one seed per block, holding only the own expressions record.
    return gsSeeds("GameCenterAchievement",
                   {gvdwriter::gameAchievementBlock(0, 1, u"gold", false), gvdwriter::gameAchievementBlock(-1, 300, u"x", true),
                    unterminated},
                   0, 0, {{}});
});

extfuzz::SeedEntry gsLeaderboard("GameCenterLeaderboard", [] {
    gvdwriter::GameLeaderboardBlock whole;
    whole.flags = 0x22;
    // Copied after the flags are set, so fields not changed below keep the values of the whole
    // block.
    gvdwriter::GameLeaderboardBlock odd = whole;
    odd.width = 0;
    odd.height = 9000;
    odd.nbScores = 0;
    odd.nameSize = -3;
    odd.flags = 0x2A;
    gvdwriter::GameLeaderboardBlock many = whole;
    many.nbScores = -5;
    many.timeScope = 40;
    // The order keeps encoding and flag together: bytes(false) stands at even positions and
    // bytes(true) at odd ones, where gsSeeds sets UNICODE.
    return gsSeeds("GameCenterLeaderboard",
                   {whole.bytes(false), odd.bytes(true), many.bytes(false), gsCut(whole.bytes(true), 20)}, 7, 4,
                   {{gsInteger(5)}, {gsText(3)}, {gsInteger(-100)}, {}});
});

extfuzz::SeedEntry gsMultiplayer("GameCenterMultiplayer", [] {
    return gsSeeds("GameCenterMultiplayer",
                   {gvdwriter::gameMultiplayerBlock(2, 4, 1), gvdwriter::gameMultiplayerBlock(-3, -9, -1), {0, 0, 0}}, 10,
                   6, {{gsInteger(1), gsText(3)}, {gsText(40)}, {gsInteger(-1)}, {}});
});

std::vector<uint8_t> gsFileSeed(uint8_t which, const std::string& text) {
    // The first byte picks the file, 0 for the state and 1 for the descriptions; the text follows
    // without a terminator.
    std::vector<uint8_t> seed = {which};
    seed.insert(seed.end(), text.begin(), text.end());
    return seed;
}

CorpusRegistration gsFiles("fuzz_gameservice_files", [] {
    // Beside a well-formed file of each sort come negative and very large numbers, an empty
    // identifier, brackets that never close and bytes that are not valid UTF-8.
    return Seeds{
        gsFileSeed(0, R"({"player":{"alias":"Ann","id":"0123"},"achievements":{"gold":50},"scores":{"best":{"allTime":9,"week":8,"weekStart":20433,"today":7,"day":20438}}})"),
        gsFileSeed(0, R"({"achievements":{"gold":-5,"silver":1000},"scores":{"x":{"day":-99999999999}}})"),
        gsFileSeed(1, R"({"achievements":[{"identifier":"gold","title":"G","points":5}],"leaderboards":[{"category":"c","order":"lower"}]})"),
        gsFileSeed(1, R"({"achievements":[{"identifier":""}]})"),
        gsFileSeed(0, "[[[[[[[[[[[[[[[[[[[["),
        gsFileSeed(1, "{\"achievements\":[{\"identifier\":\"\xff\xfe\"}]}"),
    };
});

// A lobby packet: a kind byte and its body.
std::vector<uint8_t> gsPacket(std::vector<uint8_t> bytes) { return bytes; }

CorpusRegistration gsLobby("fuzz_gameservice_lobby", [] {
    // Kind 1, then eight bytes of numbers, then two strings, each behind a 16-bit length with the
    // low byte first: 3, 0 before "raw" and again before "Bob".
    std::vector<uint8_t> hello = {1, 2, 0, 0, 0, 4, 0, 0, 0, 3, 0, 'r', 'a', 'w', 3, 0, 'B', 'o', 'b'};
    // Packets separated by their 16-bit lengths.
    auto join = [](const std::vector<std::vector<uint8_t>>& packets) {
        std::vector<uint8_t> out;
        for (const std::vector<uint8_t>& p : packets) {
            // The low byte comes first, so the 19 bytes of hello are preceded by 19, 0. Two bytes
            // can only describe packets of up to 65535 bytes.
            out.push_back(static_cast<uint8_t>(p.size() & 0xFF));
            out.push_back(static_cast<uint8_t>(p.size() >> 8));
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    // The order of packets is part of each case: a kind 3 packet after hello, one ahead of it, a
    // run with no full hello at all, and hello sent twice.
    return Seeds{join({hello, gsPacket({3, 0, 0, 2, 0, 'h', 0, 'i', 0})}),
                 join({gsPacket({3, 1, 0, 9, 0, 'x'}), hello, gsPacket({5}), gsPacket({3, 1, 0, 2, 0})}),
                 join({gsPacket({1, 0, 0}), gsPacket({0x7F, 1}), gsPacket({2, 1, 2, 0, 0, 0, 1, 0, 9, 0})}),
                 join({hello, hello, gsPacket({4})})};
});

}  // namespace corpus_extensions_gameservice
