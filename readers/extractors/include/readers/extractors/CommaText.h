// The comma text of settings that hold lists (extension lists, class names, genres): entries
// separated by commas or blanks, an entry in double quotes kept whole (a doubled quote stands
// for one). Thread-safe: pure functions.
#pragma once

#include <string>
#include <vector>

namespace Readers {

std::vector<std::string> SplitCommaText(const std::string& text);
// Entries joined by commas; an entry holding a blank, a comma or a quote is quoted.
std::string JoinCommaText(const std::vector<std::string>& entries);

}  // namespace Readers
