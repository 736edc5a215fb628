// What the tests of the toolbar strips read back: the captions of a strip's buttons from left to
// right, "|" for a separator.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "search/ToolbarFrame.h"

namespace search::testing {

inline std::vector<std::string> CaptionsLeftToRight(const TToolbarFrm& strip) {
    std::vector<const TToolbarActionButton*> buttons;
    for (std::int32_t i = 0; i < strip.ButtonCount(); ++i) {
        buttons.push_back(strip.GetButton(i));
    }
    std::sort(buttons.begin(), buttons.end(),
              [](auto* a, auto* b) { return a->BoundsRect().left < b->BoundsRect().left; });
    std::vector<std::string> captions;
    for (const auto* button : buttons) {
        captions.push_back(button->Kind() == TToolbarButtonKind::tbkSeparator ? "|"
                                                                              : button->Caption());
    }
    return captions;
}

}  // namespace search::testing
