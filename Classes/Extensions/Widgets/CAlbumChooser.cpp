/*
 * Lists the album's photos and lets the user choose one from a picker laid over a backdrop as
 * large as the view. open() has to run first, as it builds both controls; the picker then reads
 * its rows back from the chooser, which is its source. A picked row, a cancel and a tap on the
 * backdrop all end in answer(), which passes the result on once.
 */
#include "Widgets/CAlbumChooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Album.h"
#include "CRenderer.h"
#include "CRunApp.h"
#include "IRunAppHost.h"
#include "StringUtilities.h"

std::u16string albumFolderName() { return u"Album"; }

std::vector<std::u16string> albumPictures(const CRunApp& app) {
    if (app.folders.documents.empty()) return {};
    std::vector<std::string> paths = platform::albumPhotos(app.folders.documents);
    std::vector<std::u16string> out;
    // Newest first: the album numbers its photos in the order they were saved.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        out.push_back(utf8ToText(std::filesystem::path(*it).filename().string()));
    return out;
}

CAlbumChooser::CAlbumChooser(CRunApp* app, std::vector<std::u16string> names, Answer answer)
    : app_(app), names_(std::move(names)), answer_(std::move(answer)) {}

CAlbumChooser::~CAlbumChooser() = default;

bool CAlbumChooser::open() {
    CControlLayer* layer = app_ != nullptr && app_->host != nullptr ? app_->host->controlLayer() : nullptr;
    if (layer == nullptr) return false;
    double w = 0, h = 0;
    app_->host->viewSize(w, h);
    backdrop_.frame[2] = w;
    backdrop_.frame[3] = h;
    backdropHandle_ = std::make_unique<CControlHandle>(layer, &backdrop_);
    backdropHandle_->add();
    picker_ = std::make_unique<CPickerControl>(this, app_);
    picker_->setMovesPick(false);
    // In a view smaller than the picker the centring offset would be negative; held at 0, it keeps
    // the picker's top left corner in view.
    picker_->frame[0] = std::max(0.0, (w - CPickerControl::NATURAL_WIDTH) / 2);
    picker_->frame[1] = std::max(0.0, (h - CPickerControl::NATURAL_HEIGHT) / 2);
    picker_->takeFocus();
    return picker_->onLayer();
}

std::u16string CAlbumChooser::pickerRowTitle(int32_t row) const {
    return row >= 0 && row < pickerRowCount() ? names_[static_cast<size_t>(row)] : std::u16string();
}

void CAlbumChooser::answer(const std::u16string* name) {
    // The callback leaves the member before it runs, because it may destroy the chooser: nothing
    // of the object is used after the call, and a second pick or cancel finds no callback.
    Answer told = std::move(answer_);
    answer_ = nullptr;
    if (told) told(name);
}

void CAlbumChooser::pickerPicked(int32_t row) {
    if (row < 0 || row >= pickerRowCount()) return;
    // A copy, since names_ goes with the chooser if the callback destroys it while still reading
    // the name.
    const std::u16string name = names_[static_cast<size_t>(row)];
    answer(&name);
}

void CAlbumChooser::pickerCancelled() { answer(nullptr); }

void CAlbumChooser::Backdrop::drawControl(CRenderer& renderer) {
    renderer.renderSolidColor(0x202020, static_cast<int32_t>(frame[0]), static_cast<int32_t>(frame[1]),
                              static_cast<int32_t>(frame[2]), static_cast<int32_t>(frame[3]), 0, 0);
}

void CAlbumChooser::Backdrop::controlTouchEnded(const CTouch&) { owner_->answer(nullptr); }
