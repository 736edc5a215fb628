// What the mail crawlers and commanders take from a parsed message: the body part to index or
// show, and the names and addresses of "Name <address>" texts and of ";"-separated lists.
// Thread-safe: pure functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "readers/mail/MboxMessages.h"

namespace Readers {

// "Name <address>": the name (trimmed, double quotes removed; the address when it is empty) and
// the address. Any other text is the name as it stands, with an empty address.
void SplitEmailAddress(const std::string& text, std::string& name, std::string& address);

// Each ";"-separated piece through SplitEmailAddress: names joined with "; " (empty pieces keep
// their place), each address after one blank.
void SplitEmailAddressList(const std::string& text, std::string& addresses, std::string& names);

// The first HTML part, else the first plain text part (not a part derived from it), else -1.
std::int32_t FindMessageBodyPart(const std::vector<std::unique_ptr<TMBOXMessageBodyPart>>& parts,
                                 bool& isHTML);

}  // namespace Readers
