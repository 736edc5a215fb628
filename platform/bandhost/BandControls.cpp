#include "platform/BandControls.h"

namespace platform::band {

std::int32_t DroppedListWidth(std::int32_t widestItem, std::int32_t controlWidth,
                              std::int32_t maxWidth, std::int32_t scrollBarWidth) {
    std::int32_t width = widestItem + scrollBarWidth + 6;
    if (width <= controlWidth) {
        return 0;
    }
    if (maxWidth != 0 && maxWidth < width) {
        width = maxWidth;
    }
    return width;
}

std::int32_t BackgroundPictureLeft(std::int32_t pictureWidth, std::int32_t areaWidth,
                                   std::int32_t scrollBarWidth, std::int32_t edge) {
    const std::int32_t room = areaWidth - scrollBarWidth;
    if (pictureWidth < room) {
        return (room - pictureWidth) / 2 - edge;
    }
    return 0;
}

}  // namespace platform::band
