// Small converters used around the embedded browser and the readers: the one escaper of text for
// HTML and XML mark-up, HTML tag strippers for 8-bit and wide text, the HTML character-reference
// decoder over a name table, percent-decoding of URLs, and the host or mail domain of a URL. Not
// thread-safe: an escaper or extractor instance belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Zem/EscapeString.h"
#include "Zem/ZemException.h"

namespace Zem {

// What EscapeMarkup writes besides the four characters it always escapes (& < > " as &amp;
// &lt; &gt; &quot;: element text and double-quoted attribute values). Rules combine with |.
enum MarkupEscapeRules : unsigned {
    kEscapeMarkupOnly = 0,
    // ' as &#39;: attribute values quoted either way.
    kEscapeApostrophe = 1u << 0,
    // TAB, LF and CR as &#9; &#10; &#13;: attribute values that keep their line ends and tabs
    // (a parser would fold them into blanks).
    kEscapeLineEnds = 1u << 1,
    // Plain text shown as HTML: CR becomes <br>, LF is dropped (CR LF and CR lines both break).
    kLineEndsAsBreaks = 1u << 2,
};
// Text escaped for HTML or XML mark-up under the rules; every other byte (UTF-8 or 8-bit text)
// is copied as it is.
std::string EscapeMarkup(std::string_view text, unsigned rules = kEscapeMarkupOnly);

// Base of the escapers of wide text: the source is UTF-16, two bytes a unit, low byte first.
class TEscapeWideString : public TEscapeString {
public:
    std::int32_t GetUnitSize() const override { return 2; }
};

// Runs an escaper of class T over the bytes of a wide text and returns the wide result.
template <typename T>
std::u16string EscapeWideText(const std::u16string& text) {
    const std::string bytes = WideToUnitBytes(text);
    T escaper;
    escaper.ProcessBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return escaper.GetWideResult();
}

// 8-bit HTML to text: every tag becomes one blank (none before another tag); the content of
// script and style elements goes with them; a "<" that no ">" follows is dropped.
class TEscapeStringHTMLToText : public TEscapeString {
public:
    TEscapeStringHTMLToText();
    ~TEscapeStringHTMLToText() override;
    void BeginRun() override;
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};

// Wide HTML to text: tags and script and style elements are removed; a tag that separates
// words as a browser shows them (a paragraph, a line break, the title, any but the inline tags
// of running text) leaves one blank, an inline tag ("<b>", "<span>") none; a "<" that no ">"
// follows stays.
class TEscapeWideStringHTMLToText : public TEscapeWideString {
public:
    TEscapeWideStringHTMLToText();
    ~TEscapeWideStringHTMLToText() override;
    void BeginRun() override;
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};

// The tags of a wide HTML page removed in place, as TEscapeWideStringHTMLToText removes them
// (character references stay as written): a large page needs no second buffer.
void StripHtmlTags(std::u16string& html);
// The same over size units at html; returns the length of the text left at html.
std::size_t StripHtmlTags(char16_t* html, std::size_t size);
// The text of an HTML page as it is indexed: tags removed as the wide stripper does, then
// character references (named, decimal, hexadecimal) decoded.
std::u16string HtmlToText(const std::u16string& html);
// Character references (named, decimal, hexadecimal) of text decoded; the text as it is when
// they cannot be.
std::u16string DecodeCharacterReferences(const std::u16string& text);

// Percent-decoding: "%" and two hexadecimal digits become that byte; any other "%" stays.
class TEscapeStringURLToIso : public TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

struct THTMLBindingCodeRecord {
    std::string Name;  // lower case
    std::int32_t Code = 0;
};

// The entity names of a decoder; a name added twice keeps its first code.
class THTMLBindingsList {
public:
    std::int32_t Add(const THTMLBindingCodeRecord& record);
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_records.size()); }
    const THTMLBindingCodeRecord& Get(std::int32_t index) const { return m_records.at(index); }
    // The first record with this (lower-case) name, or null.
    const THTMLBindingCodeRecord* Find(const std::string& name) const;

private:
    std::vector<THTMLBindingCodeRecord> m_records;
    std::unordered_map<std::string, std::int32_t> m_first;
};

// Decodes HTML character references ("&name;", "&#65;", "&#x41;") into 8-bit text; the names
// come from the table a descendant fills on first use. References that name nothing are copied
// as written; a number of 256 or more gives "?".
class TBaseHTMLConvertion : public TEscapeString {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
    virtual bool CanConvert() const { return true; }
    virtual void FillBindings(THTMLBindingsList& list, std::int32_t& maxNameLength) = 0;

    const THTMLBindingsList& GetBindings() const { return m_bindings; }
    void BeginRun() override { m_semicolonValid = false; }

private:
    THTMLBindingsList m_bindings;
    // The next ";" at or after m_semicolonFrom in the current run (null: none).
    const std::uint8_t* m_semicolonFrom = nullptr;
    const std::uint8_t* m_semicolon = nullptr;
    bool m_semicolonValid = false;
    std::int32_t m_maxNameLength = 0;
    std::uint8_t m_byte = 0;
};

class EInvalidAddress : public vcl::ExceptionT<EInvalidAddress, EZemException> {
public:
    static constexpr char kClassName[] = "EInvalidAddress";
    EInvalidAddress() : ExceptionT(std::string("Invalid address")) {}
};

// The host of an http, https, nntp or ftp URL, or the domain of a mailto URL.
class TDomainExtractor : public vcl::TObject {
public:
    // The domain, or EInvalidAddress for an unknown scheme, a bad host character or an
    // incomplete URL.
    std::string Extract(const std::string& url);

private:
    std::uint8_t m_state = 0;
};

}  // namespace Zem
