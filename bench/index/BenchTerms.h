// The terms that our index makes of a text or of a file name (its word separators, then the
// folding that the field's flags ask for), so that the other engines are given the very same
// terms and every engine answers a query over the same words.
// Thread-safe: pure functions over tables that are built once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IndexBench {

// UTF-8 terms of the document text, in their order (one position each).
std::vector<std::string> TextTerms(const std::u16string& text);
// UTF-8 terms of a file name.
std::vector<std::string> NameTerms(const std::u16string& name);

}  // namespace IndexBench
