// A running frame of inventory objects and the actives that picture their items, written in memory:
// inventory objects (their blocks given), actives of the types Sword, Shield, Potion, Bow (70 by
// 20), Gem, Ring, Coin, Key, Map and Rope (16 by 16 otherwise), an event program whose outputs are global values and strings, temporary
// Caches and bundle folders, the manual clock. Starting the frame plays its first loop.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../Application/AppFixtures.h"
#include "AppWriter.h"
#include "CExtension.h"
#include "CObjInfo.h"
#include "CRun.h"
#include "CRSpr.h"
#include "CRunApp.h"
#include "CValue.h"
#include "EventWriter.h"
#include "ExtInventoryBlocks.h"
#include "ImageWriter.h"
#include "Inventory/CRunInventory.h"
#include "ObjectWriter.h"
#include "RunClock.h"
#include "StringUtilities.h"

namespace invtest {

constexpr int SWORD = 1, SHIELD = 2, POTION = 3, BOW = 4, GEM = 5, RING = 6, COIN = 7, KEY = 8, MAP = 9, ROPE = 10;
constexpr int INV = 20, INV2 = 21, EXTRA_TYPES = 100;

inline std::u16string extraName(int k) { return u"Item" + asciiToText(std::to_string(k)); }
constexpr int INV_KIND = 32;
constexpr uint32_t INV_ACTIVE_FLAGS = gvdwriter::oeflags::movements | gvdwriter::oeflags::sprites | 0x100 | 0x20;

inline const char16_t* typeNameOf(int oi) {
    switch (oi) {
        case SWORD: return u"Sword";
        case SHIELD: return u"Shield";
        case POTION: return u"Potion";
        case BOW: return u"Bow";
        case GEM: return u"Gem";
        case RING: return u"Ring";
        case COIN: return u"Coin";
        case KEY: return u"Key";
        case MAP: return u"Map";
        default: return u"Rope";
    }
}

// A temporary folder, removed with everything in it.
struct InvTempFolder {
    std::filesystem::path path;
    InvTempFolder() {
        char pattern[] = "/tmp/gvd-inventory-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "/tmp";
    }
    ~InvTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    InvTempFolder(const InvTempFolder&) = delete;
    InvTempFolder& operator=(const InvTempFolder&) = delete;
    std::string file(const std::string& name) const { return (path / name).string(); }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

struct Placed {
    int oi;
    int32_t x, y;
};

// The actives of the usual frame: one of each type, away from the inventories.
inline std::vector<Placed> oneOfEach() {
    std::vector<Placed> out;
    for (int oi = SWORD; oi <= ROPE; oi++) out.push_back({oi, 400, 20 * oi});
    return out;
}

// Parameters and records of the event program.
inline EventProgramWriter invProgram() {
    EventProgramWriter w;
    const int systemConditions[] = {6, 12, 23, 5, 10, 9, 26};
    for (int k = 0; k < 7; k++) w.nConditions[static_cast<size_t>(k)] = systemConditions[k];
    return w;
}
inline EventRecord invAlways() { return everyTick(condition(-1, -1)); }
inline EventParam invNumber(int32_t v) { return eventparam::expression(22, 0, ExpressionWriter().integer(v)); }
inline EventParam invText(std::u16string_view s) { return eventparam::expression(45, 0, ExpressionWriter().string(s)); }
inline EventParam invCompare(int comparison, int32_t v) {
    return eventparam::expression(22, comparison, ExpressionWriter().integer(v));
}
inline EventParam invObject(int oi) { return eventparam::object(oi, 2); }
inline EventRecord invAction(int n, std::vector<EventParam> params = {}, int oi = INV) {
    return action(INV_KIND, 80 + n, oi, std::move(params));
}
inline EventRecord invCondition(int n, std::vector<EventParam> params = {}, int oi = INV) {
    return condition(INV_KIND, -(81 + n), oi, std::move(params));
}
// The inventory's expression n of the arguments.
inline ExpressionWriter invExpression(int n, std::vector<ExpressionWriter> args = {}, int oi = INV) {
    ExpressionWriter e = ExpressionWriter().object(INV_KIND, 80 + n, oi);
    for (size_t i = 0; i < args.size(); i++) {
        if (i > 0) e.separator();
        e.append(args[i]);
    }
    return args.empty() ? e : e.close();
}
// Global value k (from 0) set to the expression, and global string k set to the text expression.
inline EventRecord setValue(int k, const ExpressionWriter& e) {
    return action(-1, 3, -1, {eventparam::shortValue(50, k), eventparam::expression(22, 0, e)});
}
inline EventRecord setString(int k, const ExpressionWriter& e) {
    return action(-1, 19, -1, {eventparam::shortValue(50, k), eventparam::expression(45, 0, e)});
}

struct InvOptions {
    std::vector<gvdwriter::InventoryBlock> inventories = {gvdwriter::InventoryBlock{}};
    // The first inventory's block as it stands, in place of its fields.
    std::optional<std::vector<uint8_t>> rawBlock;
    std::vector<Placed> actives = oneOfEach();
    int32_t inventoryX = 10, inventoryY = 10;
    EventProgramWriter program = invProgram();
    bool unicode = false;
    // Files written into the bundle folder before the frame starts.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bundle;
    // Caches and Documents found through XDG_CACHE_HOME and XDG_DATA_HOME under the temporary folder.
    bool xdgFolders = false;
    // Further active types, from EXTRA_TYPES on, named "Item0", "Item1"... (16 by 16).
    int extraTypes = 0;
    // The inventories' object flags: with the sprite flag they are drawn as sprites, in the frame's
    // drawing; without it each redraw they ask for draws them at once.
    uint32_t inventoryOeFlags = 0;
};

class InvFrame {
public:
    explicit InvFrame(InvOptions o = {}) {
        AppDescription d = plainApplication(1, o.unicode);
        std::vector<gvdwriter::ObjectInfo> infos;
        for (int oi = SWORD; oi <= ROPE; oi++) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = INV_ACTIVE_FLAGS;
            def.flags2 = 0x8;
            def.animations = gvdwriter::animationBlock({gvdwriter::animationOf({0}, {0, 0, 0, 0, {static_cast<int16_t>(oi)}})});
            infos.push_back({oi, gvdwriter::objtype::active, 0, 0, 0, typeNameOf(oi), def.bytes()});
        }
        for (int k = 0; k < o.extraTypes; k++) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = INV_ACTIVE_FLAGS;
            def.flags2 = 0x8;
            def.animations = gvdwriter::animationBlock({gvdwriter::animationOf({0}, {0, 0, 0, 0, {SWORD}})});
            infos.push_back({EXTRA_TYPES + k, gvdwriter::objtype::active, 0, 0, 0, extraName(k), def.bytes()});
        }
        for (size_t k = 0; k < o.inventories.size(); k++) {
            gvdwriter::ObjectDefinition def;
            def.oeFlags = o.inventoryOeFlags;
            def.flags2 = 0x8;
            def.extension = gvdwriter::extensionBlock(0, 0, 0, k == 0 && o.rawBlock ? *o.rawBlock : o.inventories[k].bytes(o.unicode));
            infos.push_back({INV + static_cast<int>(k), INV_KIND, 0, 0, 0, k == 0 ? u"Bag" : u"Chest", def.bytes()});
        }
        DataWriter bank;
        std::vector<ImageRecord> images;
        for (int oi = SWORD; oi <= ROPE; oi++)
            images.push_back(oi == BOW ? solidImage(oi, 70, 20, 0, 0, 0xFFFFFF00) : solidImage(oi, 16, 16, 0, 0, 0xFF800000u + 0x1000u * oi));
        writeImageBankBody(bank, ROPE + 1, images);
        d.imageBank = bank.bytes;
        DataWriter w(o.unicode);
        gvdwriter::writeObjectInfos(w, infos);
        d.objectInfos = w.bytes;
        d.extensions = std::vector<ExtensionRecord>{{0, u"Inventory", u"", std::nullopt, 0}};
        d.extensionMaxHandles = 1;
        d.globalValues = std::vector<int32_t>(8, 0);
        d.globalStrings = std::vector<std::u16string>(4, u"");
        std::vector<LevelObjectRecord> objects;
        int handle = 1;
        for (size_t k = 0; k < o.inventories.size(); k++)
            objects.push_back({handle++, INV + static_cast<int>(k), o.inventoryX, o.inventoryY + 100 * static_cast<int>(k), 0, 0, 0});
        for (const Placed& p : o.actives) objects.push_back({handle++, p.oi, p.x, p.y, 0, 0, 0});
        d.frames[0].levelObjects = objects;
        d.frames[0].width = 640;
        d.frames[0].height = 480;
        d.frames[0].events = o.program.body();
        bytes = writeApplication(d);
        start(o);
    }
    ~InvFrame() {
        app.reset();
        for (const auto& [name, value] : savedEnv) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    InvFrame(const InvFrame&) = delete;
    InvFrame& operator=(const InvFrame&) = delete;

    int32_t tick() {
        clock.advance(20);
        return run->doRunLoop();
    }
    void ticks(int n) {
        for (int i = 0; i < n; i++) tick();
    }
    CRunInventory* inventory(int oi = INV) const {
        if (run == nullptr) return nullptr;
        for (CObject* ho : run->rhObjectList)
            if (auto* e = ho != nullptr ? ho->extensionHost() : nullptr; e != nullptr && ho->hoOi == oi)
                return dynamic_cast<CRunInventory*>(e->ext.get());
        return nullptr;
    }
    CExtension* host(int oi = INV) const {
        CRunInventory* inv = inventory(oi);
        return inv != nullptr ? inv->ho : nullptr;
    }
    // The k-th active of the type in table order (null when there is none).
    CObject* active(int oi, size_t k = 0) const {
        size_t seen = 0;
        if (run == nullptr) return nullptr;
        for (CObject* ho : run->rhObjectList)
            if (ho != nullptr && ho->hoType == 2 && ho->hoOi == oi && seen++ == k) return ho;
        return nullptr;
    }
    CInventoryList& model() const { return *inventory()->list(); }
    // The names of the display list, in order.
    std::vector<std::u16string> shown(int oi = INV) const {
        std::vector<std::u16string> out;
        CRunInventory* inv = inventory(oi);
        for (const CInventoryItem* item : inv->displayList) out.push_back(item->pName);
        return out;
    }
    int32_t globalValue(int k) const {
        CValue* v = app->getGlobalValueAt(k);
        return v != nullptr ? v->getInt() : -999;
    }
    std::u16string globalString(int k) const { return app->getGlobalStringAt(k); }
    // The touch at frame coordinates, down or up, as the next tick sees it.
    void touch(int32_t x, int32_t y, bool down) {
        run->rh2MouseX = x;
        run->rh2MouseY = y;
        app->mouseX = x;
        app->mouseY = y;
        app->bMouseDown = down;
    }
    static bool hidden(const CObject* ho) { return ho != nullptr && ho->ros && (ho->ros->rsFlags & CRSpr::RSFLAG_HIDDEN) != 0; }

    InvTempFolder tmp;
    std::filesystem::path caches, bundle;
    std::vector<uint8_t> bytes;
    ManualRunClock clock{1000};
    std::unique_ptr<CRunApp> app;
    CRun* run = nullptr;

private:
    void start(const InvOptions& o) {
        bundle = tmp.path / "bundle";
        std::filesystem::create_directories(bundle);
        for (const auto& [name, content] : o.bundle) tmp.write("bundle/" + name, content);
        app = appOver(bytes);
        if (o.xdgFolders) {
            for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
                const char* old = std::getenv(name);
                savedEnv.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            }
            setenv("XDG_CACHE_HOME", tmp.file("xdg-cache").c_str(), 1);
            setenv("XDG_DATA_HOME", tmp.file("xdg-data").c_str(), 1);
        } else {
            caches = tmp.path / "caches";
            std::filesystem::create_directories(caches);
            app->folders.documents = tmp.file("docs");
            app->folders.caches = caches.string();
        }
        if (!app->load()) {
            app.reset();
            return;
        }
        if (o.xdgFolders) caches = app->folders.caches;
        app->folders.bundle = {bundle.string()};
        app->startApplication();
        app->run->setClock(&clock);
        if (!app->playApplication(false)) return;
        run = app->run.get();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};

}  // namespace invtest
