// The place of one of the group boxes that a result search frame stacks in its left column
// (search box, criteria box, more-results box) and the icon of its header; what paints the
// boxes is the frame's host. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Bitmap.h"

namespace search {

struct TSearchGroupBox {
    TSearchGroupBox(std::string boxName, std::int32_t boxTop, std::int32_t boxHeight, bool boxVisible)
        : name(std::move(boxName)), top(boxTop), height(boxHeight), visible(boxVisible) {}

    std::string name;
    std::int32_t top = 0;
    std::int32_t width = 201;
    std::int32_t height = 0;
    bool visible = true;
    gui::TIcon headerIcon;

    std::int32_t Bottom() const { return top + height; }
};

}  // namespace search
