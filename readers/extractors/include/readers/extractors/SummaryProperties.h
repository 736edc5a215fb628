// The summary properties that every indexed file may contribute: here they come from the
// summary-information property set of compound documents (Office files), read through the
// compound-document reader, as the lines "NTFSTitle=...", "NTFSSubject=", "NTFSAuthor=",
// "NTFSKeywords=" and "NTFSComments=". Thread-safe: no state.
#pragma once

#include <string>

#include "vcl/Strings.h"

namespace Readers {

// Whether the file starts with the compound-document signature.
bool IsCompoundDocument(const std::string& fileName);

// Appends the non-empty summary texts of the file (in the ANSI code page) as name=value lines.
// Nothing for a missing file, a file that is no compound document, one without a summary or
// one larger than 64 MiB; never raises.
void ReadNtfsSummaryProperties(const std::string& fileName, vcl::TStrings& lines);
// The same from a file open for reading (by positioned reads: its offset is left alone).
void ReadNtfsSummaryProperties(int fd, vcl::TStrings& lines);

}  // namespace Readers
