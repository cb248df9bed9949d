// Data blocks of the game service kinds, for tests, fuzz seeds and the packer: the connect object
// (flags), the achievements object (options), the achievement object (two image handles and the
// identifier), the leaderboard object (size, flags, scope, rows, name size, font, colour, category)
// and the multiplayer object (players and group).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DataWriter.h"

namespace gvdwriter {

// 0x1: sign in when created.
inline std::vector<uint8_t> gameConnectBlock(int32_t flags) {
    DataWriter w;
    w.zeros(8).i32(flags);
    return w.bytes;
}

// 0x1: load the player's progress when created.
inline std::vector<uint8_t> gameAchievementsBlock(int32_t options) {
    DataWriter w;
    w.i32(options);
    return w.bytes;
}

inline std::vector<uint8_t> gameAchievementBlock(int16_t notComplete, int16_t complete, std::u16string_view identifier,
                                                 bool unicode) {
    DataWriter w(unicode);
    w.zeros(4).i16(notComplete).i16(complete).string(identifier);
    return w.bytes;
}

struct GameLeaderboardBlock {
    int32_t width = 160, height = 100;
    int32_t flags = 0;  // 0x2 names first, 0x8 names only, 0x20 show the table
    int16_t timeScope = 2;
    int16_t nbScores = 4;
    int16_t nameSize = 16;
    int fontHeight = 12, fontWeight = 400;
    std::u16string fontFace = u"Arial";
    uint32_t colour = 0xFFFFFF;  // 0x00RRGGBB
    std::u16string category = u"best";
    // The font record is the 32-bit one in a unicode data file, the 16-bit one otherwise.
    std::vector<uint8_t> bytes(bool unicode) const {
        DataWriter w(unicode);
        w.i32(width).i32(height).i32(flags).i16(timeScope).i16(nbScores).i16(nameSize);
        if (unicode)
            w.logFont(fontHeight, fontWeight, 0, 0, 0, fontFace);
        else
            w.logFont16(fontHeight, fontWeight, 0, 0, 0, fontFace);
        w.color(colour).zeros(40).string(category);
        return w.bytes;
    }
};

inline std::vector<uint8_t> gameMultiplayerBlock(int16_t minPlayers, int16_t maxPlayers, int32_t group) {
    DataWriter w;
    w.zeros(4).i16(minPlayers).i16(maxPlayers).i32(group);
    return w.bytes;
}

}  // namespace gvdwriter
