// The reader of "bookmarks.html", the favorites file of the Mozilla-family browsers: a
// character state machine that builds a tree of TBookmarkItem folders (headings followed by
// nested lists, links as name=URL lines), and the decoder of the HTML character entities that
// the favorites operations apply to names and locations.
// Not thread-safe: a machine or an escaper runs on one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Zem/HtmlEscapes.h"
#include "Zem/StateMachine.h"
#include "readers/BookmarkItem.h"

namespace Readers {

// States: 0 marks the start of a token; 1 collects it, handing text to TextHandler at "<"
// and tags to TagHandler at ">" and at the end of the input. A text that ends right after a
// ">" ends the run in error, as does an empty one.
class TNetscapeBookmarkStateMachine : public Zem::TStateMachine {
public:
    TNetscapeBookmarkStateMachine();
    ~TNetscapeBookmarkStateMachine() override;

    // The tree of the last run; the caller owns it (null until a run has started).
    std::unique_ptr<TBookmarkItem> ExtractRoot();
    // The charset a "<meta " tag named in the last run, lower case.
    const std::string& GetCharset() const { return m_charset; }

    void TextHandler(const char* text, const char* last, const char* cur, bool atEnd,
                     std::int32_t state, std::int32_t& step, std::int32_t& nextState);
    void TagHandler(const char* text, const char* last, const char* cur, bool atEnd,
                    std::int32_t state, std::int32_t& step, std::int32_t& nextState);

protected:
    void BuildStates() override;
    void Reset() override;

private:
    void HandleTag(const std::string& token);

    std::string m_pendingText;
    std::string m_pendingURL;
    std::string m_charset;
    std::unique_ptr<TBookmarkItem> m_root;
    TBookmarkItem* m_current = nullptr;
    // The depth of m_current below the root, and the "<dl" tags past the deepest kept folder
    // that their "</dl" has not closed yet.
    std::int32_t m_depth = 0;
    std::int32_t m_excessDepth = 0;
    bool m_skippingText = false;
};

// HTML character entities to 8-bit text: the names of HTML 4's Latin-1 set and a few more,
// looked up without case ("&AMP;" is "&"), the first entry of a name winning ("&Agrave;" and
// "&agrave;" both give code 192); "&nbsp;" gives a plain blank.
class TEscapeStringHtmlToIso : public Zem::TBaseHTMLConvertion {
public:
    void FillBindings(Zem::THTMLBindingsList& list, std::int32_t& maxNameLength) override;
};

}  // namespace Readers
