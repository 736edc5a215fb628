// Character-level text transformations: the escaping engine TEscapeString with its HTML, file
// name, URL and UTF-8 <-> UTF-16 escapers, and the folding table that normalises wide text.
// An escaper instance belongs to one thread; the folding table is built once under a lock and
// read without locking afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Object.h"

namespace Zem {

// The bytes of UTF-16 units, low byte first: what the escapers of wide text run over.
inline std::string WideToUnitBytes(const std::u16string& w) {
    std::string bytes;
    bytes.reserve(w.size() * 2);
    for (char16_t unit : w) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

class TEscapeString : public vcl::TObject {
public:
    TEscapeString() = default;

    // The size of one source unit in bytes (the scratch buffer's first size).
    virtual std::int32_t GetUnitSize() const { return 1; }
    // The expected ratio of output to input length.
    virtual double GetGrowthFactor() const { return 1.2; }
    // Translates the unit at src (remaining bytes left). On entry consumed = 1, outLen = 1 and
    // out = null: the byte is kept. A subclass sets the bytes used, the bytes to emit and the
    // bytes themselves (normally GetBuffer's scratch).
    virtual void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                            std::int32_t& outLen, const std::uint8_t*& out) = 0;

    std::string Escape(const std::string& s);
    // Called at the start of every run over a buffer: escapers that remember positions of the
    // previous run forget them here.
    virtual void BeginRun() {}
    // Runs the escape over a byte buffer into the output buffer.
    void ProcessBuffer(const void* buffer, std::int32_t length);
    std::string GetResult() const;
    // The output bytes in place (valid until the next run): GetResult without its copy.
    const std::string& Output() const { return m_output; }
    // The output as UTF-16 units (two bytes each, low byte first).
    std::u16string GetWideResult() const;
    // The scratch buffer, at least size bytes (grown in steps of 64; contents not kept).
    std::uint8_t* GetBuffer(std::int32_t size);

    // Creates an escaper of class T, escapes s and frees it.
    template <typename T>
    static std::string Convert(const std::string& s) {
        T escaper;
        return escaper.Escape(s);
    }

private:
    std::vector<std::uint8_t> m_scratch;
    std::string m_output;
};

// HTML: & < > " as entities, bytes of 160 and more as "&#%d;".
class TEscapeStringAnsiToIso : public TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

// File names: controls and " * / : < > ? \ | become one blank.
class TEscapeStringFolderAndFileName : public TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

// URLs: every byte outside the safe set becomes "%" and two lower-case hexadecimal digits.
class TEscapeStringURL : public TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

// UTF-8 to UTF-16 (low byte first): characters beyond the Basic Multilingual Plane become
// surrogate pairs; a malformed or truncated sequence gives U+FFFD.
class TEscapeStringUTF8toUnicode : public TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;

    template <typename T = TEscapeStringUTF8toUnicode>
    static std::u16string ConvertToWide(const std::string& s) {
        T escaper;
        escaper.ProcessBuffer(s.data(), static_cast<std::int32_t>(s.size()));
        return escaper.GetWideResult();
    }
};

// UTF-16 (two source bytes, low byte first) to UTF-8: a surrogate pair becomes one 4-byte
// sequence, a lone surrogate U+FFFD. An odd final byte raises EConvertError
// "Malformed UCS-2 data detected".
class TEscapeStringUnicodeToUTF8 : public TEscapeString {
public:
    std::int32_t GetUnitSize() const override { return 2; }
    double GetGrowthFactor() const override { return 1.5; }
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;

    template <typename T = TEscapeStringUnicodeToUTF8>
    static std::string ConvertFromWide(const std::u16string& w) {
        T escaper;
        return escaper.Escape(WideToUnitBytes(w));
    }
};

std::string WideToUtf8(const std::u16string& w);
std::u16string Utf8ToWide(const std::string& s);

// Replaces every unit of w by its folding-table entry: lower case, Latin-1 accents dropped,
// typographic punctuation to ASCII.
void FoldWideString(std::u16string& w);
// The entry of one unit (the table is built on first use).
char16_t FoldWideChar(char16_t c);

}  // namespace Zem
