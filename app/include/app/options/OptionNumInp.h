// The number boxes of the option pages and dialogs (sizes, intervals, hours and minutes): the
// toolkit's whole-number edit, placed in a form's container like the forms' own controls.
// UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"
#include "toolkit/controls/NumInp.h"

namespace App {

class TOptionNumInp : public toolkit::TNumInp {
public:
    TOptionNumInp(platform::forms::TContainer* parent, std::int32_t min, std::int32_t max);
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }
    // Typing the text as the user's hand does over the whole text, then leaving the box (tests).
    void Type(const std::string& text);

private:
    platform::forms::TContainer* m_parent;
    bool m_enabled = true;
};

}  // namespace App
