// A run of text handed by a converter to the output devices: UTF-16 text, attribute bits and,
// for formats that place text on a page, a position, font size and width. A value type.
#pragma once

#include <cstdint>

#include "VrelBase/WString.h"

namespace DudovOduvuzaruvNS {

class ConverterString {
public:
    // Attribute bits.
    static constexpr unsigned kBold = 0x01;
    static constexpr unsigned kItalic = 0x02;
    static constexpr unsigned kUnderline = 0x04;
    static constexpr unsigned kBig = 0x08;
    static constexpr unsigned kHeaderFooter = 0x10;
    static constexpr unsigned kNote = 0x20;
    static constexpr unsigned kYFromTop = 0x40;
    static constexpr unsigned kHidden = 0x100;
    // X and Y of a run that has no position: 2 to the power 32.
    static constexpr float kNotPlaced = 4294967296.0f;

    ConverterString() : ConverterString(Vrel::WString()) {}
    explicit ConverterString(const Vrel::WString& text);
    explicit ConverterString(Vrel::WString&& text);
    ConverterString(const Vrel::WString& text, unsigned attributes, float x, float y,
                    float fontSize, float length);

    void Clear();

    // The mutable form marks the run as not cleaned, since the caller may change the text.
    Vrel::WString& String() {
        m_cleaned = false;
        return m_string;
    }
    const Vrel::WString& String() const { return m_string; }
    unsigned& StringAttributes() { return m_attributes; }
    unsigned StringAttributes() const { return m_attributes; }
    float X() const { return m_x; }
    void X(float value) { m_x = value; }
    float Y() const { return m_y; }
    void Y(float value) { m_y = value; }
    float FontSize() const { return m_fontSize; }
    void FontSize(float value) { m_fontSize = value; }
    float Length() const { return m_length; }
    void Length(float value) { m_length = value; }

    bool IsBigger() const { return m_fontSize >= 13.0f || (m_attributes & kBig) != 0; }
    // Replaces every code unit that XML cannot carry (controls other than TAB, LF and CR,
    // surrogates, U+FFFE and U+FFFF) by a space, once until the text is handed out again.
    void Clean();

private:
    Vrel::WString m_string;
    unsigned m_attributes;
    float m_x;
    float m_y;
    float m_fontSize;
    float m_length;
    bool m_cleaned;
};

}  // namespace DudovOduvuzaruvNS
