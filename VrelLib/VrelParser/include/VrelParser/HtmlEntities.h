// The process-wide table of HTML character references: escaping characters for HTML output and
// decoding named and numeric references in HTML text and link targets. Created on first use
// under a lock; read-only afterwards, so every member may be called from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "VrelBase/WString.h"
#include "VrelMem/CriticalSection.h"

namespace VrelParser {

class HtmlEntities {
public:
    static HtmlEntities* GetInstance();
    static bool IsCreated();

    HtmlEntities(const HtmlEntities&) = delete;
    HtmlEntities& operator=(const HtmlEntities&) = delete;

    // Appends c to out, as its reference when it has one (the tag delimiters only when
    // escapeTagDelimiters is set), as "&#N;" above 255 when numericAbove255 is set, else as it
    // is. Control characters other than TAB, LF and CR become a space.
    void Escape(Vrel::WChar c, Vrel::WString& out, bool escapeTagDelimiters,
                bool numericAbove255) const;
    void Escape(const Vrel::WString& in, Vrel::WString& out, bool escapeTagDelimiters,
                bool numericAbove255) const;
    // Appends in to out with its references decoded (the semicolon optional); true when at
    // least one was replaced.
    bool Unescape(const Vrel::WString& in, Vrel::WString& out) const;
    // The same for a link target: every reference needs its semicolon, and after the "?" only
    // references below 255 are decoded.
    bool UnescapeURI(const Vrel::WString& in, Vrel::WString& out) const;

private:
    using NameMap = std::map<Vrel::WString, std::uint16_t>;

    HtmlEntities();
    ~HtmlEntities() = default;
    friend struct HtmlEntitiesOwner;

    void AddEntity(const Vrel::WString& name, std::uint16_t code, bool preferred);
    bool UnescapeInternal(const Vrel::WString& in, Vrel::WString& out, bool requireSemicolon,
                          bool below255Only) const;
    bool IsAlpha(Vrel::WChar c) const;
    bool IsDigit(Vrel::WChar c) const;
    bool IsHexDigit(Vrel::WChar c) const;
    bool IsTagDelimiter(Vrel::WChar c) const;

    static HtmlEntities* ms_pInstance;
    static VrelThread::CriticalSection ms_Lock;

    std::uint32_t m_CharClasses[127];
    NameMap m_NameToCode;
    std::map<std::uint16_t, std::uint16_t> m_Windows1252;
    std::vector<const NameMap::value_type*> m_CodeToName;
};

}  // namespace VrelParser
