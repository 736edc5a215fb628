// Wide text streams of the libraries, in place of the run-time library's wchar_t streams: an
// output stream that appends UTF-16 text, numbers in decimal and doubles in the default
// notation (6 significant digits), and an input stream that reads a decimal integer.
// A stream belongs to one thread.
#pragma once

#include <cstdint>
#include <string>

#include "VrelBase/WString.h"

namespace Vrel {

class WideOutStream {
public:
    WideOutStream& operator<<(const WString& text);
    WideOutStream& operator<<(const WChar* text);
    WideOutStream& operator<<(WChar c);
    WideOutStream& operator<<(std::int64_t value);
    WideOutStream& operator<<(std::uint64_t value);
    WideOutStream& operator<<(std::int32_t value) { return *this << std::int64_t{value}; }
    WideOutStream& operator<<(std::uint32_t value) { return *this << std::uint64_t{value}; }
    WideOutStream& operator<<(double value);

    const WString& str() const { return m_text; }

private:
    WString m_text;
};

class WideInStream {
public:
    explicit WideInStream(WString text) : m_text(std::move(text)) {}

    // Skips white space and reads an optionally signed decimal integer; on failure the value is
    // unchanged and the stream is failed.
    WideInStream& operator>>(std::int32_t& value);
    bool fail() const { return m_failed; }

private:
    WString m_text;
    std::size_t m_position = 0;
    bool m_failed = false;
};

// The double in the default notation of the standard streams (6 significant digits).
std::string FormatDouble(double value);

}  // namespace Vrel
