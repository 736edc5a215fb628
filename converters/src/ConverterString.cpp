#include "ConverterString.h"

#include <utility>

namespace DudovOduvuzaruvNS {

ConverterString::ConverterString(const Vrel::WString& text)
    : ConverterString(text, 0, kNotPlaced, kNotPlaced, 0.0f, 0.0f) {}

ConverterString::ConverterString(Vrel::WString&& text)
    : m_string(std::move(text)),
      m_attributes(0),
      m_x(kNotPlaced),
      m_y(kNotPlaced),
      m_fontSize(0.0f),
      m_length(0.0f),
      m_cleaned(false) {}

ConverterString::ConverterString(const Vrel::WString& text, unsigned attributes, float x, float y,
                                 float fontSize, float length)
    : m_string(text),
      m_attributes(attributes),
      m_x(x),
      m_y(y),
      m_fontSize(fontSize),
      m_length(length),
      m_cleaned(false) {}

void ConverterString::Clear() {
    *this = ConverterString();
}

void ConverterString::Clean() {
    if (m_cleaned) {
        return;
    }
    // A well-formed surrogate pair is one character beyond U+FFFF and stays; a lone surrogate
    // and the other units that XML refuses become blanks.
    const std::size_t size = m_string.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = m_string[i];
        if (unit >= 0x20 && unit < 0xD800) {
            continue;  // most text: no surrogate and nothing to replace
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size && m_string[i + 1] >= 0xDC00 &&
            m_string[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        const bool allowed = unit == 0x09 || unit == 0x0A || unit == 0x0D ||
                             (unit >= 0x20 && unit <= 0xD7FF) || (unit >= 0xE000 && unit <= 0xFFFD);
        if (!allowed) {
            m_string[i] = u' ';
        }
    }
    m_cleaned = true;
}

}  // namespace DudovOduvuzaruvNS
