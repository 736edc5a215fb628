// The group boxes of a result search frame: the colours one is drawn in, and the place of those
// it stacks in its left column (search box, criteria box, more-results box) with the icon of
// its header. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Colors.h"

namespace search {

// The colours of a group box. A themed box takes the palette's at every paint; a box whose
// brand names its colours is not themed, and each colour the brand names wins over the palette
// (clNone: the palette's).
struct TGroupBoxColors {
    bool useTheming = true;
    gui::TColor headerColor1 = gui::clNone;
    gui::TColor headerColor2 = gui::clNone;
    bool useFrameColor = false;
    gui::TColor frameColor = gui::clNone;
};

// What a box is drawn in now: the header gradient from the first colour to the second, the frame.
struct TBoxPaintColors {
    gui::TColor header1;
    gui::TColor header2;
    gui::TColor frame;
};
// The palette's part: the header from 40 % of the active-caption gradient colour over the window
// colour to that gradient colour, the frame in it.
TBoxPaintColors ResolveGroupBoxColors(const TGroupBoxColors& colors);

struct TSearchGroupBox {
    TSearchGroupBox(std::string boxName, std::int32_t boxTop, std::int32_t boxHeight,
                    bool boxVisible)
        : name(std::move(boxName)), top(boxTop), height(boxHeight), visible(boxVisible) {}

    std::string name;
    std::int32_t top = 0;
    std::int32_t width = 201;
    std::int32_t height = 0;
    bool visible = true;
    gui::TIcon headerIcon;
    TGroupBoxColors colors;

    std::int32_t Bottom() const { return top + height; }
};

}  // namespace search
