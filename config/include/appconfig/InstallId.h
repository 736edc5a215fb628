// The brand's install id: a GUID text kept in the machine root's key
// "SOFTWARE\ZoderizEderer\<brand short name>" (value "InstallID"), made on first need; and the
// program files of the other brands installed beside this one (their keys' "Path" values).
// The machine root is kept per user here, so the id is one per user and brand.
// Thread-safe: every call works on registry accessors of its own.
#pragma once

#include <string>
#include <vector>

namespace App {

// Used when no id can be read or made.
constexpr char kFixedInstallID[] = "{303840ED-8E02-4578-B688-8F6F725CC469}";

// The stored id; when there is none, one is made and read back; the fixed id when the key
// cannot be opened or the id is still empty then. Never raises.
std::string GetInstallID();
// Makes the id when the key or its value is missing.
void EnsureInstallID();
// Writes a new id (creating the key); registry errors are ignored.
void CreateInstallID();
// The "Path" values of the other brands' keys that name existing files, sorted without case
// and free of duplicates.
void GetInstalledBrandNames(std::vector<std::string>& list);

}  // namespace App
