// Field IDs of the index schema that the mail and contacts crawlers fill and query (all the
// fields are in index/FieldSchema.h).
// Thread-safe: constants.
#pragma once

#include "index/FieldSchema.h"

// The contact fields, shared by the Outlook, address-book, messenger and Thunderbird contacts.
namespace Crawlers::ContactFields {
using namespace IndexEngine::Fields;
}  // namespace Crawlers::ContactFields

namespace Crawlers::MailFields {
using namespace IndexEngine::Fields;
}  // namespace Crawlers::MailFields

namespace Crawlers {
// The fields' names, for composed queries.
namespace FieldNames = IndexEngine::FieldNames;
}  // namespace Crawlers
