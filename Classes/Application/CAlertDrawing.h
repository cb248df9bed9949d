// The look of an alert: the game dimmed behind a panel with its title, message, fields and buttons,
// their texts drawn through text surfaces in the system font. It keeps one surface per text and
// lets their textures go through the renderer that drew them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAlertPresenter.h"
#include "CFontInfo.h"

class CRenderer;
class CTextSurface;

class CAlertDrawing {
public:
    CAlertDrawing();
    ~CAlertDrawing();

    // The fields show their editing (`edited`, one per field, null for none): the text with what
    // is being composed, the focused one its selection and caret, slid to keep the caret in view.
    void draw(CRenderer& renderer, const CAlertView& alert, const CAlertPresenter::Layout& layout,
              const std::vector<const TextEditModel*>& edited, int32_t focusedField, int32_t pressedButton,
              int32_t viewWidth, int32_t viewHeight);
    // The height the text takes, word-wrapped to the width, in the title's or the body's font.
    int32_t textHeight(std::u16string_view text, int32_t width, bool title);
    // The alert drawn last is gone: the surfaces kept for it go too.
    void forget();

    static constexpr int32_t TITLE_SIZE = 15, BODY_SIZE = 13;

private:
    // The surface of the element, made or remade for the size.
    CTextSurface* surface(size_t element, int32_t width, int32_t height);
    void text(CRenderer& renderer, size_t element, const CRect& box, std::u16string_view text, int16_t flags,
              int32_t colour, bool title);
    // The width of the text on one line in the body's font.
    int32_t bodyWidth(std::u16string_view text);
    void drawField(CRenderer& renderer, size_t index, const CRect& box, const CTextField& field,
                   const TextEditModel* model, bool focused);

    CFontInfo titleFont, bodyFont;
    std::vector<std::unique_ptr<CTextSurface>> surfaces;
    CRenderer* renderer_ = nullptr;  // the one that drew the surfaces (plain reference)
};
