// The category file's text ("Updateinfo.ini"): the lines of its [categories] section and the
// fields of each line's value. Outside input: the number and the length of the lines are
// bounded, and a line is taken only when its fields are complete.
// Thread-safe: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "integration/ToolbarCategories.h"

namespace Integration {

// The name=value lines of the [categories] section (at most kMaxCategoryLines, each at most
// kMaxCategoryLineBytes; longer lines are dropped).
constexpr std::size_t kMaxCategoryLines = 1000;
constexpr std::size_t kMaxCategoryLineBytes = 8192;
std::vector<std::pair<std::string, std::string>> ReadCategoryFileLines(const std::string& text);

// The fields of one line's value; false when it has fewer than 10 fields or the display index
// is not a number.
bool ParseCategoryLine(const std::string& name, const std::string& value,
                       TTalvorenToolbarCategory::TFields& fields, std::string& iconUrl);

}  // namespace Integration
