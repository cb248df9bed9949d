// The packer's fields of the video object and the clips it makes beside the data file, read back
// through the player's dump and the decoder; the fields and clips it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Player/PlayerSupport.h"
#include "VideoDecoder.h"

namespace {

using nlohmann::json;

// Packs one JSON game description, plays it briefly and checks the dumped state of its two
// objects, then opens the clip the packer wrote to compare its size and length with the
// description. Both objects name the same clip, so what differs between them comes from their own
// fields. The refusal cases start again from a fresh description and change one value, which
// leaves that value as the one reason for the refusal.
json videoGameJson() {
    return json::parse(R"j({
        "name": "Video",
        "unicode": true,
        "objects": [
            {"handle": 5, "name": "Screen", "type": "extension", "extension": "iOSVideo", "width": 64, "height": 48,
             "autoplay": true, "repeat": true, "controls": 2, "scaling": 3, "url": "made.mkv"},
            {"handle": 6, "name": "Idle", "type": "extension", "extension": "iOSVideo", "url": "made.mkv"}
        ],
        "videoClips": [{"file": "made.mkv", "width": 32, "height": 24, "milliseconds": 1000, "fps": 10,
                        "colours": ["#FF0000", "#00FF00"], "toneHz": 440}],
        "frames": [{"name": "Only", "layers": [{"name": "One", "objects": [
            {"object": 5, "x": 0, "y": 0}, {"object": 6, "x": 100, "y": 0}]}]}]})j");
}

TEST(VideoPacker, TheFieldsMakeTheBlockAndTheClipIsMadeBesideTheDataFile) {
    TempFolder tmp;
    json state;
    ASSERT_TRUE(packPlayAndDump(tmp, videoGameJson().dump(), 10, state));
    const json screen = dumpObject(state, "Screen");
    ASSERT_EQ(screen["extension"], "iOSVideo");
    EXPECT_EQ(screen["video"]["state"], 1) << "autoplay";
    EXPECT_GT(screen["video"]["time"].get<int>(), 0);
    // The whole object is compared, so a further key in the dump fails here as surely as a wrong
    // value. A state of 0 also shows that a missing autoplay field means no autoplay.
    EXPECT_EQ(dumpObject(state, "Idle")["video"], (json{{"state", 0}, {"time", 0}})) << "no autoplay";

    auto d = platform::VideoDecoder::open(tmp.file("made.mkv"), {});
    ASSERT_EQ(d->waitOpened(5000), platform::VideoDecoder::State::Decoding);
    EXPECT_EQ(d->info().width, 32);
    EXPECT_EQ(d->info().height, 24);
    // The description gives milliseconds and the decoder answers in seconds: 1000 becomes 1.0. The
    // margin of 0.05 is half of one picture at 10 pictures a second.
    EXPECT_NEAR(d->info().duration, 1.0, 0.05);

    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"controls past 2", [](json& g) { g["objects"][0]["controls"] = 3; }, "field controls"},
        {"a clip in a folder", [](json& g) { g["videoClips"][0]["file"] = "../up.mkv"; }, "a plain file name"},
    };
    for (const Case& c : cases) {
        json g = videoGameJson();
        c.change(g);
        expectPackerRefuses(g.dump(), c.what, c.says);
    }
}

}  // namespace
