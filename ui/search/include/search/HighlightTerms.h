// The terms of a query that the result rows and the preview highlight: the words and phrases
// that no NOT excludes, and the values of field clauses of chosen fields. Pure functions over
// the query tokenizer; they keep no state.
#pragma once

#include <string>
#include <vector>

#include "index/QueryTokenizer.h"
#include "search/ResultFrame.h"

namespace search {

// Its words and phrases that no NOT (nor a NOT before their group) excludes, and the values of
// the field clauses whose field names customFieldNames holds (compared ignoring case); terms of
// one character are left out, a term given twice with the same phrase flag is listed once. A
// trailing "*" (a prefix search) is not part of the term.
bool CollectHighlightTerms(const IndexEngine::TTokenList& tokens,
                           const std::vector<std::string>* customFieldNames,
                           THighlightTerms& terms);
// The same from a query text; none when it does not tokenise.
THighlightTerms QueryHighlightTerms(const std::string& text);

}  // namespace search
