// What a preview with next and previous buttons offers the search frame: the frame hands it
// the two handlers that step the selection to the neighbouring result of a class (no class: any
// result), and the preview calls them from its buttons. UI thread only.
#pragma once

#include <functional>

#include "vcl/Object.h"

namespace search {

class TPreviewFrm;

class IPreviewNavigation {
public:
    // (the preview, the class of the results to step through; null for any).
    using THandler = std::function<void(TPreviewFrm& sender, vcl::TClass itemClass)>;

    virtual ~IPreviewNavigation() = default;
    virtual const THandler& GetNextHandler() const = 0;
    virtual const THandler& GetPreviousHandler() const = 0;
    virtual void SetNextHandler(THandler handler) = 0;
    virtual void SetPreviousHandler(THandler handler) = 0;
};

}  // namespace search
