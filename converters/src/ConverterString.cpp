#include "ConverterString.h"

namespace DudovOduvuzaruvNS {

ConverterString::ConverterString(const Vrel::WString& text)
    : ConverterString(text, 0, kNotPlaced, kNotPlaced, 0.0f, 0.0f) {}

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
    for (char16_t& unit : m_string) {
        const bool allowed = unit == 0x09 || unit == 0x0A || unit == 0x0D ||
                             (unit >= 0x20 && unit <= 0xD7FF) || (unit >= 0xE000 && unit <= 0xFFFD);
        if (!allowed) {
            unit = u' ';
        }
    }
    m_cleaned = true;
}

}  // namespace DudovOduvuzaruvNS
