// Finding a Thunderbird or Eudora message again in its mbox file from the place its crawler
// stored (file, time, offset, length, part path), and writing its parts out as files.
// Thread-safe: no shared state; the folders written into are made by the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "readers/mail/MboxMessages.h"

namespace search::email {

inline constexpr char kThunderbirdSeparator[] = "From - ";
inline constexpr char kEudoraSeparator[] = "From ???@???";

// A result's place, from its document's EmailStoreID ("file|time|offset in hex|length", then
// one decimal part index per field for an attachment). Both mail crawlers store the offset and
// length of the top-level message; the part path leads from its parts, through every embedded
// message, to the result's part.
struct TMboxStoreID {
    std::string file;
    double fileTime = 0;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::vector<std::int32_t> partPath;
};
// False when a field is missing or a number cannot be read.
bool ParseStoreID(const std::string& text, TMboxStoreID& id);

// Whether the separator still begins at the offset and the next one (or the end of the file)
// follows the length, after at most one line end: counted from the offset, or from the end of
// the separator line (Thunderbird's summary counts a message without it).
bool IsMessageAtOffset(const std::string& file, std::int64_t offset, std::int64_t length,
                       const std::string& separator);

// The parsed message at the stored place: null when the file is missing, or when it changed
// and the message is no longer where the index says. With an Eudora attachment folder, the
// converted-attachment lines become binary parts, as the crawler read them.
std::unique_ptr<Readers::TMBOXMessage> LoadStoredMessage(const TMboxStoreID& id,
                                                         const std::string& separator,
                                                         const std::string& eudoraAttachmentFolder);

// The part the part path names, walking the embedded messages; null when the path leads
// nowhere. An empty path names no part.
Readers::TMBOXMessageBodyPart* PartAtPath(Readers::TMBOXMessage& message,
                                          const std::vector<std::int32_t>& path);

// A file name from a message made safe to join to a folder: control characters and
// " * / : < > ? \ | become blanks, blanks at both ends go; empty for a name that is then empty,
// "." or "..".
std::string SafeAttachmentFileName(const std::string& name);

// The name of a part as saving looks for it: an embedded message's subject with ".eml", a
// binary part's file name; empty for other parts.
std::string PartName(const Readers::TMBOXMessageBodyPart& part);

// Depth first through an embedded message's parts: a binary part of that file name or an
// embedded message of that subject; null when none.
Readers::TMBOXMessageBodyPart* FindNamedPart(const std::string& name,
                                             Readers::TMBOXMessageMessageBodyPart& embedded);

// Writes a binary part (its data) or an embedded message (its own bytes, as "<subject>.eml")
// into the folder; the path written, empty for another part, an unsafe name or a failure.
std::string WritePartFile(Readers::TMBOXMessageBodyPart& part, const std::string& folder);

}  // namespace search::email
