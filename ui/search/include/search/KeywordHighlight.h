// What a preview that shows pages offers the search frame for its keyword buttons: the frame
// hands it four handlers (the ten highlight colours, the terms, the highlight switch, the
// auto-scroll switch), asks it to apply the highlighting again, and to select the next or
// previous occurrence of one term. UI thread only.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "gui/Colors.h"
#include "search/ResultFrame.h"

namespace search {

class IKeywordHighlight {
public:
    using TColorsHandler = std::function<void(std::array<gui::TColor, 10>& colors)>;
    using TKeywordsHandler = std::function<void(THighlightTerms& terms)>;
    using TSwitchHandler = std::function<bool()>;

    virtual ~IKeywordHighlight() = default;
    virtual void SetHighlightHandlers(TColorsHandler colors, TKeywordsHandler keywords,
                                      TSwitchHandler highlight, TSwitchHandler autoScroll) = 0;
    // Highlights the terms in the page shown now (again).
    virtual void ApplyHighlight() = 0;
    // Selects the next (backward: the previous) occurrence of the term; a phrase is matched
    // as it stands. Browser errors are swallowed.
    virtual void FindKeyword(const std::string& term, bool phrase, bool backward) = 0;
};

}  // namespace search
