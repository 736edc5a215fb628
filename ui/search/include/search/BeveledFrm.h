// The frame drawn with a sunken bevel on which the setup wizard's pages are laid out.
// UI thread only.
#pragma once

#include "platform/Forms.h"

namespace search {

class TBeveledFrm : public platform::forms::TContainer {
public:
    explicit TBeveledFrm(platform::forms::TContainer* parent) : TContainer(parent) {
        SetBevel(true);
    }
};

}  // namespace search
