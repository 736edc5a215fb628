// Whether the mail sources that live in the registry's world can be used: Outlook (configured
// for Office 11.0 down to 9.0) and Outlook Express (version 5 or later, an identity whose
// store holds its folder database).
// Threading: no state; the registry store has its own lock.
#pragma once

#include <cstdint>
#include <string>

namespace Crawlers {

bool IsOutlookAvailable();
// The major and minor version of the local-machine value "Current" ("5,6,..."); an entry that
// is not a number counts as 0, a missing value gives 0 and 0.
void GetOutlookExpressVersion(std::int32_t& major, std::int32_t& minor);
bool IsOutlookExpressAvailable();
// The address book of Outlook Express: its version information is in the registry, the
// address-book library that the local-machine key "\SOFTWARE\Microsoft\WAB\DLLPath" names
// exists, Outlook Express has an identity, and the default identity's "Folders.dbx" exists.
bool IsAddressBookAvailable();

}  // namespace Crawlers
