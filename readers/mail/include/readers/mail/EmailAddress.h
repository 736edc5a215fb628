// The syntax check of an e-mail address in the address form of RFC 822 (local part, "@",
// domain): characters only, no look-up of the domain.
// Thread-safe: a pure function.
#pragma once

#include <string>

namespace Readers {

// An empty text is invalid; with requireDotInDomain the domain needs a "." outside any
// domain literal.
bool IsValidEmailAddress(const std::string& text, bool requireDotInDomain);

}  // namespace Readers
