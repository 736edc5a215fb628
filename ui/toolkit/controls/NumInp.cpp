#include "controls/NumInp.h"

#include <climits>

namespace toolkit {

TCustomNumInp::TCustomNumInp() {
    edit_.SetMaxLength(3);
    edit_.onKeyPress = [this](char32_t& key) { KeyPress(key); };
    edit_.onChange = [this] { Change(); };
    edit_.onExit = [this] { DoExit(); };
}

std::int32_t TCustomNumInp::Clamp(std::int64_t value) const {
    if (value < min_) {
        return min_;
    }
    if (value > max_) {
        return max_;
    }
    return static_cast<std::int32_t>(value);
}

void TCustomNumInp::SetValue(std::int32_t value) {
    value_ = Clamp(value);
    lastSet_ = value_;
    edit_.SetText(std::to_string(value_));
}

void TCustomNumInp::SetMin(std::int32_t value) {
    if (value == min_) {
        return;
    }
    min_ = value;
    if (!reading && value_ < min_) {
        SetValue(min_);
    }
}

void TCustomNumInp::SetMax(std::int32_t value) {
    if (value == max_) {
        return;
    }
    max_ = value;
    // The value first: the desktop's edit box cuts a text longer than its new length.
    if (!reading && value_ > max_) {
        SetValue(max_);
    }
    edit_.SetMaxLength(static_cast<std::int32_t>(std::to_string(max_).size()));
}

std::int64_t TCustomNumInp::ParseWholeNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    if (i >= text.size()) {
        return -1;
    }
    std::int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        number = number * 10 + (text[i] - '0');
        if (number > INT32_MAX) {
            return -1;
        }
    }
    return number;
}

void TCustomNumInp::KeyPress(char32_t& key) {
    switch (key) {
        case 8:   // Backspace
        case 13:  // Enter
        case 3:   // Ctrl+C
        case 22:  // Ctrl+V
        case 24:  // Ctrl+X
        case 26:  // Ctrl+Z
            return;
        case 27:  // Escape: undo the last edit and select the whole text
            edit_.Undo();
            edit_.SelectAll();
            return;
        default:
            if (key >= U'0' && key <= U'9') {
                return;
            }
            platform::Beep();
            key = 0;
    }
}

void TCustomNumInp::Change() {
    const std::string text = edit_.Text();
    if (text.empty()) {
        value_ = lastSet_;
    } else {
        const std::int64_t number = ParseWholeNumber(text);
        if (number < 0) {
            // Another change follows, with a valid text.
            edit_.SetText(std::to_string(value_));
        } else {
            value_ = Clamp(number);
        }
    }
    if (onChange) {
        onChange(*this);
    }
}

void TCustomNumInp::DoExit() {
    const std::int64_t number = ParseWholeNumber(edit_.Text());
    if (number >= 0) {
        value_ = Clamp(number);
    }
    edit_.SetText(std::to_string(value_));
}

}  // namespace toolkit
