// The query language's syntax tree and its evaluation against one chunk: AND binds tighter than
// OR, terms without an operator are ANDed, NOT and EXCEPT negate the operand that follows,
// parentheses group; words, phrases (matched by positions), prefixes and field clauses are
// looked up in the keywords database with the folding and stemming of the field.
// Thread-safe per call: a tree, its lookup cache and its lists belong to one call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "index/DesktopIndexBits.h"
#include "index/KeywordsDB.h"
#include "index/QueryTokenizer.h"

namespace IndexEngine {

class TDesktopIndexChunk;
class TDesktopIndexCustomFieldsDefinitionsList;

using TQueryWordList = std::vector<std::string>;

// Bits of earlier lookups of one query, by operator, field name and prepared text.
using TKeywordDocsList =
    std::map<std::tuple<std::uint8_t, std::string, std::string>, TDesktopIndexBits>;

struct TQueryContext {
    TDesktopIndexChunk* chunk;
    const TDesktopIndexCustomFieldsDefinitionsList* definitions;
    TKeywordDocsList* cache;
};

class TMiniSyntaxNode {
public:
    virtual ~TMiniSyntaxNode() = default;
    // False when the query cannot be evaluated; the bits then mean nothing.
    virtual bool Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                          TQueryWordList* negated) = 0;
    // A stable canonical text of the tree: AND(a, b), OR(...), NOT(x), ALL, "a b" for a phrase,
    // @Field<op>value for a clause.
    virtual std::string Describe() const = 0;
    const TDesktopIndexBits& Bits() const { return m_bits; }

protected:
    TDesktopIndexBits m_bits;
};

// The postings of one keyword node, looked up but not read: one per word (a phrase has several,
// matched by positions).
struct TPreparedTerm {
    std::vector<TKeywordPostings> words;
    bool phrase = false;
};

// Free words, phrases and field clauses.
class TMiniCustomFieldSyntaxNode : public TMiniSyntaxNode {
public:
    enum class TPrepared { kFailed, kEvaluated, kPostings };
    // The first half of Evaluate for an AND that orders its words: the words prepared and
    // reported for highlighting, then the node's bits from the cache (kEvaluated), or the
    // postings of its look-up (kPostings); kFailed when Evaluate would answer false.
    TPrepared Prepare(const TQueryContext& context, TQueryWordList* highlight, TPreparedTerm& term);
    TMiniCustomFieldSyntaxNode(std::string keyword, std::uint8_t phrase, std::string fieldName,
                               std::uint8_t op)
        : m_keyword(std::move(keyword)),
          m_phrase(phrase),
          m_fieldName(std::move(fieldName)),
          m_op(op) {}
    bool Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                  TQueryWordList* negated) override;
    std::string Describe() const override;

private:
    bool PrepareKeyword(const TQueryContext& context, std::uint32_t flags,
                        std::vector<std::u16string>& words, std::string& prepared,
                        bool& phrase) const;
    bool LookUpKeyword(const TQueryContext& context, std::uint32_t flags,
                       const std::vector<std::u16string>& words, bool phrase);
    // The look-up's postings; kEvaluated when it finds no documents without reading (the bits
    // are then emptied).
    TPrepared PreparePostings(const TQueryContext& context, std::uint32_t flags,
                              const std::vector<std::u16string>& words, bool phrase,
                              TPreparedTerm& term);
    std::uint32_t FlagsOf(const TQueryContext& context) const;

    std::string m_keyword;
    std::uint8_t m_phrase;
    std::string m_fieldName;
    std::uint8_t m_op;
};

class TMiniAllSyntaxNode : public TMiniSyntaxNode {
public:
    bool Evaluate(const TQueryContext& context, TQueryWordList*, TQueryWordList*) override;
    std::string Describe() const override { return "ALL"; }
};

class TMiniSubtreeSyntaxNode : public TMiniSyntaxNode {
public:
    explicit TMiniSubtreeSyntaxNode(std::unique_ptr<TMiniSyntaxNode> root)
        : m_root(std::move(root)) {}
    bool Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                  TQueryWordList* negated) override;
    std::string Describe() const override { return m_root->Describe(); }

private:
    std::unique_ptr<TMiniSyntaxNode> m_root;
};

class TMiniNotSyntaxNode : public TMiniSyntaxNode {
public:
    explicit TMiniNotSyntaxNode(std::unique_ptr<TMiniSyntaxNode> child)
        : m_child(std::move(child)) {}
    bool Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                  TQueryWordList* negated) override;
    std::string Describe() const override { return "NOT(" + m_child->Describe() + ")"; }
    TMiniSyntaxNode* Child() const { return m_child.get(); }

private:
    std::unique_ptr<TMiniSyntaxNode> m_child;
};

class TMiniParentSyntaxNode : public TMiniSyntaxNode {
public:
    TMiniParentSyntaxNode(bool isAnd, std::vector<std::unique_ptr<TMiniSyntaxNode>> children)
        : m_and(isAnd), m_children(std::move(children)) {}
    bool Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                  TQueryWordList* negated) override;
    std::string Describe() const override;

private:
    bool EvaluateAnd(const TQueryContext& context, TQueryWordList* highlight,
                     TQueryWordList* negated);

    bool m_and;
    std::vector<std::unique_ptr<TMiniSyntaxNode>> m_children;
};

// The documents (ascending) that every term holds, its phrases matched by positions: the
// postings read from the rarest up. REQUIRES: the chunk's read access.
void IntersectTerms(TDesktopIndexChunk& chunk, const std::vector<const TPreparedTerm*>& terms,
                    std::vector<std::int32_t>& documents);

// The root, or null for a token list that breaks the grammar.
std::unique_ptr<TMiniSyntaxNode> BuildSyntaxTree(const TTokenList& tokens);

// False when the text does not tokenize, parse or evaluate; else the matching live documents in
// ascending order (when a list is given) and their count.
bool RunQueryOnChunk(const std::string& query, TDesktopIndexChunk& chunk,
                     const TDesktopIndexCustomFieldsDefinitionsList& definitions,
                     TQueryWordList* highlight, TQueryWordList* negated, std::int32_t* count,
                     std::vector<std::int32_t>* documents);

}  // namespace IndexEngine
