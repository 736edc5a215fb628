// Where Thunderbird and Eudora keep their mail and how their folders nest: the Thunderbird
// profiles of ~/.thunderbird/profiles.ini, the accounts of a profile's prefs.js and its folder
// cache, and the folder trees of both clients. Eudora has no form of its own here: it is
// found only where its configuration key names a mail folder.
// Not thread-safe: a tree is built on one thread; a built tree is only read (its reference
// count is atomic).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Zem/ZemException.h"

namespace Readers {

// ---------------------------------------------------------------------------------------------
// Thunderbird

// Profile name to profile folder.
using TThunderbirdProfiles = std::map<std::string, std::string>;

bool IsThunderbirdInstalled();
// The profiles whose folders exist and the default one's name (the only profile when no
// section says Default).
void ReadThunderbirdProfiles(TThunderbirdProfiles& profiles, std::string& defaultName);
// With a trailing "/"; empty without a default profile.
std::string GetThunderbirdDefaultProfileFolder();
bool IsThunderbirdMailAvailable();
bool IsThunderbirdContactsAvailable();

struct TServerAccount {
    std::string Directory;  // with a trailing "/"
    bool Deferred = false;
    std::string Name;
};

// One folder row of the folder cache.
struct TFolderObjectWrapper {
    bool Deferred = false;
    std::int32_t AccountIndex = 0;
    bool OfflineFlag = false;
    bool ServerFlag = false;
    std::string AccountDirectory;
    std::string DisplayName;
    std::string FolderPath;
};

class TTBFolderTree;

class TTBFolder {
public:
    std::string Name;      // the file name as found, extension included
    std::string FilePath;  // the full path as found
    TTBFolder* Parent = nullptr;
    bool OfflineCopy = false;
    bool ServerFolder = false;
    TTBFolderTree* Tree = nullptr;
    std::vector<std::unique_ptr<TTBFolder>> SubFolders;

    // Name without ".msf" or ".sbd".
    std::string GetName() const;
    // The parent's path, "\" and the name; a root gives its name (the account's).
    std::string GetPath() const;
    std::int32_t GetSubFolderCount() const { return static_cast<std::int32_t>(SubFolders.size()); }
    TTBFolder* GetSubFolder(std::int32_t index) const { return SubFolders.at(index).get(); }
};

class TTBFolderTree {
public:
    // Folder directories nested deeper are not read.
    static constexpr int kMaxDepth = 32;

    // The default profile's tree.
    TTBFolderTree();
    // The tree of the profile in that folder (with or without a trailing "/").
    explicit TTBFolderTree(const std::string& profileFolder);

    std::int32_t AddRef();
    // Frees the tree at 0.
    std::int32_t Release();

    std::int32_t GetRootFolderCount() const { return static_cast<std::int32_t>(Roots.size()); }
    TTBFolder* GetRootFolder(std::int32_t index) const { return Roots.at(index).get(); }
    // The folder whose FilePath without its extension is that path.
    TTBFolder* FindFolder(const std::string& pathWithoutExtension) const;

    std::vector<std::unique_ptr<TTBFolder>> Roots;
    std::vector<std::unique_ptr<TServerAccount>> Accounts;
    std::vector<std::unique_ptr<TFolderObjectWrapper>> CacheEntries;
    std::vector<TFolderObjectWrapper*> AccountRoots;

private:
    void Build(const std::string& profileFolder);
    void ReadAccountPrefs(const std::string& prefsFile, const std::string& profileFolder);
    void ReadFolderCache(const std::string& cacheFile);
    const TServerAccount* FindAccountByPath(const std::string& path, std::int32_t& index) const;
    const TFolderObjectWrapper* GetFolderCacheFlags(const std::string& path) const;
    void ScanFolderDirectory(const std::string& directory, TTBFolder* parent, int depth);

    std::atomic<std::int32_t> m_refCount{0};
};

// ---------------------------------------------------------------------------------------------
// Eudora

class EEudoraNotFound : public Zem::ZemExceptionT<EEudoraNotFound, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EEudoraNotFound";
    EEudoraNotFound() : ExceptionT(std::string("Eudora is not installed")) {}
};

class TEudoraFolderTree;

class TEudoraFolder {
public:
    std::string Name;
    std::string FilePath;
    TEudoraFolder* Parent = nullptr;
    TEudoraFolderTree* Tree = nullptr;
    std::vector<std::unique_ptr<TEudoraFolder>> SubFolders;

    // Name without its extension.
    std::string GetName() const;
    std::string GetPath() const;
    std::int32_t GetSubFolderCount() const { return static_cast<std::int32_t>(SubFolders.size()); }
    TEudoraFolder* GetSubFolder(std::int32_t index) const { return SubFolders.at(index).get(); }
};

class TEudoraFolderTree {
public:
    static constexpr int kMaxDepth = 32;

    explicit TEudoraFolderTree(const std::string& mailFolder);

    std::int32_t AddRef();
    std::int32_t Release();
    std::int32_t GetRootFolderCount() const { return static_cast<std::int32_t>(Roots.size()); }
    TEudoraFolder* GetRootFolder(std::int32_t index) const { return Roots.at(index).get(); }
    // Exact comparison of FilePath.
    TEudoraFolder* FindFolder(const std::string& path) const;

    std::vector<std::unique_ptr<TEudoraFolder>> Roots;

private:
    void Scan(const std::string& directory, TEudoraFolder* parent, int depth);

    std::atomic<std::int32_t> m_refCount{0};
};

// The value "current" of HKEY_CURRENT_USER "\Software\Qualcomm\Eudora\CommandLine"; empty
// when the key is missing.
std::string GetEudoraCommandLine();
// Token 0 of the command line.
std::string GetEudoraProgramPath();
// Token 1 of the command line, with a trailing "/".
std::string GetEudoraDetectedMailFolder();
// The command line names a program file and a mail folder that exist.
bool IsEudoraInstalled();
// Whether the program's file version (its version resource) has at least that major number:
// false for a program without version information; EEudoraNotFound when the program path is
// empty or names no file; Zem::EFileVersionInfoError when the file cannot be read.
bool IsEudoraVersionAtLeast(std::int32_t major);
// Installed, in version 5 or later.
bool IsEudoraAvailable();
std::string RequireEudoraProgramPath();
std::string RequireEudoraMailFolder();
// The configured folder when it exists, else the detected one (EEudoraNotFound without).
std::string GetEudoraMailFolder(const std::string& configuredFolder);
// The folder Eudora keeps converted attachments in: "Attach" in the mail folder.
std::string GetEudoraAttachmentFolder(const std::string& mailFolder);

}  // namespace Readers
