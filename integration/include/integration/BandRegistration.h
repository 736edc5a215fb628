// The search band's and the browser toolbar's registration records in the registry store: the
// class keys, the explorer-bar key, the browser's toolbar value, the band's record in the taskbar
// layout values and the run-once activation entries, with their removal. On this desktop nothing
// reads these records to show a band; they are kept so that install, uninstall and the options
// page see the same state as the band's own host.
// Thread-safe: none; each call is one install step of one process.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Zem/ZemException.h"
#include "platform/RegistryStore.h"

namespace Integration {

// A registry key of a band registration that cannot be opened, created or deleted.
class EIERegKeyError : public Zem::EZemException {
public:
    EIERegKeyError(platform::registry::HKEY root, const std::string& key);
};
class EIERegKeyOpenFailed : public EIERegKeyError {
public:
    using EIERegKeyError::EIERegKeyError;
};
class EIERegKeyDeleteFailed : public EIERegKeyError {
public:
    using EIERegKeyError::EIERegKeyError;
};

// An unexpected error code while checking the rights on a key.
class ECheckKeyPermissionsError : public Zem::EZemWindowsError {
public:
    using Zem::EZemWindowsError::EZemWindowsError;
};

// Whether the key may be opened with the access; with walkUp a missing key is answered for its
// nearest existing parent with the right to create sub-keys added. False when access is
// denied; ECheckKeyPermissionsError for any other failure (a missing key without walkUp).
bool CheckKeyPermissions(platform::registry::HKEY root, const std::string& path,
                         std::uint32_t access, bool walkUp);

enum class TBandKind : std::int32_t {
    VerticalBar = 0,
    HorizontalBar = 1,
    DeskBand = 2,
    BrowserToolbar = 3
};

constexpr char kRunOnceExKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kTaskbarStreamsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Streams\\Desktop";
constexpr char kExplorerBarsKey[] = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Explorer Bars";
constexpr char kBrowserToolbarKey[] = "\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar";
constexpr char kDeskBandGuid[] = "{92A40B0A-740A-4A11-9DDB-70460C6DA383}";
constexpr char kBrowserToolbarGuid[] = "{C5F7A735-70F1-477F-8C36-6FF3C736017B}";

// The band's record in a taskbar layout value (always the built-in class id).
std::array<std::uint8_t, 56> DeskBandRecord();

// The brand's class ids as registry text.
std::string DeskBandClassId();
std::string BrowserToolbarClassId();

// The library's own file: its full path, and its file name alone.
std::string LibraryPath();
void SetLibraryPathForTesting(const std::string& path);
std::string ActivationCommand();
std::string ShortActivationCommand();

// Raise EIERegKeyOpenFailed or EIERegKeyDeleteFailed with the failing key.
void RegisterBand(TBandKind kind, const std::string& classId, const std::string& caption,
                  std::uint64_t barSize, const std::string& serverPath);
void UnregisterBand(const std::string& classId);
bool ExplorerBarKeyExists(const std::string& classId);
bool IsDeskBandRegistered();
// The store has no access rights of its own: registration is always allowed.
bool CanRegisterBands();

// Swallows every failure.
void RegisterDeskBand(bool addRunOnceEntry);
void UninstallDeskBand();

bool FindRunOnceExEntry(const std::string& command);
// True when an activation entry is in place (old or moved entries are rewritten).
bool FixRunOnceExEntries();
void RemoveRunOnceExEntries();

// Appends the band's record to a layout value unless the value holds it already.
void AddBandToTaskbarStream(platform::registry::HKEY root, const std::string& valueName);
void ActivateDeskBand();
void RemoveRunValue(const std::string& name, bool machine);

}  // namespace Integration
