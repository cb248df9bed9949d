// The player's dump of the game's state (gvdrun --dump): the application, the running frame and
// its objects as JSON. The extension objects add the fields of their kinds through a DumpSink.
#pragma once

#include <cstdint>
#include <deque>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "CCounter.h"
#include "CExtension.h"
#include "CGRB.h"
#include "CLayer.h"
#include "CJoystick.h"
#include "CJoystickAcc.h"
#include "CObjInfo.h"
#include "CObject.h"
#include "CPlayerValueObject.h"
#include "CRCom.h"
#include "CRSpr.h"
#include "CRun.h"
#include "CRunApp.h"
#include "CRunExtension.h"
#include "CRunFrame.h"
#include "CRunView.h"
#include "CSound.h"
#include "CSoundPlayer.h"
#include "CSprite.h"
#include "CText.h"
#include "DumpSink.h"
#include "RuntimeIPhoneAppDelegate.h"
#include "StringUtilities.h"

namespace playerdump {

// A DumpSink writing into a JSON object. A name the object already holds keeps its value: a kind's
// fields do not replace those every object has.
class JsonDumpSink : public DumpSink {
public:
    explicit JsonDumpSink(nlohmann::json& object) : open_{&object} {}
    void integer(std::string_view name, int64_t value) override { put(name, value); }
    void real(std::string_view name, double value) override { put(name, value); }
    void boolean(std::string_view name, bool value) override { put(name, value); }
    void text(std::string_view name, std::u16string_view value) override { put(name, textToUtf8(value)); }
    void openObject(std::string_view name) override { open(name, nlohmann::json::object()); }
    void openList(std::string_view name) override { open(name, nlohmann::json::array()); }
    void close() override {
        if (open_.size() > 1) open_.pop_back();
    }

private:
    // Where the next value goes: the end of the open list, or the name in the open object; null
    // when the open object already has the name.
    nlohmann::json* slot(std::string_view name) {
        nlohmann::json& target = *open_.back();
        if (target.is_array()) return &target.emplace_back();
        std::string key(name);
        if (target.contains(key)) return nullptr;
        return &target[key];
    }
    void put(std::string_view name, nlohmann::json value) {
        if (nlohmann::json* s = slot(name)) *s = std::move(value);
    }
    void open(std::string_view name, nlohmann::json empty) {
        nlohmann::json* s = slot(name);
        // A nested part under a name already taken is written nowhere: it goes to a detached value.
        if (s == nullptr) s = &detached_.emplace_back();
        *s = std::move(empty);
        open_.push_back(s);
    }
    std::vector<nlohmann::json*> open_;
    std::deque<nlohmann::json> detached_;  // keeps its values in place as it grows
};

inline std::string colour(int32_t bgr) {
    uint32_t c = static_cast<uint32_t>(bgr);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

inline nlohmann::json numberOf(CValue* v) {
    if (v == nullptr) return 0;
    if (v->getType() == CValue::TYPE_DOUBLE) return v->getDouble();
    return v->getInt();
}

// The animation played, its frame and the direction, for an object with an animation part.
inline void dumpAnimation(const CObject* o, nlohmann::json& object) {
    if (!o->roa || !o->roc) return;
    object["animation"] = o->roa->raAnimOn;
    object["animationFrame"] = o->roa->raAnimFrame;
    object["direction"] = o->roc->rcDir;
}

// The speed and the movement kind, for an object with a movement part.
inline void dumpMovement(const CObject* o, nlohmann::json& object) {
    if (!o->rom || !o->roc) return;
    object["speed"] = o->roc->rcSpeed;
    object["movement"] = o->roc->rcMovementType;
}

// What text, counter, score and lives objects show: "text" for a text, "value" for the others.
inline void addShownContent(nlohmann::json& entry, CObject* o) {
    if (auto* text = dynamic_cast<CText*>(o)) entry["text"] = textToUtf8(text->shownText());
    if (auto* counter = dynamic_cast<CCounter*>(o)) entry["value"] = numberOf(counter->rsValue.get());
    if (auto* player = dynamic_cast<CPlayerValueObject*>(o)) entry["value"] = numberOf(player->rsValue.get());
}

// Every live object of the frame in table order.
inline nlohmann::json dumpObjects(CRun* run) {
    nlohmann::json objects = nlohmann::json::array();
    if (run == nullptr) return objects;
    for (CObject* o : run->rhObjectList) {
        if (o == nullptr) continue;
        nlohmann::json values = nlohmann::json::array();
        nlohmann::json strings = nlohmann::json::array();
        if (o->rov) {
            for (auto& v : o->rov->rvValues) values.push_back(numberOf(v.get()));
            for (auto& t : o->rov->rvStrings) strings.push_back(t ? textToUtf8(*t) : std::string());
        }
        std::string name;
        if (o->hoOiList != nullptr && o->hoOiList->oilName) name = textToUtf8(*o->hoOiList->oilName);
        nlohmann::json entry = {{"type", o->hoType},
                                {"name", name},
                                {"number", o->hoNumber},
                                {"x", int32_t{o->hoX}},
                                {"y", int32_t{o->hoY}},
                                {"values", values},
                                {"strings", strings}};
        addShownContent(entry, o);
        // Objects with a sprite part are drawn in a layer (from 0) at a place in its order, as the
        // sprite list holds it now (a reorder of the sprites is seen at once).
        if (o->ros) {
            entry["layer"] = o->hoLayer;
            CSprite* sprite = o->roc ? o->roc->rcSprite : nullptr;
            entry["order"] = sprite != nullptr ? sprite->sprZOrder : o->ros->rsZOrder;
        }
        if (auto* grb = dynamic_cast<CGRB*>(o)) {
            // The application it runs: its frame index and state, or null once there is none.
            CRunApp* child = grb->subApp.get();
            entry["child"] = child != nullptr ? nlohmann::json{{"frame", child->currentFrame}, {"state", child->appRunningState}}
                                              : nlohmann::json(nullptr);
        }
        dumpAnimation(o, entry);
        dumpMovement(o, entry);
        if (auto* host = dynamic_cast<CExtension*>(o); host != nullptr && o->hoType >= 32) {
            // Its extension's name, and the fields of its kind.
            entry["extension"] = textToUtf8(host->extensionName());
            if (host->ext) {
                JsonDumpSink sink(entry);
                host->ext->dumpFields(sink);
            }
        }
        objects.push_back(entry);
    }
    return objects;
}

// The handle of the sound on each of the sample player's channels, -1 where a channel is free.
inline nlohmann::json dumpChannels(CRunApp* app) {
    nlohmann::json channels = nlohmann::json::array();
    CSoundPlayer* player = app != nullptr ? app->soundPlayer.get() : nullptr;
    for (int c = 0; c < CSoundPlayer::NCHANNELS; c++) {
        CSound* sound = player != nullptr ? player->channels[c] : nullptr;
        channels.push_back(sound != nullptr ? sound->handle : -1);
    }
    return channels;
}

// The root application's joysticks, where the running frame has them: the on-screen joystick's
// elements ("stick", "fire1", "fire2", each a centre [x, y]) and its input bits; the accelerometer
// joystick's bits and the filtered reading.
inline void dumpJoysticks(CRunApp& app, nlohmann::json& j) {
    if (CJoystick* joy = app.touchJoystick.get()) {
        nlohmann::json o = {{"flags", joy->flags}, {"bits", joy->getJoystick()}};
        const char* names[] = {"stick", "fire1", "fire2"};
        for (int e = 0; e < 3; e++)
            if ((joy->flags & (1 << e)) != 0) o[names[e]] = {joy->imagesX[e], joy->imagesY[e]};
        j["joystick"] = o;
    }
    if (CJoystickAcc* acc = app.joystickAcc.get())
        j["accelerometer"] = {{"bits", acc->getJoystick()},
                              {"filtered", {app.filteredAccX, app.filteredAccY, app.filteredAccZ}}};
}

// The alert over the game, when one is up: its title, message and buttons.
inline void dumpAlert(const RuntimeIPhoneAppDelegate& delegate, nlohmann::json& j) {
    CRunView* view = delegate.runView();
    CAlertView* alert = view != nullptr && view->alerts ? view->alerts->current() : nullptr;
    if (alert == nullptr) return;
    nlohmann::json buttons = nlohmann::json::array();
    for (const std::u16string& b : alert->buttons) buttons.push_back(textToUtf8(b));
    j["alert"] = {{"title", textToUtf8(alert->title)}, {"message", textToUtf8(alert->message)}, {"buttons", buttons}};
}

// The four players' scores, lives and names, as the application keeps them across frames.
inline nlohmann::json dumpPlayers(CRunApp& app) {
    nlohmann::json scores = nlohmann::json::array(), lives = nlohmann::json::array(), names = nlohmann::json::array();
    const int32_t* s = app.getScores();
    const int32_t* l = app.getLives();
    for (size_t p = 0; p < app.playerNames.size(); p++) {
        scores.push_back(s[p]);
        lives.push_back(l[p]);
        names.push_back(textToUtf8(app.playerNames[p]));
    }
    return {{"scores", scores}, {"lives", lives}, {"names", names}};
}

inline nlohmann::json dumpState(const RuntimeIPhoneAppDelegate& delegate, long long ticks) {
    nlohmann::json j;
    j["ticks"] = ticks;
    CRunApp* app = delegate.runApp.get();
    j["state"] = app != nullptr ? app->appRunningState : CRunApp::SL_QUIT;
    nlohmann::json a = nlohmann::json::object();
    nlohmann::json globals = {{"values", nlohmann::json::array()}, {"strings", nlohmann::json::array()}};
    j["frame"] = nullptr;
    if (app != nullptr) {
        a["name"] = textToUtf8(app->appName);
        a["frameCount"] = app->gaNbFrames;
        a["frameRate"] = app->gaFrameRate;
        a["window"] = {{"width", app->gaCxWin}, {"height", app->gaCyWin}};
        if (CRunFrame* f = app->frame.get()) {
            j["frame"] = {{"index", app->currentFrame},
                          {"name", textToUtf8(f->frameName)},
                          {"width", f->leWidth},
                          {"height", f->leHeight},
                          {"background", colour(f->leBackground)}};
            // The layers, back to front: name, position (as a layer action sets it, with the
            // change asked for this tick) and whether shown.
            nlohmann::json layers = nlohmann::json::array();
            for (const auto& l : f->layers) {
                if (!l) continue;
                layers.push_back({{"name", textToUtf8(l->pName)},
                                  {"x", -(static_cast<int64_t>(l->x) + l->dx)},
                                  {"y", -(static_cast<int64_t>(l->y) + l->dy)},
                                  {"visible", (l->dwOptions & 0x10) != 0}});
            }
            j["frame"]["layers"] = layers;
            if (CRun* run = app->run.get(); run != nullptr && run->running) {
                j["frame"]["loops"] = run->rhLoopCount;
                j["frame"]["timer"] = run->rhTimer;
            }
        }
        if (app->gValues) {
            for (CValue* v : *app->gValues) {
                if (v == nullptr) continue;
                if (v->getType() == CValue::TYPE_DOUBLE)
                    globals["values"].push_back(v->getDouble());
                else
                    globals["values"].push_back(v->getInt());
            }
        }
        if (app->gStrings)
            for (std::u16string* s : *app->gStrings) globals["strings"].push_back(s != nullptr ? textToUtf8(*s) : "");
    }
    j["application"] = a;
    j["globals"] = globals;
    if (app != nullptr) j["players"] = dumpPlayers(*app);
    if (app != nullptr) dumpJoysticks(*app, j);
    dumpAlert(delegate, j);
    j["objects"] = dumpObjects(app != nullptr ? app->run.get() : nullptr);
    j["channels"] = dumpChannels(app);
    return j;
}

}  // namespace playerdump
