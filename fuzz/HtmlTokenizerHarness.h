// What the HTML tokenizer fuzz target does with one input, shared with the test that replays
// the committed inputs: tokenize the bytes as byte and 16-bit streams in several charsets, take
// every tag apart and read its attributes back, and decode the references of every element.
// Nothing here may fail: the tokenizer rejects no input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "VrelFile/MemoryBuffer.h"
#include "VrelParser/HtmlEntities.h"
#include "VrelParser/HtmlStreamParser.h"

namespace fuzzharness {

template <class CharT>
void Tokenize(const std::uint8_t* data, std::size_t size, Vrel::CHARSET charset, bool sections) {
    VrelFile::StaticMemoryBuffer buffer(data, static_cast<unsigned>(size));
    VrelParser::HtmlStreamParserT<CharT> parser(charset, buffer);
    parser.ParseSections(sections);
    const VrelParser::HtmlEntities& entities = *VrelParser::HtmlEntities::GetInstance();
    const std::basic_string<CharT> alt = parser.FromWide(u"alt");
    std::basic_string<CharT> text;
    std::basic_string<CharT> attributes;
    std::basic_string<CharT> value;
    std::map<std::basic_string<CharT>, std::basic_string<CharT>> all;
    Vrel::WString name;
    unsigned previousEnd = 0;
    while (!parser.EndOfFile()) {
        unsigned start = 0;
        unsigned end = 0;
        const VrelParser::ElementType type = parser.GetNext(start, end, text);
        if (start != previousEnd || end <= start) {
            __builtin_trap();
        }
        previousEnd = end;
        if (type == VrelParser::Tag) {
            bool endTag = false;
            bool emptyElement = false;
            parser.ParseTag(text, name, attributes, endTag, emptyElement);
            parser.ParseAttributes(attributes, all);
            parser.FindSingleAttributeKey(alt, attributes, value);
        }
        Vrel::WString wide(text.begin(), text.end());
        Vrel::WString decoded;
        entities.Unescape(wide, decoded);
        decoded.clear();
        entities.UnescapeURI(wide, decoded);
        decoded.clear();
        entities.Escape(wide, decoded, true, true);
    }
}

inline void TokenizeEveryWay(const std::uint8_t* data, std::size_t size) {
    Tokenize<char>(data, size, Vrel::CHARSET_CP1252, false);
    Tokenize<char>(data, size, Vrel::CHARSET_UTF8, true);
    Tokenize<char16_t>(data, size, Vrel::CHARSET_UCS2LE, true);
    Tokenize<char16_t>(data, size, Vrel::CHARSET_UCS2BE, false);
}

}  // namespace fuzzharness
