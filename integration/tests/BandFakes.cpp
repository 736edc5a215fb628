#include "BandFakes.h"

namespace Integration::testing {

void FakeSearchBand::Type(const std::string& typed) {
    for (char c : typed) {
        char key = c;
        if (OnKeyPress) {
            OnKeyPress(key);
        }
        if (key == 0) {
            continue;
        }
        text.insert(static_cast<std::size_t>(caret), 1, key);
        ++caret;
        if (OnTextChanged) {
            OnTextChanged();
        }
    }
}

void FakeSearchBand::Key(std::uint32_t key, std::uint32_t shift, char typed) {
    if (OnKeyDown) {
        OnKeyDown(key, shift);
    }
    if (key != 0 && typed != 0 && OnKeyPress) {
        OnKeyPress(typed);
    }
}

}  // namespace Integration::testing
