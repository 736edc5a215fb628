// Free functions on 8-bit strings: prefix and suffix tests, searches from the end,
// replacements, command-line tokens, delimited fields, a non-allocating field splitter,
// hexadecimal parsing and text to Boolean. Positions count from 1, as in the callers' texts.
// Thread-safe: pure functions; the Boolean strings are filled once, under a lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Strings.h"

namespace Zem {

// Without leading and trailing characters of code 32 or less.
std::string Trim(const std::string& s);
// The platform's text to floating point, the same under every locale: false when the text
// (blanks around it allowed) is no number.
bool TextToFloat(const std::string& text, double& value);

bool StartsWith(const std::string& s, const std::string& prefix, bool ignoreCase);
bool EndsWith(const std::string& s, const std::string& suffix, bool ignoreCase);
// Occurrences of c up to the first zero byte.
std::int32_t CountChar(const std::string& s, char c);
// The first occurrence of sub in the zero-terminated s; null when absent or sub is empty.
const char* FindSubString(const char* s, const char* sub);
std::int32_t PosFrom(const std::string& sub, const std::string& s, std::int32_t from);
std::int32_t LastPos(const std::string& sub, const std::string& s, bool caseSensitive);
std::int32_t LastPosStr(const std::string& sub, const std::string& s);
std::int32_t LastPosEnd(const std::string& sub, const std::string& s);
std::string ReplaceAllIgnoreCase(const std::string& s, const std::string& pattern,
                                 const std::string& replacement);
// One pass replacing several patterns at once; when two complete on the same character the
// first in the array wins.
std::string ReplaceStrings(const std::string& s, const std::vector<std::string>& patterns,
                           const std::vector<std::string>& replacements);
std::string EscapeAmpersands(const std::string& s);
std::string GetValueFromIndex(const vcl::TStrings& lines, std::int32_t index);
// Field number index (from 1) of s split at delimiter (found ignoring case).
std::string GetDelimitedField(std::int32_t index, const std::string& s,
                              const std::string& delimiter);
std::int32_t CommandLineParamCount(const std::string& s);
// Token number index (from 0), its quotes removed; empty beyond the last.
std::string CommandLineParamStr(const std::string& s, std::int32_t index);
// Every token in order, quotes removed, read in one pass over the text.
std::vector<std::string> CommandLineParams(const std::string& s);
void SplitCommandLine(const std::string& s, std::string& program, std::string& params);

// A field splitter over a zero-terminated text.
struct TSplitter {
    const char* text;
    char separator;
    std::int32_t position;  // -1 before the start
};
void SplitterInit(TSplitter& splitter, const char* text, char separator);
// The next field as a pointer into the text and a length (null and 0 for an empty field or
// past the end); true while the field ended at a separator.
bool SplitterNext(TSplitter& splitter, const char*& start, std::int32_t& length);
std::string SplitterNextString(TSplitter& splitter);
bool SplitterSkip(TSplitter& splitter, std::int32_t count);
// Field number index (from 1) of s split at sep.
std::string GetSplitField(const std::string& s, std::int32_t index, char sep);

// From the last digit to the first; a "-" only at the start; no overflow check.
bool TryHexToInt(const std::string& s, std::int32_t& value);
bool TryStrToBoolean(const std::string& s, bool& value);
// EConvertError when the text is no Boolean.
bool StrToBoolean(const std::string& s);
bool StrToBooleanDef(const std::string& s, bool def);
std::string BoolToString(bool b, bool useBoolStrings);

}  // namespace Zem
