// What the index keeps for an Outlook Express message (its body, its folder file and the
// message's reference) and the message found again from it: the body written for the preview,
// the message's source saved as an ".eml" file, one part saved into a folder.
// Thread-safe: no shared state (saving as ".eml" asks the UI thread's temporary-files clerk).
#pragma once

#include <memory>
#include <string>

#include "readers/oe/OutlookExpressStore.h"
#include "vcl/Stream.h"

namespace search::email {

// The document data: "kind|n|body (n bytes)|folder file|reference".
struct TOutlookExpressData {
    std::string kind;
    std::string body;
    std::string messageFile;
    std::string reference;
};
// False when a field is missing (a body length past the end is cut to what is there).
bool SplitOutlookExpressData(const std::string& data, TOutlookExpressData& fields);

// The stored body into the stream ("text/plain" for a ".txt" kind, else "text/html"); false
// when the data cannot be read.
bool WriteOutlookExpressBody(const std::string& data, vcl::TStream& stream, std::string& mimeType);

// The message the reference names in its folder file ("messageid:", "messageindex:" or the
// message's unique key; any "|" tail ignored); null when none.
std::unique_ptr<Readers::TOutlookExpressSMMessage> FindOutlookExpressMessage(
    const std::string& data);

// The message's source in a new temporary ".eml" file; empty when the message is missing or its
// body cannot be read. UI thread (the temporary-files clerk).
std::string SaveOutlookExpressMessageAsEml(const std::string& data);

// An attached message (its own bytes, as "OEMessage.eml") or an attachment (its data, under its
// escaped name) written into the folder; empty for another part or a failure.
std::string SaveOutlookExpressPart(Readers::TOutlookExpressBodyPart& part,
                                   const std::string& folder);

}  // namespace search::email
