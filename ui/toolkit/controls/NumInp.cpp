#include "toolkit/controls/NumInp.h"

#include <climits>

namespace toolkit {

TCustomNumInp::TCustomNumInp() {
    m_edit.SetMaxLength(3);
    m_edit.onKeyPress = [this](char32_t& key) { KeyPress(key); };
    m_edit.onChange = [this] { Change(); };
    m_edit.onExit = [this] { DoExit(); };
}

std::int32_t TCustomNumInp::Clamp(std::int64_t value) const {
    if (value < m_min) {
        return m_min;
    }
    if (value > m_max) {
        return m_max;
    }
    return static_cast<std::int32_t>(value);
}

void TCustomNumInp::SetValue(std::int32_t value) {
    m_value = Clamp(value);
    m_lastSet = m_value;
    m_edit.SetText(std::to_string(m_value));
}

void TCustomNumInp::SetMin(std::int32_t value) {
    if (value == m_min) {
        return;
    }
    m_min = value;
    if (!reading && m_value < m_min) {
        SetValue(m_min);
    }
}

void TCustomNumInp::SetMax(std::int32_t value) {
    if (value == m_max) {
        return;
    }
    m_max = value;
    // The value first: the desktop's edit box cuts a text longer than its new length.
    if (!reading && m_value > m_max) {
        SetValue(m_max);
    }
    m_edit.SetMaxLength(static_cast<std::int32_t>(std::to_string(m_max).size()));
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
            m_edit.Undo();
            m_edit.SelectAll();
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
    const std::string text = m_edit.Text();
    if (text.empty()) {
        m_value = m_lastSet;
    } else {
        const std::int64_t number = ParseWholeNumber(text);
        if (number < 0) {
            // Another change follows, with a valid text.
            m_edit.SetText(std::to_string(m_value));
        } else {
            m_value = Clamp(number);
        }
    }
    if (onChange) {
        onChange(*this);
    }
}

void TCustomNumInp::DoExit() {
    const std::int64_t number = ParseWholeNumber(m_edit.Text());
    if (number >= 0) {
        m_value = Clamp(number);
    }
    m_edit.SetText(std::to_string(m_value));
}

}  // namespace toolkit
