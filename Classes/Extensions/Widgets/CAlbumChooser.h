// The album chooser of the picture object: over the whole window, the album's pictures listed newest
// first in a picker at the middle. A tap on a row or Enter picks that picture; Escape or a tap
// outside the picker cancels. It answers once, and a chooser destroyed before it answers answers
// nothing. The game runs on while it is open.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CControlLayer.h"
#include "Widgets/CPickerControl.h"

class CRunApp;

// The album: the pictures the screen captures keep in Documents/Album.
std::u16string albumFolderName();
// The file names of the album's photos (platform::albumPhotos), newest (highest number) first.
std::vector<std::u16string> albumPictures(const CRunApp& app);

class CAlbumChooser : public IPickerSource {
public:
    // Told the picked file name, or null when cancelled.
    using Answer = std::function<void(const std::u16string* fileName)>;

    CAlbumChooser(CRunApp* app, std::vector<std::u16string> names, Answer answer);
    ~CAlbumChooser() override;
    CAlbumChooser(const CAlbumChooser&) = delete;
    CAlbumChooser& operator=(const CAlbumChooser&) = delete;

    // Lays the chooser over the window and gives its picker the focus; false when the application
    // has no view to show it on.
    bool open();
    CPickerControl* pickerControl() const { return picker_.get(); }

    int32_t pickerRowCount() const override { return static_cast<int32_t>(names_.size()); }
    std::u16string pickerRowTitle(int32_t row) const override;
    void pickerPicked(int32_t row) override;
    void pickerCancelled() override;

private:
    // The window behind the picker: a tap on it cancels.
    class Backdrop : public CControlView {
    public:
        explicit Backdrop(CAlbumChooser* owner) : owner_(owner) {}
        bool controlShown() const override { return true; }
        void drawControl(CRenderer& renderer) override;
        void controlTouchEnded(const CTouch& touch) override;

    private:
        CAlbumChooser* owner_;
    };
    // Tells the answer once; the chooser may be destroyed by it.
    void answer(const std::u16string* name);

    CRunApp* app_;
    std::vector<std::u16string> names_;
    Answer answer_;
    Backdrop backdrop_{this};
    std::unique_ptr<CControlHandle> backdropHandle_;
    std::unique_ptr<CPickerControl> picker_;
};
