// The colours of the drawn boxes: the fixed system palette of 25 entries and the two markings of a
// colour word. A word stored in a box (its fill, borders, text and hyperlink colours) marks an RGB
// colour with bit 31 and is otherwise a palette index; a colour exchanged with events marks a
// palette index (in bits 0 to 15) with bit 31 and is otherwise an RGB colour. 0x0000FFFF stored, or
// index 0xFFFF exchanged, is no colour.
#pragma once

#include <cstdint>

namespace jxbox {

constexpr uint32_t COLOR_MARK = 0x80000000u;
constexpr uint32_t NO_COLOR = 0x0000FFFFu;
constexpr int32_t PALETTE_SIZE = 25;

// Palette indices named by the drawing.
enum : uint32_t { SYS_3DFACE = 15, SYS_3DSHADOW = 16, SYS_3DHIGHLIGHT = 20, SYS_3DLIGHT = 22 };

// Which marking a colour word carries.
enum class Marking { stored, event };

// The palette entry 0x00RRGGBB of the index; black for an index past the palette.
uint32_t sysColor(uint32_t index);
// The 0x00RRGGBB colour of a word of either marking: an RGB word gives its bits 0 to 23, a palette
// word its entry (a stored word's index is the whole word, an exchanged one's its bits 0 to 15), so
// that no colour and any index past the palette resolve to black.
uint32_t resolveColor(uint32_t word, Marking marking);
// The stored word of a colour exchanged with events, and back.
uint32_t storedFromEvent(uint32_t value);
uint32_t eventFromStored(uint32_t word);

}  // namespace jxbox
