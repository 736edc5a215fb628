// The date grammar: recognises a date text and gives the format that reads it.
#pragma once

#include <string>

namespace Vrel::detail {

// Throws the recogniser's exceptions (antlr::ANTLRException) when the text fits no layout.
std::string RecogniseDateFormat(const std::string& text);

}  // namespace Vrel::detail
