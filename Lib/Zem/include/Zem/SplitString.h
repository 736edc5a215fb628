// Joining a string list into one text with a separator and splitting a text back into a list:
// how single settings values hold lists of names.
// Thread-safe: pure functions over the caller's lists.
#pragma once

#include <string>

#include "vcl/Strings.h"

namespace Zem {

// The list's strings in order with separator between them; an empty list gives "".
void JoinStrings(const vcl::TStrings& list, const std::string& separator, std::string& text);
// Appends the pieces of text between separators: one more piece than separators, so an empty
// text gives one empty piece.
void SplitString(const std::string& text, char separator, vcl::TStrings& list);

}  // namespace Zem
