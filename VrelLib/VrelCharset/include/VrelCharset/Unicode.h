// Classification of the 16-bit characters of the wide form, case mapping, accent folding,
// ligature expansion, punctuation types, blank stripping and the one-pass normaliser
// PrepareString. One table answers everything; it is built on first use under a lock and
// read-only afterwards, so every function may be called from any thread.
#pragma once

#include <cstdint>

#include "VrelBase/WString.h"

namespace VrelCharset::Unicode {

using Char = std::uint16_t;

enum EnumCharTypes : std::uint32_t {
    CharDigit = 0x001,
    CharAlpha = 0x002,
    CharLower = 0x004,
    CharUpper = 0x008,
    CharComposite = 0x010,
    CharWhite = 0x020,
    CharWord = 0x040,
    CharAlnum = 0x080,
    CharPunctuation = 0x100,
    CharLigature = 0x200,
    CharControl = 0x400,
};

enum EnumPunctTypes : std::uint32_t {
    PunctSeparator = 0x1,
    PunctComma = 0x2,
    PunctPeriod = 0x4,
    PunctSingleQuote = 0x8,
    PunctDoubleQuote = 0x10,
    PunctExclamation = 0x20,
    PunctQuestion = 0x40,
    PunctColon = 0x80,
    PunctSemicolon = 0x100,
    PunctSymbol = 0x200,
    PunctAsterisk = 0x400,
    PunctDash = 0x800,
    PunctSlash = 0x1000,
    PunctBullet = 0x2000,
    PunctOpenBracket = 0x4000,
    PunctCloseBracket = 0x8000,
    PunctCurrency = 0x10000,
    PunctCopySign = 0x20000,
    PunctTrademark = 0x40000,
    PunctAt = 0x80000,
    PunctPercent = 0x100000,
    PunctAmpersand = 0x200000,
    PunctInverted = 0x400000,
    PunctOther = 0x800000,
};

enum EnumPrepareFlags : std::uint32_t {
    PrepareLowerCase = 0x01,
    PrepareUpperCase = 0x02,
    PrepareToBase = 0x04,
    PrepareDashToBlank = 0x08,
    PrepareExpandLigatures = 0x10,
    PrepareNormalizePunctuation = 0x20,
    PrepareKeepAccents = 0x40,
};

bool IsCharType(Char c, std::uint32_t mask);
bool IsAnyOfCharType(Char c, std::uint32_t mask);
bool IsUpperCase(Char c);
bool IsLowerCase(Char c);
bool IsCompositeCharacter(Char c);
bool IsLigatureCharacter(Char c);
bool IsPunctuation(Char c);
bool IsRomanWhite(Char c);
bool IsDigit(Char c);
bool IsAlpha(Char c);
bool IsWordCharacter(Char c, bool strict);

bool IsUpperCase(const Vrel::WString& text);
bool IsLowerCase(const Vrel::WString& text);
bool ContainsOnly(const Vrel::WString& text, std::uint32_t mask);
bool ContainsNone(const Vrel::WString& text, std::uint32_t mask);
bool ContainsOne(const Vrel::WString& text, std::uint32_t mask);
std::uint32_t CountCharType(const Vrel::WString& text, std::uint32_t mask);
std::uint32_t CountPunctType(const Vrel::WString& text, std::uint32_t punctMask);
bool ContainsVowels(const Vrel::WString& text);

// 0 for a character that is no punctuation.
EnumPunctTypes GetPunctType(Char c);

Char ToLowerCase(Char c);
Char ToUpperCase(Char c);
// The string forms append to the destination.
void ToLowerCase(const Vrel::WString& source, Vrel::WString& destination);
void ToUpperCase(const Vrel::WString& source, Vrel::WString& destination);
void ToLowerCaseInPlace(Vrel::WString& text);
void ToUpperCaseInPlace(Vrel::WString& text);

Char ToBase(Char c);
void ToBase(const Vrel::WString& source, Vrel::WString& destination);
void ToBaseInPlace(Vrel::WString& text);

void ExpandLigature(const Char& c, Vrel::WString& destination);
void RemoveCharType(const Vrel::WString& source, Vrel::WString& destination, std::uint32_t mask);
void KeepOnlyCharType(const Vrel::WString& source, Vrel::WString& destination, std::uint32_t mask);

void StripLeadingBlanks(Vrel::WString& text);
void StripTrailingBlanks(Vrel::WString& text);
void StripBlanks(Vrel::WString& text);

void PrepareString(const Vrel::WString& source, Vrel::WString& destination,
                   const std::uint32_t& flags);

}  // namespace VrelCharset::Unicode
