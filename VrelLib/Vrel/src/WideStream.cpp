/*
 * Builds wide text by appending to one string and reads 32-bit integers back out of wide text from
 * a moving position. Numbers are first formatted as narrow ASCII and then widened unit by unit,
 * and the output operators return the stream so that calls can be chained.
 */
#include "Vrel/WideStream.h"

#include <cstdio>
#include <limits>

namespace Vrel {

namespace {

// Each char becomes one wide unit without any decoding, so this is right for ASCII only.
WString Widen(const std::string& ascii) {
    return WString(ascii.begin(), ascii.end());
}

}  // namespace

std::string FormatDouble(double value) {
    char buffer[64];
    // %g keeps six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

WideOutStream& WideOutStream::operator<<(const WString& text) {
    m_text += text;
    return *this;
}

WideOutStream& WideOutStream::operator<<(const WChar* text) {
    m_text += text;
    return *this;
}

WideOutStream& WideOutStream::operator<<(WChar c) {
    m_text.push_back(c);
    return *this;
}

WideOutStream& WideOutStream::operator<<(std::int64_t value) {
    m_text += Widen(std::to_string(value));
    return *this;
}

WideOutStream& WideOutStream::operator<<(std::uint64_t value) {
    m_text += Widen(std::to_string(value));
    return *this;
}

WideOutStream& WideOutStream::operator<<(double value) {
    m_text += Widen(FormatDouble(value));
    return *this;
}

WideInStream& WideInStream::operator>>(std::int32_t& value) {
    // Works on a copy of the position, so a failed read leaves both m_position and value as they
    // were.
    std::size_t p = m_position;
    while (p < m_text.size() && (m_text[p] == u' ' || (m_text[p] >= 9 && m_text[p] <= 13))) {
        ++p;
    }
    bool negative = false;
    if (p < m_text.size() && (m_text[p] == u'-' || m_text[p] == u'+')) {
        negative = m_text[p] == u'-';
        ++p;
    }
    std::int64_t result = 0;
    const std::size_t digits = p;
    while (p < m_text.size() && m_text[p] >= u'0' && m_text[p] <= u'9') {
        result = result * 10 + (m_text[p] - u'0');
        // Lets 2147483648 through because "-2147483648" is valid; without a minus sign the later
        // check refuses it. Stopping here also keeps a long run of digits from overflowing the
        // 64-bit sum.
        if (result > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            m_failed = true;
            return *this;
        }
        ++p;
    }
    result = negative ? -result : result;
    // No digits, as in a lone "-", is a failure too.
    if (p == digits || result > std::numeric_limits<std::int32_t>::max()) {
        m_failed = true;
        return *this;
    }
    value = static_cast<std::int32_t>(result);
    m_position = p;
    return *this;
}

}  // namespace Vrel
