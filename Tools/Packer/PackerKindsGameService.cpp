// Block writers of the game service kinds (README, "Extension objects"), and the game's "gameService"
// section, written as the descriptions file beside the data file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ExtGameServiceBlocks.h"
#include "LocalGameService.h"
#include "PackerKinds.h"
#include "PackerOutputs.h"
#include "PackerSupport.h"

namespace {

using packer::KindFields;

// "signIn": sign the player in when the object is created (true by default).
bool writeGameConnectBlock(KindFields& f, DataWriter& block) {
    bool signIn = true;
    if (!f.boolean("signIn", true, signIn)) return false;
    block.raw(gvdwriter::gameConnectBlock(signIn ? 0x1 : 0));
    return true;
}
GVDPACK_KIND(u"GameCenterConnect", writeGameConnectBlock);

// "loadProgress": load the player's progress when the object is created.
bool writeGameAchievementsBlock(KindFields& f, DataWriter& block) {
    bool progress = false;
    if (!f.boolean("loadProgress", false, progress)) return false;
    block.raw(gvdwriter::gameAchievementsBlock(progress ? 0x1 : 0));
    return true;
}
GVDPACK_KIND(u"GameCenterAchievements", writeGameAchievementsBlock);

// "identifier", and the image handles "image" (shown below 100 percent) and "completeImage".
bool writeGameAchievementBlock(KindFields& f, DataWriter& block) {
    int16_t image = -1, complete = -1;
    std::u16string identifier;
    if (!f.integer("image", -1, 0x7FFF, -1, image) || !f.integer("completeImage", -1, 0x7FFF, -1, complete) ||
        !f.text("identifier", KindFields::Encoding::application, std::nullopt, identifier, 255))
        return false;
    block.raw(gvdwriter::gameAchievementBlock(image, complete, identifier, f.unicode()));
    return true;
}
GVDPACK_KIND(u"GameCenterAchievement", writeGameAchievementBlock);

// "category", "timeScope" ("today", "week" or "allTime"), "rows", "nameSize", "width", "height",
// the table's "showTable", "namesFirst", "namesOnly", "fontFace", "fontHeight", "bold", "colour".
bool writeGameLeaderboardBlock(KindFields& f, DataWriter& block) {
    gvdwriter::GameLeaderboardBlock b;
    bool show = false, namesFirst = false, namesOnly = false, bold = false;
    std::u16string scope;
    if (!f.text("category", KindFields::Encoding::application, std::nullopt, b.category, 255) ||
        !f.text("timeScope", KindFields::Encoding::utf16, std::u16string(u"allTime"), scope, 16) ||
        !f.integer("rows", 1, 100, 4, b.nbScores) || !f.integer("nameSize", 0, 255, 16, b.nameSize) ||
        !f.integer("width", 1, 8192, 160, b.width) || !f.integer("height", 1, 8192, 100, b.height) ||
        !f.boolean("showTable", false, show) || !f.boolean("namesFirst", false, namesFirst) ||
        !f.boolean("namesOnly", false, namesOnly) ||
        !f.text("fontFace", KindFields::Encoding::application, std::u16string(u"Arial"), b.fontFace, 31) ||
        !f.integer("fontHeight", 1, 255, 12, b.fontHeight) || !f.boolean("bold", false, bold) ||
        !f.colour("colour", 0xFFFFFF, b.colour))
        return false;
    if (scope == u"today") b.timeScope = 0;
    else if (scope == u"week") b.timeScope = 1;
    else if (scope == u"allTime") b.timeScope = 2;
    else return f.fail("timeScope", "is \"today\", \"week\" or \"allTime\"");
    b.flags = (namesFirst ? 0x2 : 0) | (namesOnly ? 0x8 : 0) | (show ? 0x20 : 0);
    b.fontWeight = bold ? 700 : 400;
    block.raw(b.bytes(f.unicode()));
    return true;
}
GVDPACK_KIND(u"GameCenterLeaderboard", writeGameLeaderboardBlock);

// "minPlayers", "maxPlayers" and "group".
bool writeGameMultiplayerBlock(KindFields& f, DataWriter& block) {
    int16_t min = 2, max = 2;
    int32_t group = 0;
    if (!f.integer("minPlayers", 2, 16, 2, min) || !f.integer("maxPlayers", 2, 16, 2, max) ||
        !f.integer("group", INT32_MIN, INT32_MAX, 0, group))
        return false;
    if (max < min) return f.fail("maxPlayers", "is at least minPlayers");
    block.raw(gvdwriter::gameMultiplayerBlock(min, max, group));
    return true;
}
GVDPACK_KIND(u"GameCenterMultiplayer", writeGameMultiplayerBlock);

// Looks up the fields of the descriptions file (its reader takes these and no others) in the section,
// so that the packer refuses any other as unknown.
void lookUpDescriptionFields(const packer::json& section) {
    static const std::pair<const char*, std::vector<const char*>> lists[] = {
        {"achievements", {"identifier", "title", "unachieved", "achieved", "points"}},
        {"leaderboards", {"category", "title", "order"}}};
    for (const auto& [list, fields] : lists) {
        for (const packer::json& item : packer::listOf(section, list))
            for (const char* field : fields) (void)item.contains(field);
    }
}

}  // namespace

// The game's "gameService" section ("achievements" and "leaderboards", in the descriptions file's
// form) made as the descriptions file beside the data file among the outputs (only checked without them); nothing without the section. False,
// with the error, for a section that is not that form or a file that cannot be written.
bool writeGameServiceDescriptions(const packer::json& game, const std::string& dataFile, packer::Outputs* outputs, std::string& error) {
    auto section = game.find("gameService");
    if (section == game.end()) return true;
    lookUpDescriptionFields(*section);
    std::string text = section->dump(1, ' ', false, packer::json::error_handler_t::replace) + "\n";
    if (!section->is_object() || !platform::GameServiceDescriptions::parse(text))
        return error = "gameService holds \"achievements\" (each with an identifier) and \"leaderboards\" (each an "
                       "order of \"higher\" or \"lower\")",
               false;
    if (outputs == nullptr) return true;
    std::filesystem::path path =
        std::filesystem::path(dataFile).parent_path() / platform::LocalGameService::DESCRIPTIONS_FILE;
    return outputs->add(path.string(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}
