// Whether Outlook is installed and set up, read from the registry before anything touches the
// messaging interface; the default profile's name and its mail account; the program's entry as
// a messaging client.
// Threading: no state; the registry store has its own lock.
#pragma once

#include <cstdint>
#include <string>

namespace Zem {
class TZemRegistry;
}

namespace MailReaders {

// Office versions 0 to 3 (8.0, 9.0, 10.0, 11.0), applications 0 to 5 (Access, Excel, Word,
// Outlook, PowerPoint, Common).
bool IsOfficeAppInstalled(std::int32_t application, std::int32_t version);
bool IsOutlookConfigured(std::int32_t version);
// The gate of every logon: versions 3, 2, 1, 0.
bool IsOutlookConfiguredAnyVersion();
bool IsOutlookConfiguredFromVersion(std::int32_t lowestVersion);
// 3 ... 0 for the newest Outlook whose install folder exists, 4 when none.
std::int32_t GetInstalledOutlookVersion();
bool RegisterMapiApplication(const std::string& fileName);
std::string GetDefaultMapiProfileName();

// A mail account's value into text: binary data as zero-terminated UTF-16 (how a profile keeps
// account values), a string as it is; any other type leaves the text unchanged. A missing
// value raises the registry error.
void ReadAccountRegistryValue(Zem::TZemRegistry& registry, const std::string& name,
                              std::string& text);
// Field 0 to 7 (account name, incoming server, incoming user, sender name or user, e-mail
// address, organization, reply address, outgoing server) of the first account of the profile
// (empty: the default profile), from the store that the installed Outlook keeps accounts in;
// empty when it cannot be read.
void GetMailAccountValue(std::int32_t field, const std::string& profileName, std::string& text);

}  // namespace MailReaders
