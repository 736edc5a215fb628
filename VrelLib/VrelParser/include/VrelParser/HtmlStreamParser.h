// The streaming HTML tokenizer: cuts a document read from a stream buffer in a given charset
// into tags, comments, text, raw script and style text, server sections and (on request)
// marked sections, each with its byte range. It builds no tree and rejects no input. One
// tokenizer serves one thread; it holds no lock.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "VrelBase/BaseException.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelParser/HtmlStreamParserBase.h"
#include "VrelParser/LookAheadReader.h"

namespace VrelParser {

enum ElementType : std::int32_t {
    Tag = 0,
    Comment = 1,
    Text = 2,
    RawText = 3,
    ServerSection = 4,
    MarkedSection = 5,
};

class ParserException : public Vrel::ExceptionPattern<ParserException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// Receives the elements of Parse.
class HtmlStreamParserCallback {
public:
    virtual ~HtmlStreamParserCallback() = default;
    virtual void OnBeginParse() {}
    // Called after the last element, only when no OnElement stopped the parse.
    virtual void OnEndParse() {}
    // Offsets are bytes from where the buffer was attached; false stops the parse.
    virtual bool OnElement(ElementType type, unsigned start, unsigned end,
                           const Vrel::WString& text) = 0;
};

template <class CharT>
class HtmlStreamParserT : public HtmlStreamParserBaseT<CharT> {
public:
    using String = std::basic_string<CharT>;
    using Base = HtmlStreamParserBaseT<CharT>;
    // Elements longer than this are cut; the rest of a text follows in further elements.
    static constexpr unsigned kMaxElementUnits = 102400;

    // Charset 0 reads as US-ASCII.
    HtmlStreamParserT(Vrel::CHARSET charset, Vrel::BinaryStreamBuf& buffer);
    explicit HtmlStreamParserT(Vrel::CHARSET charset);
    ~HtmlStreamParserT() override;

    // Attaches another buffer; the raw-text state and the section setting are kept.
    void SetBuffer(Vrel::BinaryStreamBuf& buffer);
    // Detaches the buffer: its get position then stands at the current unit.
    void ReleaseBuffer();
    void ParseSections(bool on) { m_ParseSections = on; }
    bool EndOfFile() const { return m_Reader.AtEnd(); }

    // The next element as it stands in the stream; call while EndOfFile() is false.
    ElementType GetNext(unsigned& start, unsigned& end, String& text);
    // The whole stream through the callback; false when OnElement stopped it.
    bool Parse(HtmlStreamParserCallback& callback);

private:
    using HighPriorityTag = std::pair<Vrel::WString, String>;

    void InitConstants();
    void SkipBOM();
    void ResetSearchMemory();
    bool FoundTagBeginning();
    bool FindClosingComment();
    bool FindClosingSection(CharT closer);
    bool FindClosingBracket();
    void Copy(String& out, unsigned count);
    void AppendEndingTagCharacters(unsigned start, unsigned end, String& out);
    const HighPriorityTag* CheckHighPriorityTag(const String& tagText);
    bool IsUnit(CharT unit, SpecialChar which) const { return unit == this->Special(which); }

    LookAheadReaderT<CharT> m_Reader;
    bool m_ParseSections = false;
    std::vector<HighPriorityTag> m_HighPriorityTags;
    const HighPriorityTag* m_pOpenHighPriorityTag = nullptr;
    bool m_PlainTextMode = false;
    String m_NameBuffer;

    // What failed searches have shown about the rest of the attached stream, so that a search
    // that is bound to fail again is not run again: a closing "-->" (or "%>", "]>") exists
    // after no position from these on; a tag scan in state s at position p runs to the end
    // without a closing ">" when bit s of m_BracketFails[p] is set.
    unsigned m_CommentFailsFrom = ~0u;
    unsigned m_ServerFailsFrom = ~0u;
    unsigned m_MarkedFailsFrom = ~0u;
    std::vector<std::uint8_t> m_BracketFails;
    std::vector<std::pair<unsigned, std::uint8_t>> m_BracketTrail;
};

extern template class HtmlStreamParserT<char>;
extern template class HtmlStreamParserT<char16_t>;

}  // namespace VrelParser
