// The process-wide dictionary of HTML tag names: the kind of each lower-case name, and the white
// space that the block tags put before and after their text. Created on first use under a
// lock; read-only afterwards, so every member may be called from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "VrelBase/WString.h"
#include "VrelMem/CriticalSection.h"

namespace VrelNewParser {

// 0 is not a known tag; the other values are fixed (1 a, 54 img, 66 meta...).
using NodeTypeEnum = std::int32_t;

class HtmlKeywordTable {
public:
    static HtmlKeywordTable* GetInstance();
    static bool IsCreated();

    HtmlKeywordTable(const HtmlKeywordTable&) = delete;
    HtmlKeywordTable& operator=(const HtmlKeywordTable&) = delete;

    // The kind of a lower-case name, compared exactly; 0 for a name not in the table.
    NodeTypeEnum NodeType(const Vrel::WString& name) const;
    // Whether the kind has a spacing row.
    bool IsSpaceTag(const NodeTypeEnum& type) const;
    // Whether the kind has a row whose postfix (or prefix) is not empty.
    bool IsSpaceTag(const NodeTypeEnum& type, bool postfix) const;
    // The row's strings; empty for a kind without a row.
    const Vrel::WString& KeywordPrefixSpaces(const NodeTypeEnum& type) const;
    const Vrel::WString& KeywordPostfixSpaces(const NodeTypeEnum& type) const;

private:
    HtmlKeywordTable();
    ~HtmlKeywordTable() = default;
    friend struct HtmlKeywordTableOwner;

    static HtmlKeywordTable* ms_pInstance;
    static VrelThread::CriticalSection ms_Lock;

    std::unordered_map<Vrel::WString, NodeTypeEnum> m_NodeTypes;
    std::map<NodeTypeEnum, std::pair<Vrel::WString, Vrel::WString>> m_Spacing;
    Vrel::WString m_Empty;
};

}  // namespace VrelNewParser
