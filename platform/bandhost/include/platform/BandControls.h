// Sizes of the band controls' parts: how wide a search box's drop-down list opens and where the
// picture of an empty search box goes.
// Thread-safe: pure functions.
#pragma once

#include <cstdint>

namespace platform::band {

// The width the drop-down list opens with, or 0 to leave it: the widest item + the scroll bar
// + 6 when that is wider than the control, bounded by maxWidth (0: no bound).
std::int32_t DroppedListWidth(std::int32_t widestItem, std::int32_t controlWidth,
                              std::int32_t maxWidth, std::int32_t scrollBarWidth);

// The left edge of the picture in the edit area: centred in the room left of where a scroll
// bar would be (less the edge), at the left edge when it is not narrower than that room.
std::int32_t BackgroundPictureLeft(std::int32_t pictureWidth, std::int32_t areaWidth,
                                   std::int32_t scrollBarWidth, std::int32_t edge);

}  // namespace platform::band
