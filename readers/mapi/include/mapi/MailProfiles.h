// Whether Outlook is installed and set up, read from the registry before anything touches the
// messaging interface; the default profile's name; the program's entry as a messaging client.
// Threading: no state; the registry store has its own lock.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace MailReaders
