/*
 * This code turns the tokens of a query into a tree and finds the matching documents in one index
 * chunk. RunQueryOnChunk drives it: tokenize, build the tree, evaluate it under the chunk's read
 * access, then remove deleted documents. Each node leaves its result as a bit set with one bit per
 * document ID. Keyword nodes first prepare words and postings, so that an AND or a single-keyword
 * query can intersect posting lists instead of whole bit sets. Lists of words to highlight, and of
 * negated words, are collected on the way.
 */
#include "index/QuerySyntaxTree.h"

#include <algorithm>

#include "Zem/EscapeString.h"
#include "Zem/WideLowerCase.h"
#include "index/CustomFieldClause.h"
#include "index/CustomFields.h"
#include "index/IndexChunk.h"
#include "index/QueryErrors.h"
#include "index/Stemmer.h"
#include "index/WordSeparators.h"
#include "platform/Locale.h"

namespace IndexEngine {

namespace {

// The set becomes just large enough for the highest ID: {2, 5} gives size 6 and an empty list size
// 0. Code that inverts such a set must therefore grow it to the document count first.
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

// Whether some position p of the first word has word w at p + w for every further word.
bool PositionsFollow(const std::vector<TDesktopIndexPositionsList>& positions) {
    // The lists must be sorted, because the further words are found by binary search, and there
    // must be at least one list. With {3, 9}, {4, 20} and {5}, p = 3 finds 4 and 5 and the phrase
    // matches.
    for (std::int32_t p : positions[0]) {
        bool ok = true;
        for (std::size_t w = 1; w < positions.size() && ok; ++w) {
            ok = std::binary_search(positions[w].begin(), positions[w].end(),
                                    p + static_cast<std::int32_t>(w));
        }
        if (ok) {
            return true;
        }
    }
    return false;
}

const char* OperatorText(std::uint8_t op) {
    static const char* const kTexts[] = {"=", "<>", "<", "<=", ">", ">=", ".="};
    return op < 7 ? kTexts[op] : "?";
}

// Recursive descent over the tokens, giving the trees of the operator-stack grammar.
class TreeBuilder {
public:
    explicit TreeBuilder(const TTokenList& tokens) : m_tokens(tokens) {}

    // Every token must be used up. A stray closing parenthesis ends ParseOr early, leaves m_pos
    // short of the end and makes the whole query invalid, as does an empty token list.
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
    // There is no bounds check here, so callers test AtEnd first.
    TTokenKind Peek() const { return m_tokens[m_pos]->Kind(); }
    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    static bool StartsOperand(TTokenKind kind) {
        return kind == TTokenKind::kExpression || kind == TTokenKind::kCustomField ||
               kind == TTokenKind::kAll || kind == TTokenKind::kNot ||
               kind == TTokenKind::kParenOpen;
    }

    // OR binds weakest: a b OR c gives OR(AND(a, b), c). A single operand is returned as it is, so
    // a parent node built here has at least two children, which its evaluation relies on when it
    // takes the first child's bits.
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
        // Two operands side by side are joined as if AND stood between them. The loop stops at OR,
        // at a closing parenthesis or at the end, and leaves that token to the caller.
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
        // A loop, not recursion, takes the run of NOTs, so a long run does not deepen the stack.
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
                // Plain text becomes a field node with an empty field name and operator 0. The
                // empty name is what later selects the document text and its flags.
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
                // Each level of parentheses is a level of this descent: bounded.
                if (m_depth >= kMaxQueryNesting) {
                    return nullptr;
                }
                ++m_pos;
                ++m_depth;
                auto inner = ParseOr();
                --m_depth;
                // ParseOr stops at the first token it cannot use. Unless that is the closing
                // parenthesis, the group is broken and the whole parse fails.
                if (!inner || AtEnd() || Peek() != TTokenKind::kParenClose) {
                    return nullptr;
                }
                ++m_pos;
                // Parentheses keep a node of their own, so EvaluateAnd does not see a keyword
                // inside them and takes the group's bits instead.
                return std::make_unique<TMiniSubtreeSyntaxNode>(std::move(inner));
            }
            default:
                return nullptr;
        }
    }

    // Only a reference is held, so the token list has to outlive the builder.
    const TTokenList& m_tokens;
    std::size_t m_pos = 0;
    std::int32_t m_depth = 0;
};

}  // namespace

// Finds the documents that hold every word of every term, with the words of each phrase at
// consecutive positions. First the posting lists narrow the documents down, then the phrases are
// checked on those that remain. The caller must hold the chunk's read access, and the terms must
// stay in place during the call.
void IntersectTerms(TDesktopIndexChunk& chunk, const std::vector<const TPreparedTerm*>& terms,
                    std::vector<std::int32_t>& documents) {
    documents.clear();
    // One word of one term. The two indexes lead back to its slot in positions after the sort has
    // mixed the terms.
    struct Constraint {
        const TKeywordPostings* postings;
        std::int64_t count;
        std::size_t term;
        std::size_t word;
    };
    std::vector<Constraint> constraints;
    for (std::size_t t = 0; t < terms.size(); ++t) {
        for (std::size_t w = 0; w < terms[t]->words.size(); ++w) {
            const TKeywordPostings& postings = terms[t]->words[w];
            constraints.push_back(Constraint{&postings, postings.Count(), t, w});
        }
    }
    if (constraints.empty()) {
        return;
    }
    // Starting from the rarest word keeps the list short, since later words can only remove
    // documents: counts 900, 12 and 300 are taken as 12, 300, 900. Equal counts keep their query
    // order.
    std::stable_sort(constraints.begin(), constraints.end(),
                     [](const Constraint& a, const Constraint& b) { return a.count < b.count; });
    // After the sort the smallest count is first, so one word without postings settles the whole
    // intersection before anything is read.
    if (constraints[0].count == 0) {
        return;
    }
    // The positions values of the phrase words, one per remaining document, kept in step.
    std::vector<std::vector<std::vector<std::uint32_t>>> positions(terms.size());
    // All slots get their final size here, before pointers to them are collected in alongside; a
    // later resize of these vectors would leave those pointers dangling.
    for (std::size_t t = 0; t < terms.size(); ++t) {
        if (terms[t]->phrase) {
            positions[t].resize(terms[t]->words.size());
        }
    }
    std::vector<std::vector<std::uint32_t>*> alongside;
    for (std::size_t c = 0; c < constraints.size(); ++c) {
        const Constraint& constraint = constraints[c];
        std::vector<std::uint32_t>* wanted =
            terms[constraint.term]->phrase ? &positions[constraint.term][constraint.word] : nullptr;
        if (c == 0) {
            chunk.ReadPostingDocs(*constraint.postings, documents, wanted);
        } else {
            // The lists in alongside are handed over so that their entries are dropped together
            // with the documents. Otherwise entry i would no longer belong to document i.
            chunk.FilterByPostings(*constraint.postings, documents, wanted, alongside);
        }
        if (documents.empty()) {
            return;
        }
        // The word's own list joins only after the call that fills it, and from then on it is
        // filtered with the others.
        if (wanted != nullptr) {
            alongside.push_back(wanted);
        }
    }
    if (std::none_of(terms.begin(), terms.end(),
                     [](const TPreparedTerm* term) { return term->phrase; })) {
        return;  // no positions to match
    }
    // Only the documents that every word holds get their positions read, a run of documents'
    // lists at a time in file order. The evaluation holds the chunk's read access throughout.
    constexpr std::size_t kPrefetchDocuments = 512;
    std::vector<TDesktopIndexPositionsList> decoded;
    TPositionsPrefetch prefetch;
    std::vector<std::uint32_t> values;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // With 1200 documents, the blocks start at 0, 512 and 1024, and the last one ends at 1200.
        if (i % kPrefetchDocuments == 0) {
            // The vector was moved from in the previous block, so clearing it brings it back to a
            // known state before it is filled again.
            values.clear();
            const std::size_t last = std::min(documents.size(), i + kPrefetchDocuments);
            // Terms that are not phrases have no slots in positions and add nothing here.
            for (std::size_t t = 0; t < terms.size(); ++t) {
                for (const std::vector<std::uint32_t>& coded : positions[t]) {
                    values.insert(values.end(), coded.begin() + static_cast<std::ptrdiff_t>(i),
                                  coded.begin() + static_cast<std::ptrdiff_t>(last));
                }
            }
            chunk.PrefetchPositions(std::move(values), prefetch);
        }
        bool match = true;
        // Each phrase has to match in the document; the first one that fails ends the check.
        for (std::size_t t = 0; t < terms.size() && match; ++t) {
            if (!terms[t]->phrase) {
                continue;
            }
            decoded.resize(terms[t]->words.size());
            for (std::size_t w = 0; w < decoded.size(); ++w) {
                chunk.ReadPositions(positions[t][w][i], prefetch, decoded[w]);
            }
            match = PositionsFollow(decoded);
        }
        if (match) {
            // Matches are packed toward the front of the same vector. kept never exceeds i, so no
            // unread document is overwritten, and positions stays untouched so that index i
            // remains right for it.
            documents[kept++] = documents[i];
        }
    }
    documents.resize(kept);
}

// The result is null when the list is empty or does not form a valid query.
std::unique_ptr<TMiniSyntaxNode> BuildSyntaxTree(const TTokenList& tokens) {
    return TreeBuilder(tokens).Build();
}

// A plain word shows as itself and a phrase in quotes. Field Size with operator 5 and value 10
// gives @Size>=10.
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

// The set covers every document ID of the chunk, deleted ones included; RunQueryOnChunk takes
// those out at the end.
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

// Negation swaps the two word lists: in NOT (a NOT b), a goes to the negated words and b to the
// highlighted ones. The child fills local lists, so nothing is passed on if it fails.
bool TMiniNotSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                                  TQueryWordList* negated) {
    TQueryWordList childHighlight;
    TQueryWordList childNegated;
    if (!m_child->Evaluate(context, &childHighlight, &childNegated)) {
        return false;
    }
    m_bits.Assign(&m_child->Bits());
    // The child's set may end at its highest document, so it is grown before the inversion. In a
    // chunk of 10 documents, a child holding only document 2 may have size 3; without the growth,
    // documents 3 to 9 would be missing from the result.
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
    if (m_and) {
        return EvaluateAnd(context, highlight, negated);
    }
    // For an OR, every child is evaluated before the bits are joined, and one failed child fails
    // the whole node.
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

// An AND prepares every keyword child and every negated one (in order, so that highlighting and
// failures stay as they were), intersects the postings from the rarest up, drops the documents
// of the negated words, and combines the result with the bits of the other children.
bool TMiniParentSyntaxNode::EvaluateAnd(const TQueryContext& context, TQueryWordList* highlight,
                                        TQueryWordList* negated) {
    using TPrepared = TMiniCustomFieldSyntaxNode::TPrepared;
    // Sized once and not resized later, because prepared and excluded point into this vector and
    // the position of a term also gives its child's index. The same holds for complements, which
    // evaluated points into.
    std::vector<TPreparedTerm> terms(m_children.size());
    std::vector<const TPreparedTerm*> prepared;
    std::vector<const TPreparedTerm*> excluded;
    // The complements computed here for negated words whose bits were at hand.
    std::vector<TDesktopIndexBits> complements(m_children.size());
    std::vector<const TDesktopIndexBits*> evaluated;
    auto complement = [&](TDesktopIndexBits& bits) {
        bits.SetSize(std::max(bits.Size(), context.chunk->GetDocumentIDCount()));
        bits.Invert();
    };
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        TMiniSyntaxNode* child = m_children[i].get();
        if (auto* keyword = dynamic_cast<TMiniCustomFieldSyntaxNode*>(child)) {
            // Postings are only noted here and read later, once all words are known and can be
            // ordered by count. A child that already has its bits, from the cache or for an
            // unknown field, is combined at the end.
            switch (keyword->Prepare(context, highlight, terms[i])) {
                case TPrepared::kFailed:
                    return false;
                case TPrepared::kEvaluated:
                    evaluated.push_back(&keyword->Bits());
                    break;
                case TPrepared::kPostings:
                    prepared.push_back(&terms[i]);
                    break;
            }
            continue;
        }
        // Only a NOT directly above a keyword is handled here. NOT (a) has a parenthesis node
        // between the two and goes through the general Evaluate below.
        auto* negation = dynamic_cast<TMiniNotSyntaxNode*>(child);
        auto* keyword = negation != nullptr
                            ? dynamic_cast<TMiniCustomFieldSyntaxNode*>(negation->Child())
                            : nullptr;
        if (keyword != nullptr) {
            // As the NOT node does: the word's highlighting goes to the negation list.
            TQueryWordList childHighlight;
            const TPrepared result = keyword->Prepare(context, &childHighlight, terms[i]);
            if (result == TPrepared::kFailed) {
                return false;
            }
            if (negated != nullptr) {
                negated->insert(negated->end(), childHighlight.begin(), childHighlight.end());
            }
            // A single negated word can be subtracted through its postings alone. A phrase cannot:
            // a document that holds all its words but not in sequence must stay, so the phrase is
            // matched in full and then complemented.
            if (result == TPrepared::kPostings && !terms[i].phrase) {
                excluded.push_back(&terms[i]);
                continue;
            }
            if (result == TPrepared::kEvaluated) {
                // The bits are copied before they are inverted, because they belong to the child.
                complements[i].Assign(&keyword->Bits());
            } else {
                std::vector<std::int32_t> documents;
                IntersectTerms(*context.chunk, {&terms[i]}, documents);
                SetFromList(complements[i], documents);
            }
            complement(complements[i]);
            evaluated.push_back(&complements[i]);
            continue;
        }
        if (!child->Evaluate(context, highlight, negated)) {
            return false;
        }
        evaluated.push_back(&child->Bits());
    }
    if (prepared.empty()) {
        // Nothing to start the intersection from: the negated words become complements.
        for (const TPreparedTerm* term : excluded) {
            // The distance from the start of terms is the child's index, which picks the matching
            // slot in complements.
            TDesktopIndexBits& bits = complements[static_cast<std::size_t>(term - terms.data())];
            context.chunk->ReadPostingBits(term->words[0], bits);
            complement(bits);
            evaluated.push_back(&bits);
        }
        // Each child has gone into one of the three lists. With prepared empty and the excluded
        // words just added as complements, evaluated holds an entry for every child and the first
        // one exists.
        m_bits.Assign(evaluated[0]);
        for (std::size_t i = 1; i < evaluated.size(); ++i) {
            m_bits.AndWith(*evaluated[i]);
        }
        return true;
    }
    // One plain word with nothing to subtract needs no list of documents; its postings go straight
    // into the bits.
    if (prepared.size() == 1 && !prepared[0]->phrase && excluded.empty()) {
        context.chunk->ReadPostingBits(prepared[0]->words[0], m_bits);
    } else {
        std::vector<std::int32_t> documents;
        IntersectTerms(*context.chunk, prepared, documents);
        for (const TPreparedTerm* term : excluded) {
            if (documents.empty()) {
                break;
            }
            // The last argument, false, reverses the filter, so documents holding the word are
            // dropped: {1, 4, 7} with a negated word in 4 leaves {1, 7}. No positions are needed
            // any more, so no lists go along.
            context.chunk->FilterByPostings(term->words[0], documents, nullptr, {}, false);
        }
        SetFromList(m_bits, documents);
    }
    for (const TDesktopIndexBits* bits : evaluated) {
        m_bits.AndWith(*bits);
    }
    return true;
}

// Turns the keyword into the words to look up, following the flags of its field, and joins them in
// prepared for the cache key. The result is false when no searchable word remains, which makes the
// query fail. phrase may come back false for a quoted keyword.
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
    // Values of integer and date fields stay one trimmed word: they are not folded, split, stemmed
    // or given a prefix mark.
    if (def != nullptr && (def->kind == kIntegerKind || def->kind == kDateKind)) {
        phrase = false;
        words.push_back(platform::AnsiToWide(TrimText(m_keyword)));
    } else {
        std::u16string value = platform::AnsiToWide(m_keyword);
        // Keeping the case wins over lower-casing, and folding applies when neither flag is set.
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
            // Splitting happens only where the flags include positions. Without them a quoted text
            // such as "red car" falls to the branch below and is looked up as one single word.
            SplitWideTextIntoWords(value.data(), static_cast<std::int32_t>(value.size()), false,
                                   split);
            words.assign(split.begin(), split.end());
        } else {
            words.push_back(platform::AnsiToWide(TrimText(platform::WideToAnsi(value))));
            // A blank keyword outside a field clause leaves no words, so the method ends with
            // false.
            if (words.back().empty()) {
                words.clear();
            }
        }
        // A quoted single word in a field clause counts as a plain word, so the prefix handling
        // applies to it. In free text the phrase mark stays, which keeps "car" from being widened
        // to a prefix search.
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
        // Several words can only be matched as a phrase for equality, so a clause such as
        // @Title<"red car" is refused when its value splits into two words.
        if (named && words.size() > 1 && m_op != 0) {
            words.clear();
        }
    }
    prepared.clear();
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The line break keeps the words red and car apart from the single word "red car" in the
        // cache key.
        prepared += (i > 0 ? "\n" : "") + platform::WideToAnsi(words[i]);
    }
    return !words.empty();
}

std::uint32_t TMiniCustomFieldSyntaxNode::FlagsOf(const TQueryContext& context) const {
    if (m_fieldName.empty()) {
        return context.definitions->GetFlags();
    }
    const std::int32_t id = context.definitions->IDOfName(m_fieldName);
    const TDesktopIndexCustomFieldDefinition* def =
        id >= 0 ? context.definitions->FindDefinition(id) : nullptr;
    // An unknown field still gets flags so that its keyword can be prepared; PreparePostings then
    // gives it no documents instead of an error.
    return def != nullptr ? def->flags : 1;
}

// Does the work up to the point of reading postings. kPostings means term is filled and the caller
// has to read it, kEvaluated means the result is already in m_bits, and kFailed ends the query.
// Unlike Evaluate, it looks into the cache but does not add to it.
TMiniCustomFieldSyntaxNode::TPrepared TMiniCustomFieldSyntaxNode::Prepare(
    const TQueryContext& context, TQueryWordList* highlight, TPreparedTerm& term) {
    const std::uint32_t flags = FlagsOf(context);
    std::vector<std::u16string> words;
    std::string prepared;
    bool phrase = false;
    if (!PrepareKeyword(context, flags, words, prepared, phrase)) {
        return TPrepared::kFailed;
    }
    // Words are added before the cache is asked, so a cached result still highlights. Only words
    // searched in the document text count, not field values.
    if (m_fieldName.empty() && highlight != nullptr) {
        for (const auto& word : words) {
            highlight->push_back(platform::WideToAnsi(word));
        }
    }
    if (context.cache != nullptr) {
        auto it = context.cache->find(std::make_tuple(m_op, m_fieldName, prepared));
        if (it != context.cache->end()) {
            m_bits.Assign(&it->second);
            return TPrepared::kEvaluated;
        }
    }
    return PreparePostings(context, flags, words, phrase, term);
}

bool TMiniCustomFieldSyntaxNode::Evaluate(const TQueryContext& context, TQueryWordList* highlight,
                                          TQueryWordList*) {
    const std::uint32_t flags = FlagsOf(context);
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
    // The result is stored under the operator, the field name and the prepared words, so a repeat
    // of the clause elsewhere in the tree is copied instead of read again.
    if (context.cache != nullptr) {
        (*context.cache)[key].Assign(&m_bits);
    }
    return true;
}

TMiniCustomFieldSyntaxNode::TPrepared TMiniCustomFieldSyntaxNode::PreparePostings(
    const TQueryContext& context, std::uint32_t flags, const std::vector<std::u16string>& words,
    bool phrase, TPreparedTerm& term) {
    // The bits are emptied first, because the return for an unknown field below hands them out as
    // its result.
    m_bits.SetSize(0);
    const std::uint32_t mode = flags & kWordModeMask;
    std::int32_t op = m_op;
    // In prefix mode PrepareKeyword has already put "*" on plain words, so the prefix is looked up
    // as a key of its own by equality. In the other modes a plain equality search becomes a prefix
    // search if the short-prefix flag is set.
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
            return TPrepared::kEvaluated;  // an unknown field gives no documents
        }
    }
    term.words.clear();
    // The number of words decides, not the quotes: a single quoted word needs no positions.
    term.phrase = words.size() > 1;
    if (words.size() == 1) {
        std::u16string word = words[0];
        // A prefix of one or two ASCII characters is looked up as a key ending in "*" instead of
        // as a prefix search: ca becomes ca*, while car keeps the prefix operator.
        if (op == kOpPrefix && mode == kWordModeExact && (flags & kFlagShortPrefixes) != 0 &&
            (word.size() == 1 || word.size() == 2) &&
            std::all_of(word.begin(), word.end(), [](char16_t c) { return c < 128; })) {
            word += u"*";
            op = kOpEqual;
        }
        term.words.emplace_back();
        if (!context.chunk->PrepareField(fieldID, word, op, false, term.words.back())) {
            return TPrepared::kFailed;
        }
        return TPrepared::kPostings;
    }
    // A phrase: documents holding every word with positions, then the words at consecutive
    // positions.
    term.words.resize(words.size());
    // Each word of a phrase is looked up by equality and with positions, so no word inside a
    // phrase is widened to a prefix.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!context.chunk->PrepareField(fieldID, words[i], kOpEqual, true, term.words[i])) {
            return TPrepared::kFailed;
        }
    }
    return TPrepared::kPostings;
}

// Carries a keyword through to finished bits: one word is read directly, and a phrase goes through
// IntersectTerms as the only term. For an unknown field the empty bits from PreparePostings are
// the result.
bool TMiniCustomFieldSyntaxNode::LookUpKeyword(const TQueryContext& context, std::uint32_t flags,
                                               const std::vector<std::u16string>& words,
                                               bool phrase) {
    TPreparedTerm term;
    switch (PreparePostings(context, flags, words, phrase, term)) {
        case TPrepared::kFailed:
            return false;
        case TPrepared::kEvaluated:
            return true;
        case TPrepared::kPostings:
            break;
    }
    if (!term.phrase) {
        context.chunk->ReadPostingBits(term.words[0], m_bits);
        return true;
    }
    std::vector<std::int32_t> documents;
    IntersectTerms(*context.chunk, {&term}, documents);
    SetFromList(m_bits, documents);
    return true;
}

// Returns false when the text cannot be tokenized, the tokens form no tree or a keyword fails;
// count and documents are then left alone, though the word lists may already have entries. Each of
// the four output pointers may be null.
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
    // A query of one word or phrase gets its documents as a list, without bit sets sized to the
    // whole chunk.
    bool listed = false;
    std::vector<std::int32_t> listedDocuments;
    // Read access has to be given back on every path, so the handler below ends it before passing
    // the exception on.
    chunk.BeginRead();
    try {
        // The cache lives for this one call, since its bit sets hold document IDs of this chunk
        // only.
        TKeywordDocsList cache;
        const TQueryContext context{&chunk, &definitions, &cache};
        auto* keyword = dynamic_cast<TMiniCustomFieldSyntaxNode*>(root.get());
        if (keyword != nullptr) {
            TPreparedTerm term;
            const auto prepared = keyword->Prepare(context, highlight, term);
            evaluated = prepared != TMiniCustomFieldSyntaxNode::TPrepared::kFailed;
            // If the keyword was settled without postings, as for an unknown field, listed stays
            // false and the bits are used below.
            if (prepared == TMiniCustomFieldSyntaxNode::TPrepared::kPostings) {
                IntersectTerms(chunk, {&term}, listedDocuments);
                listed = true;
            }
        } else {
            evaluated = root->Evaluate(context, highlight, negated);
        }
    } catch (...) {
        chunk.EndRead();
        throw;
    }
    chunk.EndRead();
    if (!evaluated) {
        return false;
    }
    if (listed) {
        // The postings may still name deleted documents, so they are removed before anything is
        // counted.
        chunk.RemoveDeleted(listedDocuments);
        // The size is taken before the list is moved out below.
        if (count != nullptr) {
            *count = static_cast<std::int32_t>(listedDocuments.size());
        }
        if (documents != nullptr) {
            *documents = std::move(listedDocuments);
        }
        return true;
    }
    TDesktopIndexBits bits;
    // The deleted documents are removed from a copy, which leaves the bits of the root node as
    // evaluated.
    bits.Assign(&root->Bits());
    chunk.RemoveDeleted(bits);
    if (documents != nullptr) {
        bits.ToList(*documents);
    }
    // If a list was asked for, its length is the count; otherwise the set bits are counted and no
    // list is built.
    if (count != nullptr) {
        *count = documents != nullptr ? static_cast<std::int32_t>(documents->size())
                                      : bits.CountSetBits();
    }
    return true;
}

}  // namespace IndexEngine
