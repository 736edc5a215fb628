// The updater's data model: one entry per component or application (from a description, the
// local list or the registry) in component lists, with the GUID lists, application version
// ranges and file dependencies that decide whether an entry can be installed, and the helpers
// over them that the updater's modules share.
// Not thread-safe: the lists belong to the thread that made them (the installer thread reads
// the entries it was given while the UI thread waits on its events).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Object.h"

namespace Services::Update {

enum class TUpdateStatus : std::uint8_t {
    usNone,
    usNotInstalled,
    usInstall,
    usRefresh,
    usNotAvailable,
    usInstalledNewVersionNotAvailable,
    usNewVersionAvailable,
    usCancelled
};

enum class TUpdateFileType : std::uint8_t { ufDisk, ufHttp, ufUnknown };

class TSoftwareComponentItem;
class TSoftwareComponentList;

// GUID texts, sorted, duplicates ignored, searched without regard to letter case; each GUID's
// slot caches the entry that resolves it.
class TGUIDList {
public:
    void Add(const std::string& guid);
    std::int32_t IndexOf(const std::string& guid) const;
    bool Contains(const std::string& guid) const { return IndexOf(guid) >= 0; }
    std::size_t Count() const { return m_items.size(); }
    const std::string& Guid(std::size_t i) const { return m_items[i].first; }
    TSoftwareComponentItem*& Object(std::size_t i) { return m_items[i].second; }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::pair<std::string, TSoftwareComponentItem*>> m_items;
};

struct TApplicationVersion {
    std::string GUID;
    std::int32_t MinVersion = 0;  // 0: no limit
    std::int32_t MaxVersion = 0;
};

struct TFileDependencies {
    std::string FileName;         // may hold path variables
    std::int32_t MinVersion = 0;  // major * 65536 + minor
};

class TSoftwareComponentItem : public vcl::TObject {
public:
    std::string Name;
    std::string GUID;
    std::int32_t Version = 0;
    std::int32_t MinBuildNumber = 0;
    std::int32_t MaxBuildNumber = 0;
    std::string BaseVersionDisplay;
    std::string DisplayName;
    std::int32_t DownloadSize = 0;
    std::int32_t InstalledSize = 0;
    std::string UpdateFileName;
    std::string Parameters;
    std::string DestinationPath;
    std::string InformationUrl;
    std::string Description;
    std::string Language;
    std::string LicensePrefix;
    std::string ScriptFileName;
    TGUIDList Dependencies;
    TGUIDList Conflicts;
    std::vector<TApplicationVersion> Applications;
    std::vector<std::string> RegisterDllList;
    std::vector<TFileDependencies> FileDependencies;
    std::vector<std::string> InstalledFileList;
    std::string ItemParent;
    TUpdateStatus CurrentStatus = TUpdateStatus::usNotInstalled;
    TUpdateStatus NewStatus = TUpdateStatus::usNone;
    bool Hidden = false;
    bool UpdateOnly = false;
    bool ForceUpdate = false;
    bool ForcePath = false;
    bool SoftwareUpdate = false;
    bool NotShared = false;
    std::string UpdateLocation;
    TUpdateFileType UpdateFileType = TUpdateFileType::ufUnknown;
    bool RequireReboot = false;
    bool RequireApplicationRestart = false;
    bool ChangeOnRestart = false;
    std::string NewUpdateInformationPath;
    std::string NewUpdateInformationFile;
    std::string DisplayMode;
    bool NoUserPrompt = false;
    std::string RSASignatureAddress;
    std::string RSASignatureFile;

    TSoftwareComponentList* Owner = nullptr;
    std::int32_t InstallProgress = 0;

    // The entry's own value, else its owning list's, else none.
    TUpdateFileType EffectiveUpdateFileType() const;
    std::string EffectiveUpdateLocation() const;
    std::string EffectiveRSASignatureAddress() const;

    TApplicationVersion& AddApplication(const std::string& guid);
    TApplicationVersion* GetApplicationVersion(const std::string& guid);
    bool HasInstalledFile(const std::string& name) const;
};

class TSoftwareComponentList {
public:
    explicit TSoftwareComponentList(bool ownsObjects) : m_ownsObjects(ownsObjects) {}
    ~TSoftwareComponentList();
    TSoftwareComponentList(const TSoftwareComponentList&) = delete;
    TSoftwareComponentList& operator=(const TSoftwareComponentList&) = delete;

    std::string Address;
    std::string FileName;
    TUpdateFileType FileType = TUpdateFileType::ufUnknown;
    std::function<void(TSoftwareComponentList&)> OnDestroy;

    bool OwnsObjects() const { return m_ownsObjects; }
    bool Sorted() const { return m_sorted; }
    std::size_t Count() const { return m_items.size(); }
    TSoftwareComponentItem* operator[](std::size_t i) const { return m_items[i]; }

    // Appends; an owning list becomes the entry's owner (and frees it). The list is then
    // unsorted.
    void Add(TSoftwareComponentItem* item);
    TSoftwareComponentItem* FindByGUID(const std::string& guid) const;
    std::int32_t IndexOf(const TSoftwareComponentItem* item) const;
    void Sort();
    bool RemoveByGUID(const std::string& guid);
    // Removes the entry at i (freed when owned).
    void Delete(std::size_t i);
    // Removes the entry at i without freeing it.
    TSoftwareComponentItem* Extract(std::size_t i);
    // Puts item at position i in place of the entry there (which is freed when owned).
    void Replace(std::size_t i, TSoftwareComponentItem* item);
    void Exchange(std::size_t a, std::size_t b);
    void Clear();

private:
    bool m_ownsObjects;
    bool m_sorted = true;
    std::vector<TSoftwareComponentItem*> m_items;
};

void CopyComponentItem(const TSoftwareComponentItem& source, TSoftwareComponentItem& dest);
// New takes over Old's applications and installed files and its place in the list.
// The new item takes over the old one's applications and installed files.
void MergeComponentData(const TSoftwareComponentItem& oldItem, TSoftwareComponentItem& newItem);
void MergeComponentItem(TSoftwareComponentList& list, TSoftwareComponentItem* oldItem,
                        TSoftwareComponentItem* newItem);
void MarkAndAddComponents(const TSoftwareComponentList& source, TSoftwareComponentList& dest,
                          TUpdateStatus status);
bool ResolveDependencies(const TSoftwareComponentList& list, TSoftwareComponentItem& item,
                         bool stopAtFirst);
bool FindConflicts(const TSoftwareComponentList& list, TSoftwareComponentItem& item,
                   bool stopAtFirst);
// False when a file dependency names no file, one without a version, or one whose version is
// below the dependency's minimum.
bool FileDependenciesSatisfied(const TSoftwareComponentItem& item);
// The package's path: in its folder for a package on disk, in folder for a downloaded one;
// empty for an unknown type or a file name that is not a plain name.
std::string GetDownloadedFilePath(const TSoftwareComponentItem& item, const std::string& folder);
// The names a package and its signature are fetched and kept under are plain names of the
// download folder (no folder part, no ".."); an entry with any other name is never fetched.
bool HasPlainDownloadNames(const TSoftwareComponentItem& item);
bool RemoveEmptyFolders(const std::string& folder, bool recursive);
void SplitUrl(const std::string& text, std::string& path, std::string& fileName,
              std::string& query);
std::string GetListFileName(const TSoftwareComponentList& list);
// The extension of a file name with its dot, in lower case ("" when none).
std::string LowerExtension(const std::string& name);
// Backslashes of paths written for Windows as "/".
std::string NativePath(std::string path);

}  // namespace Services::Update
