// The RTF reader: a character state machine over RTF text that gives the plain text of a
// document (UTF-16, for the index), an HTML rendering of it (8-bit, for the preview) and its
// information fields, plus the rewrite of code page 949 RTF into Unicode escapes.
// A parser object belongs to one thread; every run is bounded: groups nest at most
// kMaxGroupDepth deep, nested parses of remembered groups kMaxNestedParses deep, and \bin counts
// never reach past the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Zem/CodePage.h"
#include "Zem/StateMachine.h"

namespace Zem {

struct TRTFDocumentInfo {
    std::u16string Manager;
    std::u16string Company;
    std::u16string Keywords;
    std::u16string Category;
    std::u16string Subject;
    std::u16string Operator;
    std::u16string Author;
    std::u16string Title;
    std::u16string Comments;
};

class TRTFParserMachine : public Zem::TStateMachine {
public:
    // States of the machine.
    static constexpr std::int32_t kStart = 0;
    static constexpr std::int32_t kBodyWord = 1;
    static constexpr std::int32_t kBodyText = 2;
    static constexpr std::int32_t kDestinationWord = 3;
    static constexpr std::int32_t kDestinationText = 4;
    static constexpr std::int32_t kSkippedGroup = 5;

    static constexpr std::size_t kMaxGroupDepth = 512;
    static constexpr std::int32_t kMaxNestedParses = 8;

    TRTFParserMachine();
    ~TRTFParserMachine() override;

    bool ProduceText() const { return m_produceText; }
    bool ProduceHTML() const { return m_produceHTML; }
    void SetProduceText(bool on) { m_produceText = on; }
    void SetProduceHTML(bool on) { m_produceHTML = on; }

    // Parses the whole RTF text from body text; the state machine's status (negative when the
    // text breaks the transitions; the outputs then hold what was produced until there).
    std::int32_t Parse(std::string_view rtf);
    // The same, stopping soon after stopFlag is raised (null: never).
    std::int32_t Parse(std::string_view rtf, const std::atomic<bool>* stopFlag);
    // Every run of the machine (Run, RunBuffer ...) reads its text through here.
    std::int32_t Execute(std::int32_t startState, const char* text, std::int32_t length,
                         const std::atomic<bool>* stopFlag) override;

    std::string GetHTML() const;
    std::u16string GetWideText() const;
    // GetWideText in the system (ANSI) code page.
    std::string GetText() const;
    const TRTFDocumentInfo& DocumentInfo() const { return m_info; }

    // Label formats of annotations, headers and footers, each with one %s.
    virtual std::u16string AnnotationLabelFormat() const;
    virtual std::u16string FooterLabelFormat() const;
    virtual std::u16string HeaderLabelFormat() const;

protected:
    void BuildStates() override;
    std::int32_t GetInitialState() override { return kBodyText; }
    void Reset() override;

private:
    struct StackedObject {
        std::int32_t returnState;
        std::size_t position;
        std::int32_t ucSkip;
    };
    enum class GroupEnd {
        None,
        LeaveHtmlTag,
        RestoreSwitches,
        Blank,
        Annotation,
        Header,
        Footer,
        InfoField,
        Caps,
    };
    struct Word;

    // State machine actions.
    void WordEnd(const char* text, const char* last, const char* cur, bool atEnd,
                 std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void WordStar(const char* text, const char* last, const char* cur, bool atEnd,
                  std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void TextDelimiter(const char* text, const char* last, const char* cur, bool atEnd,
                       std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void SkippedDelimiter(const char* text, const char* last, const char* cur, bool atEnd,
                          std::int32_t state, std::int32_t& step, std::int32_t& nextState);

    std::size_t PositionOf(const char* p) const { return static_cast<std::size_t>(p - m_text); }
    std::int32_t TextStateOf(std::int32_t state) const;
    void FlushRun(std::size_t end, std::int32_t state);
    void OpenGroup(std::size_t at, std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void CloseGroup(std::size_t at, std::int32_t& step, std::int32_t& nextState);
    // Runs a registered word; false when the word is not registered.
    bool RunWord(const Word& word, std::size_t end, std::int32_t state, std::int32_t& step,
                 std::int32_t& nextState);
    void RunGroupEnd(GroupEnd action, std::size_t groupEnd);
    std::u16string NestedText(std::size_t begin, std::size_t end) const;
    // Text of an escape or symbol to the outputs.
    void EmitChar(char16_t wide, std::int32_t textState);
    void EmitHtml(std::string_view html);
    void EmitText(std::u16string_view text, std::int32_t textState);
    void EmitUnicode(char16_t unit, std::int32_t textState);
    // The position after \u's blanks and replacement characters.
    std::size_t SkipReplacements(std::size_t at) const;
    bool IsRegistered(std::string_view name) const;

    bool m_produceText = false;
    bool m_produceHTML = false;
    std::int32_t m_nesting = 0;  // nested parses above this one
    // The machine of the nested parses, made once and run again for every remembered group.
    mutable std::unique_ptr<TRTFParserMachine> m_nested;
    // The code page of \'hh escapes at the start of a run: a nested parse reads its group in
    // the document's code page.
    std::uint8_t m_startCodePageId = cpi1252;

    // Per run.
    const char* m_text = nullptr;
    std::size_t m_length = 0;
    std::size_t m_mark = 0;
    std::u16string m_textOut;
    std::vector<std::u16string> m_headers;
    std::vector<std::u16string> m_footers;
    std::string m_htmlOut;
    std::vector<StackedObject> m_groups;
    GroupEnd m_pending = GroupEnd::None;
    std::size_t m_pendingDepth = 0;
    std::u16string* m_pendingField = nullptr;
    std::int32_t m_textState = kBodyText;
    std::int32_t m_ucSkip = 1;
    std::uint8_t m_codePageId = cpi1252;
    std::unique_ptr<TZemCodePage> m_codePage;
    bool m_htmlSuppressed = false;
    bool m_encapsulatedHtml = false;
    bool m_unicodeWritten = false;
    bool m_inHtmlTag = false;
    char16_t m_highSurrogate = 0;
    std::size_t m_skipStart = 0;
    bool m_savedText = false;
    bool m_savedHTML = false;
    TRTFDocumentInfo m_info;
};

// Rewrites RTF declared in code page 949 with Unicode escapes for its double-byte codes. True
// with the rewritten RTF in output; false (output untouched) when the input does not declare
// code page 949. useCharacter writes the character in the system code page as the replacement
// after each escape, otherwise "?".
bool ConvertCP949RtfToUnicodeRtf(std::string_view input, std::string& output, bool useCharacter);

}  // namespace Zem
