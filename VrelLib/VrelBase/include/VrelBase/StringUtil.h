// Text helpers for narrow and wide strings: growable text buffers, the case rules (ASCII for
// narrow text; Basic Latin, Latin-1, Latin Extended-A and full-width Latin for wide text), white
// space, the beautifier and the digit reader. No state; safe from any thread.
#pragma once

#include <string>

#include "VrelBase/WString.h"

namespace Vrel {

// A growable narrow text buffer: a string that starts with room for `capacity` characters.
class AllocString : public std::string {
public:
    explicit AllocString(unsigned capacity = 0) { reserve(capacity == 0 ? 128 : capacity); }
    AllocString& operator+=(const char* text) {
        append(text);
        return *this;
    }
    AllocString& operator+=(char c) {
        push_back(c);
        return *this;
    }
};

class AllocWString : public WString {
public:
    explicit AllocWString(unsigned capacity = 0) { reserve(capacity == 0 ? 128 : capacity); }
    AllocWString& operator+=(const WChar* text) {
        append(text);
        return *this;
    }
    AllocWString& operator+=(WChar c) {
        push_back(c);
        return *this;
    }
};

bool IsLower(char c);
bool IsLower(WChar c);
bool IsLower(const std::string& text);
bool IsLower(const WString& text);
bool IsUpper(char c);
bool IsUpper(WChar c);
bool IsUpper(const std::string& text);
bool IsUpper(const WString& text);

char ToLower(char c);
WChar ToLower(WChar c);
std::string ToLower(const std::string& text);
std::string ToLower(const char* text);
WString ToLower(const WString& text);
WString ToLower(const WChar* text);
// Makes out as long as in and writes every converted character into it.
void ToLower(const WString& in, WString& out);

char ToUpper(char c);
WChar ToUpper(WChar c);
std::string ToUpper(const std::string& text);
std::string ToUpper(const char* text);
WString ToUpper(const WString& text);
WString ToUpper(const WChar* text);

void ToLowerInPlace(char* text);
void ToLowerInPlace(WChar* text);
void ToLowerInPlace(std::string& text);
void ToLowerInPlace(WString& text);
void ToUpperInPlace(char* text);
void ToUpperInPlace(WChar* text);
void ToUpperInPlace(std::string& text);
void ToUpperInPlace(WString& text);

// The white space of the run-time library's classification: tab, line feed, vertical tab, form
// feed, carriage return and space, and for wide text the other Unicode spaces.
bool IsBlank(WChar c);

void StripLeadingBlanks(std::string& text);
void StripLeadingBlanks(WString& text);
void StripTrailingBlanks(std::string& text);
void StripTrailingBlanks(WString& text);
void StripBlanks(std::string& text);
void StripBlanks(WString& text);

// Appends `in` to `out` with control characters turned into spaces and runs of spaces shrunk
// to one; `trim` removes one space at each end of `out`; `newlines` turns line breaks into
// spaces too.
void BeautifyString(const std::string& in, std::string& out, bool trim, bool newlines);
void BeautifyString(const WString& in, WString& out, bool trim, bool newlines);

// Reads the digits of `base` (up to 16) from the last character back; a minus sign anywhere
// makes the result negative; every other character takes a place. Wraps at 32 bits.
int StringToInt(const char* text, unsigned length, unsigned base);
int StringToInt(const WChar* text, unsigned length, unsigned base);

// Widens narrow text byte for byte (each byte the code point of its value), at most
// `maxLength` characters.
WString WidenBytes(const std::string& text, std::size_t maxLength = std::string::npos);
WString WidenBytes(const char* text, std::size_t maxLength = std::string::npos);

}  // namespace Vrel
