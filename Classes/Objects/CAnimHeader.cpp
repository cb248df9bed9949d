/*
 * Loads an object's animations and fills the gaps, so that a missing direction or animation leads
 * to one that exists. CAnimHeader::load() reads a table of offsets and loads a CAnim for each one
 * in use; that in turn loads its CAnimDir blocks, which hold the frame image handles. Each present
 * animation then gets its missing directions resolved by approximate(), and missing animations
 * borrow the pointer of a present one. The enumElements() methods pass the image handles down the
 * same tree to a visitor.
 */
#include "CAnimHeader.h"

#include "DefinitionReading.h"
#include "IEnum.h"

bool CAnimDir::load(CFile& file) {
    adMinSpeed = file.readAByte();
    adMaxSpeed = file.readAByte();
    adRepeat = file.readAShort();
    adRepeatFrame = file.readAShort();
    adNumberOfFrame = file.readAShort();
    // Must come before the cast to size_t below, where a negative count would become enormous.
    if (adNumberOfFrame < 0) return definition::refuse("negative frame count of an animation direction");
    // Each frame handle takes two bytes; checking that they are there comes before allocating and
    // reading.
    if (!file.has(static_cast<int64_t>(adNumberOfFrame) * 2)) {
        file.skipBytes(static_cast<int64_t>(adNumberOfFrame) * 2);
        return definition::refuse("animation direction");
    }
    adFrames = std::make_unique<int16_t[]>(static_cast<size_t>(adNumberOfFrame));
    for (int16_t i = 0; i < adNumberOfFrame; i++) adFrames[i] = file.readAShort();
    return definition::check(file, "animation direction");
}

void CAnimDir::enumElements(IEnum* imageEnum) {
    if (imageEnum == nullptr) return;
    for (int16_t i = 0; i < adNumberOfFrame; i++) enumerateHandle(imageEnum, adFrames[i]);
}

bool CAnim::load(CFile& file) {
    int32_t start = file.getFilePointer();
    int16_t offsets[DIR_MAX];
    // The whole table is read first, because loading a direction moves the file position.
    for (int16_t& o : offsets) o = file.readAShort();
    if (!definition::check(file, "animation")) return false;
    // Clears the results of an earlier load, so directions absent from the new data do not keep
    // old frames.
    for (int d = 0; d < DIR_MAX; d++) {
        anDirs[d].reset();
        anTrigo[d] = 0;
        anAntiTrigo[d] = 0;
    }
    for (int d = 0; d < DIR_MAX; d++) {
        // Offset 0 marks an absent direction, left null for approximate() to resolve. Other
        // offsets count from the start of this animation's block.
        if (offsets[d] == 0) continue;
        if (!definition::seekToBlock(file, start, offsets[d], "animation direction offset")) return false;
        auto dir = std::make_unique<CAnimDir>();
        if (!dir->load(file)) return false;
        anDirs[d] = std::move(dir);
    }
    return true;
}

// For each missing direction, finds the nearest present one each way round the circle and stores
// the two indices in anTrigo and anAntiTrigo, with NEAREST set on the closer. With 0 and 8
// present, direction 2 skips 5 going up and 1 going down, so the flag goes on index 0 in
// anAntiTrigo. Direction 4 skips 3 both ways and neither gets the flag. For animations 0, 3, 4 and
// 6 it also raises or lowers the minimum speed to the maximum.
void CAnim::approximate(int32_t slot) {
    const bool oneSpeed = slot == 0 || slot == 3 || slot == 4 || slot == 6;
    for (int d = 0; d < DIR_MAX; d++) {
        if (anDirs[d]) {
            if (oneSpeed) anDirs[d]->adMinSpeed = anDirs[d]->adMaxSpeed;
            continue;
        }
        int up = -1, down = -1, skippedUp = 0, skippedDown = 0;
        for (int step = 1; step <= DIR_MAX; step++) {
            int e = (d + step) % DIR_MAX;
            if (anDirs[e]) {
                up = e;
                break;
            }
            skippedUp++;
        }
        for (int step = 1; step <= DIR_MAX; step++) {
            // Adding DIR_MAX keeps the index from going negative, as % keeps the sign of d - step.
            int e = ((d - step) % DIR_MAX + DIR_MAX) % DIR_MAX;
            if (anDirs[e]) {
                down = e;
                break;
            }
            skippedDown++;
        }
        if (up < 0 || down < 0) {  // no direction at all
            anTrigo[d] = 0;
            anAntiTrigo[d] = 0;
            continue;
        }
        anTrigo[d] = static_cast<uint8_t>(up);
        anAntiTrigo[d] = static_cast<uint8_t>(down);
        // When only one direction exists both searches find it, and the flag goes on anTrigo
        // whatever the distances.
        if (up == down || skippedUp < skippedDown)
            anTrigo[d] |= NEAREST;
        else if (skippedDown < skippedUp)
            anAntiTrigo[d] |= NEAREST;
    }
}

void CAnim::enumElements(IEnum* imageEnum) {
    if (imageEnum == nullptr) return;
    for (auto& dir : anDirs)
        if (dir) dir->enumElements(imageEnum);
}

namespace {
// Substitutes tried, in order, for a missing animation 0 to 11.
constexpr int8_t kSubstitutes[12][4] = {
    {3, 1, 2, 0}, {2, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 2, 0}, {0, 0, 0, 0}, {0, 1, 2, 0},
    {0, 1, 2, 0}, {1, 2, 0, 0}, {0, 1, 2, 0}, {1, 2, 0, 0}, {0, 1, 2, 0}, {0, 1, 2, 0},
};
}  // namespace

bool CAnimHeader::load(CFile& file) {
    int32_t start = file.getFilePointer();
    file.skipBytes(2);
    int16_t n = file.readAShort();
    // Emptied before any check can fail, so a refused header has no animations and no pointers to
    // released ones.
    ahAnims.clear();
    ahAnimExists.clear();
    owned_.clear();
    ahAnimMax = 0;
    if (!definition::check(file, "animations")) return false;
    if (n < 0) return definition::refuse("negative animation count");
    if (!file.has(static_cast<int64_t>(n) * 2)) return definition::refuse("animations");
    std::vector<int16_t> offsets(static_cast<size_t>(n));
    for (auto& o : offsets) o = file.readAShort();
    ahAnims.assign(static_cast<size_t>(n), nullptr);
    ahAnimExists.assign(static_cast<size_t>(n), 0);
    ahAnimMax = n;
    for (int16_t i = 0; i < n; i++) {
        if (offsets[i] == 0) continue;
        if (!definition::seekToBlock(file, start, offsets[i], "animation offset")) return false;
        auto anim = std::make_unique<CAnim>();
        if (!anim->load(file)) return false;
        // ahAnims only points; owned_ holds the object. The pointer stays valid when owned_ grows,
        // since only the unique_ptr moves.
        ahAnims[i] = anim.get();
        ahAnimExists[i] = 1;
        owned_.push_back(std::move(anim));
    }

    int lowestPresent = -1;
    for (int i = 0; i < n && lowestPresent < 0; i++)
        if (ahAnimExists[i]) lowestPresent = i;
    // Tests ahAnimExists, not the pointer, so an animation that was itself filled in by a
    // substitute is never chosen as one.
    auto present = [&](int a) { return a >= 0 && a < n && ahAnimExists[a] != 0; };
    for (int i = 0; i < n; i++) {
        if (ahAnimExists[i]) {
            // A substitute higher in the list may be shared before its turn here, but both entries
            // point to the same object and so both see the result.
            ahAnims[i]->approximate(i);
            continue;
        }
        int chosen = -1;
        if (i < 12) {
            for (int8_t candidate : kSubstitutes[i]) {
                if (present(candidate)) {
                    chosen = candidate;
                    break;
                }
            }
        }
        // Used when no listed substitute is present and for animations from 12 up. If nothing was
        // loaded at all, the entry stays null.
        if (chosen < 0) chosen = lowestPresent;
        if (chosen >= 0) ahAnims[i] = ahAnims[chosen];
    }
    return true;
}

void CAnimHeader::enumElements(IEnum* imageEnum) {
    if (imageEnum == nullptr) return;
    // Walks owned_ and not ahAnims, so an animation shared by several entries is visited once.
    for (auto& anim : owned_) anim->enumElements(imageEnum);
}
