#include "index/QuerySyntaxTree.h"

#include <algorithm>

#include "Zem/EscapeString.h"
#include "platform/Locale.h"
#include "index/CustomFieldClause.h"
#include "index/CustomFields.h"
#include "index/IndexChunk.h"
#include "index/Stemmer.h"
#include "Zem/WideLowerCase.h"
#include "index/WordSeparators.h"

namespace IndexEngine {

namespace {

void SetFromList(TDesktopIndexBits& bits, const std::vector<std::int32_t>& ids) {
    std::int32_t highest = -1;
    for (std::int32_t id : ids) {
        highest = std::max(highest, id);
    }
    bits.SetSize(0);
    bits.SetSize(highest + 1);
    for (std::int32_t id : ids) {
        if (id >= 0) {
            bits.SetBit(id, true);
        }
    }
}

const char* OperatorText(std::uint8_t op) {
    static const char* const kTexts[] = {"=", "<>", "<", "<=", ">", ">=", ".="};
    return op < 7 ? kTexts[op] : "?";
}

// Recursive descent over the tokens, giving the trees of the operator-stack grammar.
class TreeBuilder {
public:
    explicit TreeBuilder(const TTokenList& tokens) : m_tokens(tokens) {}

    std::unique_ptr<TMiniSyntaxNode> Build() {
        if (m_tokens.empty()) {
            return nullptr;
        }
        auto root = ParseOr();
        if (!root || m_pos != m_tokens.size()) {
            return nullptr;
        }
        return root;
    }

private:
    TTokenKind Peek() const { return m_tokens[m_pos]->Kind(); }
    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    static bool StartsOperand(TTokenKind kind) {
        return kind == TTokenKind::kExpression || kind == TTokenKind::kCustomField ||
               kind == TTokenKind::kAll || kind == TTokenKind::kNot ||
               kind == TTokenKind::kParenOpen;
    }

    std::unique_ptr<TMiniSyntaxNode> ParseOr() {
        std::vector<std::unique_ptr<TMiniSyntaxNode>> children;
        auto first = ParseAnd();
        if (!first) {
            return nullptr;
        }
        children.push_back(std::move(first));
        while (!AtEnd() && Peek() == TTokenKind::kOr) {
            ++m_pos;
            auto next = ParseAnd();
            if (!next) {
                return nullptr;
            }
            children.push_back(std::move(next));
        }
        if (children.size() == 1) {
            return std::move(children[0]);
        }
        return std::make_unique<TMiniParentSyntaxNode>(false, std::move(children));
    }

    std::unique_ptr<TMiniSyntaxNode> ParseAnd() {
        std::vector<std::unique_ptr<TMiniSyntaxNode>> children;
        auto first = ParseUnary();
        if (!first) {
            return nullptr;
        }
        children.push_back(std::move(first));
        while (!AtEnd() && (Peek() == TTokenKind::kAnd || StartsOperand(Peek()))) {
            if (Peek() == TTokenKind::kAnd) {
                ++m_pos;
            }
            auto next = ParseUnary();
            if (!next) {
                return nullptr;
            }
            children.push_back(std::move(next));
        }
        if (children.size() == 1) {
            return std::move(children[0]);
        }
        return std::make_unique<TMiniParentSyntaxNode>(true, std::move(children));
    }

    std::unique_ptr<TMiniSyntaxNode> ParseUnary() {
        bool negate = false;
        while (!AtEnd() && Peek() == TTokenKind::kNot) {
            negate = !negate;  // two negations cancel
            ++m_pos;
        }
        auto operand = ParseOperand();
        if (!operand || !negate) {
            return operand;
        }
        return std::make_unique<TMiniNotSyntaxNode>(std::move(operand));
    }

    std::unique_ptr<TMiniSyntaxNode> ParseOperand() {
        if (AtEnd()) {
            return nullptr;
        }
        const TToken& token = *m_tokens[m_pos];
        switch (token.Kind()) {
            case TTokenKind::kExpression: {
                ++m_pos;
                const auto& e = static_cast<const TExpressionToken&>(token);
                return std::make_unique<TMiniCustomFieldSyntaxNode>(e.Text(), e.Phrase(), "", 0);
            }
            case TTokenKind::kCustomField: {
                ++m_pos;
                const auto& c = static_cast<const TCustomFieldToken&>(token);
                return std::make_unique<TMiniCustomFieldSyntaxNode>(c.Value(), c.Quoted(),
                                                                    c.FieldName(), c.Operator());
            }
            case TTokenKind::kAll:
                ++m_pos;
                return std::make_unique<TMiniAllSyntaxNode>();
            case TTokenKind::kParenOpen: {
                ++m_pos;
                auto inner = ParseOr();
                if (!inner || AtEnd() || Peek() != TTokenKind::kParenClose) {
                    return nullptr;
                }
                ++m_pos;
                return std::make_unique<TMiniSubtreeSyntaxNode>(std::move(inner));
            }
            default:
                return nullptr;
        }
    }

    const TTokenList& m_tokens;
    std::size_t m_pos = 0;
};

}  // namespace

std::unique_ptr<TMiniSyntaxNode> BuildSyntaxTree(const TTokenList& tokens) {
    return TreeBuilder(tokens).Build();
}

std::string TMiniCustomFieldSyntaxNode::Describe() const {
    std::string value = m_phrase ? "\"" + m_keyword + "\"" : m_keyword;
    if (m_fieldName.empty() && m_op == 0) {
        return value;
    }
    return "@" + m_fieldName + OperatorText(m_op) + value;
}

std::string TMiniParentSyntaxNode::Describe() const {
    std::string text = m_and ? "AND(" : "OR(";
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        text += (i > 0 ? ", " : "") + m_children[i]->Describe();
    }
    return text + ")";
}

bool TMiniAllSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList*, TQueryWordList*) {
    m_bits.SetSize(0);
    m_bits.SetSize(context.chunk->GetDocumentIDCount());
    m_bits.Invert();
    return true;
}

bool TMiniSubtreeSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                                      TQueryWordList* negated) {
    if (!m_root->Evaluate(context, highlight, negated)) {
        return false;
    }
    m_bits.Assign(&m_root->Bits());
    return true;
}

bool TMiniNotSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                                  TQueryWordList* negated) {
    TQueryWordList childHighlight;
    TQueryWordList childNegated;
    if (!m_child->Evaluate(context, &childHighlight, &childNegated)) {
        return false;
    }
    m_bits.Assign(&m_child->Bits());
    m_bits.SetSize(std::max(m_bits.Size(), context.chunk->GetDocumentIDCount()));
    m_bits.Invert();
    if (negated != nullptr) {
        negated->insert(negated->end(), childHighlight.begin(), childHighlight.end());
    }
    if (highlight != nullptr) {
        highlight->insert(highlight->end(), childNegated.begin(), childNegated.end());
    }
    return true;
}

bool TMiniParentSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                                     TQueryWordList* negated) {
    for (auto& child : m_children) {
        if (!child->Evaluate(context, highlight, negated)) {
            return false;
        }
    }
    m_bits.Assign(&m_children[0]->Bits());
    for (std::size_t i = 1; i < m_children.size(); ++i) {
        if (m_and) {
            m_bits.AndWith(m_children[i]->Bits());
        } else {
            m_bits.OrWith(m_children[i]->Bits());
        }
    }
    return true;
}

bool TMiniCustomFieldSyntaxNode::PrepareKeyword(const TQueryContext& context, std::uint32_t flags,
                                                std::vector<std::u16string>& words,
                                                std::string& prepared, bool& phrase) const {
    words.clear();
    phrase = m_phrase != 0;
    const bool named = !m_fieldName.empty();
    const TDesktopIndexCustomFieldDefinition* def = nullptr;
    if (named) {
        const std::int32_t id = context.definitions->IDOfName(m_fieldName);
        def = id >= 0 ? context.definitions->FindDefinition(id) : nullptr;
    }
    if (def != nullptr && (def->kind == kIntegerKind || def->kind == kDateKind)) {
        phrase = false;
        words.push_back(platform::AnsiToWide(TrimText(m_keyword)));
    } else {
        std::u16string value = platform::AnsiToWide(m_keyword);
        if ((flags & kFlagKeepCase) != 0) {
            // kept as it is
        } else if ((flags & kFlagLowerCaseOnly) != 0) {
            value = Zem::WideLowerCase(value);
        } else {
            Zem::FoldWideString(value);
        }
        if (named && TrimText(m_keyword).empty()) {
            // The empty word of a field clause: @Field<>"" finds every document with a value
            // in the field, @Field="" none (no empty key is ever stored).
            phrase = false;
            words.push_back(u"");
        } else if (phrase && (flags & kFlagPositions) != 0) {
            TWideWords split;
            SplitWideTextIntoWords(value.data(), static_cast<std::int32_t>(value.size()), false,
                                   split);
            words.assign(split.begin(), split.end());
        } else {
            words.push_back(platform::AnsiToWide(TrimText(platform::WideToAnsi(value))));
            if (words.back().empty()) {
                words.clear();
            }
        }
        if (named && phrase && words.size() == 1) {
            phrase = false;
        }
        if ((flags & kWordModeMask) == kWordModeStem) {
            for (auto& word : words) {
                word = StemWord(word);
            }
        }
        if ((flags & kWordModeMask) == kWordModePrefixes && !phrase && !words.empty()) {
            words.back() += u"*";
        }
        if (named && words.size() > 1 && m_op != 0) {
            words.clear();
        }
    }
    prepared.clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
        prepared += (i > 0 ? "\n" : "") + platform::WideToAnsi(words[i]);
    }
    return !words.empty();
}

bool TMiniCustomFieldSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                                          TQueryWordList*) {
    std::uint32_t flags = context.definitions->GetFlags();
    if (!m_fieldName.empty()) {
        const std::int32_t id = context.definitions->IDOfName(m_fieldName);
        const TDesktopIndexCustomFieldDefinition* def =
            id >= 0 ? context.definitions->FindDefinition(id) : nullptr;
        flags = def != nullptr ? def->flags : 1;
    }
    std::vector<std::u16string> words;
    std::string prepared;
    bool phrase = false;
    if (!PrepareKeyword(context, flags, words, prepared, phrase)) {
        return false;
    }
    if (m_fieldName.empty() && highlight != nullptr) {
        for (const auto& word : words) {
            highlight->push_back(platform::WideToAnsi(word));
        }
    }
    const auto key = std::make_tuple(m_op, m_fieldName, prepared);
    if (context.cache != nullptr) {
        auto it = context.cache->find(key);
        if (it != context.cache->end()) {
            m_bits.Assign(&it->second);
            return true;
        }
    }
    if (!LookUpKeyword(context, flags, words, phrase)) {
        return false;
    }
    if (context.cache != nullptr) {
        (*context.cache)[key].Assign(&m_bits);
    }
    return true;
}

bool TMiniCustomFieldSyntaxNode::LookUpKeyword(const TQueryContext& context, std::uint32_t flags,
                                               const std::vector<std::u16string>& words,
                                               bool phrase) {
    m_bits.SetSize(0);
    const std::uint32_t mode = flags & kWordModeMask;
    std::int32_t op = m_op;
    if (mode == kWordModePrefixes) {
        if (op == kOpPrefix) {
            op = kOpEqual;
        }
    } else if (op == kOpEqual && !phrase && (flags & kFlagShortPrefixes) != 0) {
        op = kOpPrefix;  // free words are prefix searches
    }
    std::int32_t fieldID = kDocumentTextFieldID;
    if (!m_fieldName.empty()) {
        fieldID = context.definitions->IDOfName(m_fieldName);
        if (fieldID < 0) {
            return true;  // an unknown field gives no documents
        }
    }
    if (words.size() == 1) {
        std::u16string word = words[0];
        if (op == kOpPrefix && mode == kWordModeExact && (flags & kFlagShortPrefixes) != 0 &&
            (word.size() == 1 || word.size() == 2) &&
            std::all_of(word.begin(), word.end(), [](char16_t c) { return c < 128; })) {
            word += u"*";
            op = kOpEqual;
        }
        std::vector<std::int32_t> documents;
        if (!context.chunk->QueryField(fieldID, word, documents, op)) {
            return false;
        }
        SetFromList(m_bits, documents);
        return true;
    }
    // A phrase: documents holding every word, then the words at consecutive positions.
    std::vector<TDocIDWithPositions> lists(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!context.chunk->QueryFieldWithPositions(fieldID, words[i], lists[i])) {
            return false;
        }
        if (lists[i].empty()) {
            return true;
        }
        if (!std::is_sorted(lists[i].begin(), lists[i].end())) {
            std::sort(lists[i].begin(), lists[i].end());
        }
    }
    std::vector<std::int32_t> matches;
    std::vector<std::size_t> at(words.size(), 0);
    TDesktopIndexPositionsList first;
    std::vector<TDesktopIndexPositionsList> rest(words.size());
    std::vector<std::uint32_t> codes;
    for (const auto& [id, coded] : lists[0]) {
        bool inAll = true;
        codes.assign(1, coded);
        for (std::size_t w = 1; w < words.size() && inAll; ++w) {
            auto& list = lists[w];
            while (at[w] < list.size() && list[at[w]].first < id) {
                ++at[w];
            }
            inAll = at[w] < list.size() && list[at[w]].first == id;
            if (inAll) {
                codes.push_back(list[at[w]].second);
            }
        }
        if (!inAll) {
            continue;
        }
        // The evaluation holds the chunk's read access throughout.
        context.chunk->ReadPositions(codes[0], first, true);
        for (std::size_t w = 1; w < words.size(); ++w) {
            context.chunk->ReadPositions(codes[w], rest[w], true);
        }
        for (std::int32_t p : first) {
            bool ok = true;
            for (std::size_t w = 1; w < words.size() && ok; ++w) {
                ok = std::binary_search(rest[w].begin(), rest[w].end(),
                                        p + static_cast<std::int32_t>(w));
            }
            if (ok) {
                matches.push_back(id);
                break;
            }
        }
    }
    SetFromList(m_bits, matches);
    return true;
}

bool RunQueryOnChunk(const std::string& query, TDesktopIndexChunk& chunk,
                     const TDesktopIndexCustomFieldsDefinitionsList& definitions,
                     TQueryWordList* highlight, TQueryWordList* negated, std::int32_t* count,
                     std::vector<std::int32_t>* documents) {
    TTokenList tokens;
    if (!TokenizeQuery(query, tokens)) {
        return false;
    }
    std::unique_ptr<TMiniSyntaxNode> root = BuildSyntaxTree(tokens);
    if (!root) {
        return false;
    }
    bool evaluated = false;
    chunk.BeginRead();
    try {
        TKeywordDocsList cache;
        evaluated = root->Evaluate(TQueryContext{&chunk, &definitions, &cache}, highlight, negated);
    } catch (...) {
        chunk.EndRead();
        throw;
    }
    chunk.EndRead();
    if (!evaluated) {
        return false;
    }
    TDesktopIndexBits bits;
    bits.Assign(&root->Bits());
    chunk.RemoveDeleted(bits);
    if (documents != nullptr) {
        bits.ToList(*documents);
    }
    if (count != nullptr) {
        *count = documents != nullptr ? static_cast<std::int32_t>(documents->size())
                                      : bits.CountSetBits();
    }
    return true;
}

}  // namespace IndexEngine
