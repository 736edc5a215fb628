#include "app/options/OptionNumInp.h"

namespace App {

TOptionNumInp::TOptionNumInp(platform::forms::TContainer* parent, std::int32_t min,
                             std::int32_t max)
    : m_parent(parent) {
    SetMax(max);
    SetMin(min);
    platform::forms::PlaceNativeWidget(Edit().NativeWidget(), m_parent, 0, 0, 60, 24);
}

void TOptionNumInp::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width,
                              std::int32_t height) {
    platform::forms::PlaceNativeWidget(Edit().NativeWidget(), m_parent, left, top, width, height);
}

void TOptionNumInp::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Edit().SetEnabled(enabled);
}

void TOptionNumInp::Type(const std::string& text) {
    if (!m_enabled) {
        return;
    }
    SetText(std::string());
    for (const char c : text) {
        Edit().TypeForTesting(static_cast<unsigned char>(c));
    }
    Edit().LeaveForTesting();
}

}  // namespace App
