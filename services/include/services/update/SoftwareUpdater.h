// The updater engine: knows the installed applications and components (registry and local
// list), downloads update descriptions from its sources, computes for every component whether
// it can be installed, is up to date or has a newer version, and on request downloads the
// selected packages with their signatures, runs the installer thread and records the new
// installed state.
// Threading: the owner (UI) thread; the retriever's and the installer's events arrive there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/UrlMonikerDownloader.h"
#include "services/update/ComponentInstaller.h"
#include "services/update/InstalledComponentsRegistry.h"
#include "services/update/SoftwareComponent.h"
#include "services/update/UpdateFileRetriever.h"
#include "vcl/Exception.h"

namespace Services::Update {

class ESoftwareUpdaterException
    : public vcl::ExceptionT<ESoftwareUpdaterException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "ESoftwareUpdaterException";
    using ExceptionT::ExceptionT;
};

constexpr std::int32_t kNotifyApplicationInformationChanged = 30044;

// The local list of installed shared components.
constexpr const char kLocalListPath[] = "*CommonFilesDir*Talvoren\\TalvorenComponent.cuf";

struct TUpdaterLicense {
    TSoftwareComponentItem* Item = nullptr;
    std::string FileName;
    bool Accepted = false;
};

// Adds an entry's package (bounded by its download size) and its signature to a retriever.
void AddPackageFiles(TUpdateFileRetrieverHttp& retriever, const TSoftwareComponentItem& entry);

class TSoftwareUpdater : public vcl::TObject {
public:
    explicit TSoftwareUpdater(IOwnerThread& owner);
    ~TSoftwareUpdater() override;

    bool Initialize(const std::string& language, const std::string& downloadFolder,
                    const std::string& registryKey, bool writable);
    void AddSource(const std::string& address, TUpdateFileType fileType,
                   const std::string& fileName);
    void ClearSources();
    std::int32_t CheckForUpdates();
    TSoftwareComponentList& GetComponentList();
    bool InstallSelected();
    bool InstallComponent(TSoftwareComponentItem& item);
    void Cancel();
    bool IsBusy() const;
    TApplicationInfo* FindApplication(const std::string& appId);

    bool UseSignedFiles = true;
    std::function<void(std::string& key)> OnGetPublicKey;
    std::function<void(std::vector<TUpdaterLicense>& licences)> OnLicences;
    // Called when an installation run has ended (the lock released).
    std::function<void()> OnInstallFinished;

    bool RebootRequired() const { return m_rebootRequired; }
    bool ApplicationRestartRequired() const { return m_applicationRestartRequired; }
    bool ChangeOnRestart() const { return m_changeOnRestart; }
    const std::string& DownloadFolder() const { return m_downloadFolder; }
    TSoftwareComponentList& InstalledComponents() { return m_installedComponents; }
    TSoftwareComponentList& Components() { return m_components; }
    TApplicationInfoList& Applications() { return m_applications; }
    std::size_t SourceCount() const { return m_sources.size(); }
    TSoftwareComponentList& Source(std::size_t i) { return *m_sources[i]; }
    // Whether the entry of the last InstallComponent is present afterwards.
    bool SingleInstallSucceeded() const { return m_singleInstalled; }
    // Why the last installation's last failed entry failed.
    const std::string& LastInstallError() const { return m_lastInstallError; }

    // The lock between processes that keeps installations apart (a file in the private
    // temporary folder, locked without waiting).
    bool AcquireInstallLock();
    void ReleaseInstallLock();

private:
    void LoadInstalledApplications(bool writable);
    void LoadInstalledComponents();
    void LoadSources();
    void ComputeStatuses();
    bool IsForInstalledApplication(const TSoftwareComponentItem& p);
    void MergeEntry(TSoftwareComponentItem* p, bool isNew);
    void AddSoftwareEntry(TSoftwareComponentItem* p);
    void UpdateApplicationInformation(TApplicationInfo& a, const std::string& path,
                                      const std::string& file);
    // ComputeStatuses' look-ups in Components: the entry of a GUID, a new entry, an entry that
    // takes another's place (through the position of each GUID's entry, so that the list is
    // sorted once at the end and not after every entry).
    TSoftwareComponentItem* ComponentByGUID(const std::string& guid) const;
    void AddComponent(TSoftwareComponentItem* p);
    void ReplaceComponent(TSoftwareComponentItem* existing, TSoftwareComponentItem* p);
    struct TEntryIndex;
    struct TPresence;
    TEntryIndex IndexEntries() const;
    void ResolveStatuses();
    bool HasConflict(TSoftwareComponentItem& e, const TPresence& presence);
    bool DependenciesSatisfied(TSoftwareComponentItem& e, const TEntryIndex& index);
    void CancelUnsatisfied();
    void PrepareDownloads();
    void AddDownloads(TSoftwareComponentItem& e);
    void OrderForInstall();
    void PackagesRetrieved();
    void PackageDownloadError(const std::string& address);
    void PrepareLicences();
    void AggregateRestartFlags();
    void DeleteDownloadedFiles(const TSoftwareComponentItem& e);
    void DeleteNowOrOnReboot(const std::string& file);
    void SourceListDestroyed(TSoftwareComponentList& list);
    void SourceRedirected(const std::string& oldAddress, const std::string& newAddress);
    void InstallerItemDone(TSoftwareComponentItem& item, bool installed);
    void InstallerFinished();
    void SingleInstallerFinished();
    void StartInstaller(std::unique_ptr<TComponentInstaller> installer);
    void SaveInstalledState();
    std::string ExpandedLocalListPath() const;

    IOwnerThread& m_owner;
    std::vector<std::unique_ptr<TSoftwareComponentList>> m_sources;
    TSoftwareComponentList m_installedComponents{true};
    TApplicationInfoList m_applications;
    TSoftwareComponentList m_components{false};
    std::unordered_map<std::string, std::size_t> m_componentAt;  // while ComputeStatuses runs
    TSoftwareComponentList m_installedAfter{false};
    TSoftwareComponentItem* m_installingItem = nullptr;
    TUpdateFileRetrieverHttp m_retriever;
    std::unique_ptr<TComponentInstaller> m_installer;
    std::unique_ptr<TComponentInstaller> m_finishedInstaller;
    std::string m_downloadFolder;
    std::string m_language;
    std::string m_registryKey;
    bool m_writable = false;
    bool m_initialized = false;
    bool m_retrieving = false;
    bool m_cancelled = false;
    bool m_rebootRequired = false;
    bool m_applicationRestartRequired = false;
    bool m_changeOnRestart = false;
    int m_lockFd = -1;
    std::string m_lastInstallError;
    bool m_singleInstalled = false;
};

// Puts the providers of the list before the entries that need them, the order kept
// otherwise; a cycle of dependencies is broken where the walk comes round to an entry it is
// still placing.
void OrderByDependencies(std::vector<TSoftwareComponentItem*>& items);

}  // namespace Services::Update
