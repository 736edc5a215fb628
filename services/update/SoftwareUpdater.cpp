#include "services/update/SoftwareUpdater.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_set>

#include "Zem/FileHelpers.h"
#include "Zem/NotificationCtrl.h"
#include "Zem/PendingFileActions.h"
#include "Zem/SystemHelpers.h"
#include "services/update/ComponentArchive.h"
#include "services/update/UpdateInformation.h"
#include "services/update/VarPath.h"
#include "vcl/StringCompare.h"

namespace Services::Update {

namespace {

using S = TUpdateStatus;

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool WillBePresent(const TSoftwareComponentItem& q) {
    return q.NewStatus == S::usInstall ||
           (q.CurrentStatus == S::usInstall && q.NewStatus != S::usNotInstalled);
}

// GUIDs as the conflict lists compare them.
struct TGuidLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return vcl::AnsiCompareText(a, b) < 0;
    }
};

std::int32_t CountOf(const std::map<std::string, std::int32_t, TGuidLess>& counts,
                     const std::string& guid) {
    const auto at = counts.find(guid);
    return at == counts.end() ? 0 : at->second;
}

}  // namespace

// The entries of Components and of the installed components, for the dependency checks: which
// entries are still in either list, and the first entry of Components by GUID.
struct TSoftwareUpdater::TEntryIndex {
    std::unordered_set<const TSoftwareComponentItem*> live;
    std::unordered_map<std::string, TSoftwareComponentItem*> components;
};

// For the conflict checks: of the entries that will be present, how many carry each GUID and
// how many name each GUID among their conflicts.
struct TSoftwareUpdater::TPresence {
    std::map<std::string, std::int32_t, TGuidLess> present;
    std::map<std::string, std::int32_t, TGuidLess> conflicted;

    void Count(const TSoftwareComponentItem& q, std::int32_t delta) {
        present[q.GUID] += delta;
        for (std::size_t i = 0; i < q.Conflicts.Count(); ++i) {
            conflicted[q.Conflicts.Guid(i)] += delta;
        }
    }
};

TSoftwareUpdater::TSoftwareUpdater(IOwnerThread& owner) : m_owner(owner), m_retriever(owner) {
    m_retriever.OnRedirect = [this](const std::string& o, const std::string& n) {
        SourceRedirected(o, n);
    };
}

TSoftwareUpdater::~TSoftwareUpdater() {
    if (m_installer) {
        m_owner.PumpUntil([this] { return m_installer == nullptr || m_installer->Finished(); });
    }
    m_installer.reset();
    m_finishedInstaller.reset();
    m_components.Clear();
    m_installedAfter.Clear();
    ClearSources();
    ReleaseInstallLock();
}

bool TSoftwareUpdater::Initialize(const std::string& language, const std::string& downloadFolder,
                                  const std::string& registryKey, bool writable) {
    m_language = language;
    m_downloadFolder = Zem::IncludeTrailingPathDelimiter(downloadFolder);
    m_retriever.TargetFolder = m_downloadFolder;
    m_writable = writable;
    m_registryKey = registryKey;
    try {
        LoadInstalledApplications(writable);
        LoadInstalledComponents();
    } catch (const EUpdateFileOpenError&) {
        return false;
    }
    m_initialized = true;
    return true;
}

void TSoftwareUpdater::LoadInstalledApplications(bool writable) {
    m_applications.Clear();
    TUpdateInformationRegistry(m_registryKey).LoadApplications(m_applications, writable);
}

std::string TSoftwareUpdater::ExpandedLocalListPath() const {
    try {
        return ExpandVarPath(kLocalListPath);
    } catch (const EVarPathException&) {
        return std::string();
    }
}

void TSoftwareUpdater::LoadInstalledComponents() {
    m_components.Clear();
    m_installedAfter.Clear();
    m_installedComponents.Clear();
    const std::string path = ExpandedLocalListPath();
    if (!path.empty() && FileExists(path)) {
        TUpdateInformationFile file(path, m_language);
        file.LoadComponents(m_installedComponents);
    }
    for (std::size_t a = 0; a < m_applications.Count(); ++a) {
        TSoftwareComponentList& components = m_applications[a]->Components;
        for (std::size_t i = 0; i < components.Count(); ++i) {
            TSoftwareComponentItem& registryEntry = *components[i];
            if (m_installedComponents.FindByGUID(registryEntry.GUID) != nullptr) {
                continue;
            }
            registryEntry.UpdateLocation = "registry";
            auto copy = std::make_unique<TSoftwareComponentItem>();
            CopyComponentItem(registryEntry, *copy);
            copy->NotShared = true;
            copy->CurrentStatus = S::usInstall;
            m_installedComponents.Add(copy.release());
        }
    }
    m_installedComponents.Sort();
}

void TSoftwareUpdater::AddSource(const std::string& address, TUpdateFileType fileType,
                                 const std::string& fileName) {
    if (fileName.empty()) {
        vcl::TStringList files;
        Zem::FindFiles(NativePath(address), files, false, "*.cuf");
        for (std::int32_t i = 0; i < files.GetCount(); ++i) {
            const std::string file = files.Get(i);
            const std::size_t slash = file.rfind('/');
            AddSource(file.substr(0, slash + 1), TUpdateFileType::ufDisk, file.substr(slash + 1));
        }
        return;
    }
    auto list = std::make_unique<TSoftwareComponentList>(true);
    list->Address = address;
    list->FileType = fileType;
    list->FileName = fileName;
    list->OnDestroy = [this](TSoftwareComponentList& l) { SourceListDestroyed(l); };
    m_sources.push_back(std::move(list));
}

void TSoftwareUpdater::ClearSources() {
    m_components.Clear();
    m_sources.clear();
}

std::int32_t TSoftwareUpdater::CheckForUpdates() {
    m_retriever.Files.clear();
    for (const auto& source : m_sources) {
        if (source->FileType == TUpdateFileType::ufHttp) {
            TFileToRetrieve& f = m_retriever.AddFile();
            f.FileName = source->FileName;
            f.Location = source->Address;
            f.MaxSize = kMaxDescriptionSize;
        }
    }
    const auto count = static_cast<std::int32_t>(m_retriever.Files.size());
    m_retriever.OnError = [this](const std::string& address, const std::string&,
                                 std::int32_t kind) {
        if (kind == 0) {
            return;
        }
        // The failed source goes (its downloaded file with it).
        m_components.Clear();
        m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                       [&](const auto& s) {
                                           return s->FileType == TUpdateFileType::ufHttp &&
                                                  s->Address + s->FileName == address;
                                       }),
                        m_sources.end());
    };
    m_retriever.OnDone = [this] {
        m_retrieving = false;
        m_retriever.OnDone = nullptr;
        if (m_cancelled) {
            for (const auto& source : m_sources) {
                SourceListDestroyed(*source);
            }
        }
    };
    m_cancelled = false;
    m_retrieving = true;
    m_retriever.Retrieve();
    return count;
}

void TSoftwareUpdater::SourceRedirected(const std::string& oldAddress,
                                        const std::string& newAddress) {
    for (const auto& source : m_sources) {
        if (source->Address + source->FileName == oldAddress) {
            std::string path, name, query;
            SplitUrl(newAddress, path, name, query);
            source->Address = path;
            source->FileName = name + query;
            return;
        }
    }
}

void TSoftwareUpdater::SourceListDestroyed(TSoftwareComponentList& list) {
    if (list.FileType == TUpdateFileType::ufHttp) {
        const std::string name = GetListFileName(list);
        if (Zem::IsPlainComponent(name)) {
            DeleteNowOrOnReboot(m_downloadFolder + name);
        }
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        DeleteDownloadedFiles(*list[i]);
    }
}

void TSoftwareUpdater::DeleteNowOrOnReboot(const std::string& file) {
    if (!FileExists(file)) {
        return;
    }
    try {
        if (!Zem::DeleteFileNowOrOnReboot(file)) {
            m_rebootRequired = true;
        }
    } catch (const Zem::EOnRebootError&) {
        m_rebootRequired = true;
    }
}

void TSoftwareUpdater::DeleteDownloadedFiles(const TSoftwareComponentItem& e) {
    if (e.EffectiveUpdateFileType() != TUpdateFileType::ufHttp) {
        return;
    }
    for (const std::string& name : {e.UpdateFileName, e.RSASignatureFile}) {
        if (Zem::IsPlainComponent(name)) {
            DeleteNowOrOnReboot(m_downloadFolder + name);
        }
    }
}

TSoftwareComponentList& TSoftwareUpdater::GetComponentList() {
    LoadSources();
    ComputeStatuses();
    return m_components;
}

void TSoftwareUpdater::LoadSources() {
    m_components.Clear();
    for (const auto& source : m_sources) {
        source->Clear();
        std::string file;
        if (source->FileType == TUpdateFileType::ufDisk) {
            file = NativePath(source->Address + source->FileName);
        } else {
            const std::string name = GetListFileName(*source);
            file = Zem::IsPlainComponent(name) ? m_downloadFolder + name : std::string();
        }
        if (file.empty() || !FileExists(file)) {
            continue;
        }
        try {
            if (UseSignedFiles) {
                TRSAUpdateInformationFile reader(file, OnGetPublicKey, m_language);
                reader.FilterLanguage = true;
                reader.LoadComponents(*source);
            } else {
                TUpdateInformationFile reader(file, m_language);
                reader.FilterLanguage = true;
                reader.LoadComponents(*source);
            }
        } catch (const EUpdateFileOpenError&) {
            // An unreadable description gives no entries.
        }
    }
}

TSoftwareComponentItem* TSoftwareUpdater::ComponentByGUID(const std::string& guid) const {
    const auto at = m_componentAt.find(guid);
    return at == m_componentAt.end() ? nullptr : m_components[at->second];
}

void TSoftwareUpdater::AddComponent(TSoftwareComponentItem* p) {
    m_componentAt.emplace(p->GUID, m_components.Count());
    m_components.Add(p);
}

void TSoftwareUpdater::ReplaceComponent(TSoftwareComponentItem* existing,
                                        TSoftwareComponentItem* p) {
    const auto at = m_componentAt.find(existing->GUID);
    if (at == m_componentAt.end() || m_components[at->second] != existing ||
        existing->GUID != p->GUID) {
        MergeComponentItem(m_components, existing, p);
        m_componentAt.clear();
        for (std::size_t i = 0; i < m_components.Count(); ++i) {
            m_componentAt.emplace(m_components[i]->GUID, i);
        }
        return;
    }
    MergeComponentData(*existing, *p);
    m_components.Replace(at->second, p);
}

void TSoftwareUpdater::ComputeStatuses() {
    m_components.Clear();
    m_componentAt.clear();
    for (std::size_t i = 0; i < m_installedComponents.Count(); ++i) {
        m_installedComponents[i]->CurrentStatus = S::usInstall;
        m_components.Add(m_installedComponents[i]);
    }
    m_components.Sort();
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        m_componentAt.emplace(m_components[i]->GUID, i);
    }
    for (const auto& source : m_sources) {
        for (std::size_t i = 0; i < source->Count(); ++i) {
            TSoftwareComponentItem* p = (*source)[i];
            if (p->SoftwareUpdate) {
                AddSoftwareEntry(p);
            } else if (IsForInstalledApplication(*p)) {
                TSoftwareComponentItem* installed = m_installedComponents.FindByGUID(p->GUID);
                if (installed != nullptr && installed->Version < p->Version) {
                    MergeEntry(p, false);
                } else if (installed == nullptr && !p->UpdateOnly) {
                    MergeEntry(p, true);
                }
            }
        }
    }
    m_componentAt.clear();
    m_components.Sort();
}

bool TSoftwareUpdater::IsForInstalledApplication(const TSoftwareComponentItem& p) {
    for (const TApplicationVersion& v : p.Applications) {
        TApplicationInfo* a = m_applications.FindByAppId(v.GUID);
        if (a != nullptr && (v.MinVersion == 0 || a->BuildNumber >= v.MinVersion) &&
            (v.MaxVersion == 0 || v.MaxVersion >= a->BuildNumber)) {
            return true;
        }
    }
    return false;
}

void TSoftwareUpdater::MergeEntry(TSoftwareComponentItem* p, bool isNew) {
    TSoftwareComponentItem* existing = ComponentByGUID(p->GUID);
    const bool blocked =
        !(ResolveDependencies(m_installedComponents, *p, false) && FileDependenciesSatisfied(*p) &&
          !FindConflicts(m_installedComponents, *p, false));
    if (existing == nullptr) {
        p->CurrentStatus = blocked ? S::usNotAvailable : S::usNotInstalled;
        AddComponent(p);
    } else {
        switch (existing->CurrentStatus) {
            case S::usNotInstalled:
            case S::usNewVersionAvailable:
                if (!blocked && existing->Version < p->Version) {
                    p->CurrentStatus = existing->CurrentStatus;
                    ReplaceComponent(existing, p);
                }
                break;
            case S::usInstall:
                p->CurrentStatus =
                    blocked ? S::usInstalledNewVersionNotAvailable : S::usNewVersionAvailable;
                ReplaceComponent(existing, p);
                break;
            case S::usNotAvailable:
            case S::usInstalledNewVersionNotAvailable:
                if (!(blocked && existing->Version >= p->Version)) {
                    p->CurrentStatus =
                        blocked ? (isNew ? S::usNotAvailable : S::usInstalledNewVersionNotAvailable)
                                : (isNew ? S::usNotInstalled : S::usNewVersionAvailable);
                    ReplaceComponent(existing, p);
                }
                break;
            default:
                break;
        }
    }
}

void TSoftwareUpdater::AddSoftwareEntry(TSoftwareComponentItem* p) {
    TApplicationInfo* a = FindApplication(p->GUID);
    const bool installable = FileDependenciesSatisfied(*p) &&
                             !FindConflicts(m_installedComponents, *p, true) &&
                             ResolveDependencies(m_installedComponents, *p, true);
    if (a != nullptr) {
        if (a->BuildNumber < p->MinBuildNumber || p->MaxBuildNumber < a->BuildNumber) {
            return;
        }
        if (a->BuildNumber < p->Version) {
            p->CurrentStatus =
                installable ? S::usNewVersionAvailable : S::usInstalledNewVersionNotAvailable;
            // The installed record of an earlier version (one installed through this updater)
            // gives way: the newer entry, with its own package, is the one found.
            TSoftwareComponentItem* installed = ComponentByGUID(p->GUID);
            if (installed != nullptr && !installed->SoftwareUpdate) {
                ReplaceComponent(installed, p);
            } else {
                AddComponent(p);
            }
        }
        UpdateApplicationInformation(*a, p->NewUpdateInformationPath, p->NewUpdateInformationFile);
    } else if (!p->UpdateOnly) {
        p->CurrentStatus = installable ? S::usNotInstalled : S::usNotAvailable;
        AddComponent(p);
    }
}

void TSoftwareUpdater::UpdateApplicationInformation(TApplicationInfo& a, const std::string& path,
                                                    const std::string& file) {
    if (!m_writable) {
        return;
    }
    bool changed = false;
    if (!path.empty() && path != a.UpdateInformationPath()) {
        a.SetUpdateInformationPath(path);
        changed = true;
    }
    if (!file.empty() && file != a.UpdateInformationFile()) {
        a.SetUpdateInformationFile(file);
        changed = true;
    }
    if (changed) {
        Zem::GetNotificationCtrl().Dispatch(kNotifyApplicationInformationChanged, this,
                                            {reinterpret_cast<vcl::TObject*>(&a)});
    }
}

TApplicationInfo* TSoftwareUpdater::FindApplication(const std::string& appId) {
    return m_applications.FindByAppId(appId);
}

bool TSoftwareUpdater::InstallSelected() {
    if (m_rebootRequired || !AcquireInstallLock()) {
        return false;
    }
    m_retriever.OnDone = [this] { PackagesRetrieved(); };
    m_retriever.OnError = [this](const std::string& address, const std::string&, std::int32_t) {
        PackageDownloadError(address);
    };
    m_components.Sort();
    ResolveStatuses();
    PrepareDownloads();
    if (m_components.Count() > 0) {
        OrderForInstall();
    }
    m_cancelled = false;
    m_retrieving = true;
    m_retriever.Retrieve();
    return true;
}

TSoftwareUpdater::TEntryIndex TSoftwareUpdater::IndexEntries() const {
    TEntryIndex index;
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        index.live.insert(m_components[i]);
        index.components.emplace(m_components[i]->GUID, m_components[i]);
    }
    for (std::size_t i = 0; i < m_installedComponents.Count(); ++i) {
        index.live.insert(m_installedComponents[i]);
    }
    return index;
}

void TSoftwareUpdater::ResolveStatuses() {
    // The look-ups are prepared once, so that the work grows with the number of entries and
    // their dependencies and conflicts, not with its square.
    const TEntryIndex index = IndexEntries();
    TPresence presence;
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        if (WillBePresent(*m_components[i])) {
            presence.Count(*m_components[i], 1);
        }
    }
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        TSoftwareComponentItem& e = *m_components[i];
        const bool blocked = HasConflict(e, presence) || !DependenciesSatisfied(e, index);
        switch (e.CurrentStatus) {
            case S::usNotInstalled:
            case S::usNotAvailable:
                e.CurrentStatus = blocked ? S::usNotAvailable : S::usNotInstalled;
                break;
            case S::usInstall:
                if (blocked) {
                    const bool wasPresent = WillBePresent(e);
                    e.NewStatus = S::usNotInstalled;
                    if (wasPresent) {
                        presence.Count(e, -1);  // removed: no longer in the way of the others
                    }
                }
                break;
            case S::usNewVersionAvailable:
            case S::usInstalledNewVersionNotAvailable:
                e.CurrentStatus =
                    blocked ? S::usInstalledNewVersionNotAvailable : S::usNewVersionAvailable;
                break;
            default:
                break;
        }
    }
}

bool TSoftwareUpdater::HasConflict(TSoftwareComponentItem& e, const TPresence& presence) {
    if (FindConflicts(m_installedComponents, e, true)) {
        return true;
    }
    // Another entry that will be present names e among its conflicts, or is named among e's
    // (e itself, when present, is left out of the counts).
    const bool self = WillBePresent(e);
    const bool namesItself = e.Conflicts.Contains(e.GUID);
    if (CountOf(presence.conflicted, e.GUID) - (self && namesItself ? 1 : 0) > 0) {
        return true;
    }
    for (std::size_t i = 0; i < e.Conflicts.Count(); ++i) {
        const std::string& guid = e.Conflicts.Guid(i);
        const bool isSelf = vcl::AnsiCompareText(guid, e.GUID) == 0;
        if (CountOf(presence.present, guid) - (self && isSelf ? 1 : 0) > 0) {
            return true;
        }
    }
    return false;
}

bool TSoftwareUpdater::DependenciesSatisfied(TSoftwareComponentItem& e, const TEntryIndex& index) {
    for (std::size_t i = 0; i < e.Dependencies.Count(); ++i) {
        TSoftwareComponentItem*& provider = e.Dependencies.Object(i);
        if (provider != nullptr && index.live.count(provider) == 0) {
            provider = nullptr;  // an entry of a list that has gone since
        }
        if (provider != nullptr && provider->NewStatus != S::usInstall &&
            (provider->CurrentStatus != S::usInstall || provider->NewStatus == S::usNotInstalled)) {
            provider = nullptr;
        }
        if (provider == nullptr) {
            TSoftwareComponentItem* installed =
                m_installedComponents.FindByGUID(e.Dependencies.Guid(i));
            if (installed != nullptr && installed->NewStatus != S::usNotInstalled) {
                provider = installed;
            } else {
                const auto at = index.components.find(e.Dependencies.Guid(i));
                TSoftwareComponentItem* c = at == index.components.end() ? nullptr : at->second;
                if (c != nullptr && c->NewStatus == S::usInstall) {
                    provider = c;
                }
            }
        }
        if (provider == nullptr) {
            return false;
        }
    }
    return true;
}

void TSoftwareUpdater::CancelUnsatisfied() {
    // Cancelling one entry may leave another without its provider: the entries that need a
    // cancelled one are looked at again, until none changes (each entry is cancelled once, so
    // this ends, however the dependencies go round).
    const TEntryIndex index = IndexEntries();
    std::unordered_map<std::string, std::vector<TSoftwareComponentItem*>> needing;
    std::vector<TSoftwareComponentItem*> work;
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        TSoftwareComponentItem* e = m_components[i];
        for (std::size_t d = 0; d < e->Dependencies.Count(); ++d) {
            needing[e->Dependencies.Guid(d)].push_back(e);
        }
        work.push_back(e);
    }
    for (std::size_t next = 0; next < work.size(); ++next) {
        TSoftwareComponentItem& e = *work[next];
        if (e.NewStatus != S::usCancelled && e.NewStatus != S::usNotInstalled &&
            !DependenciesSatisfied(e, index)) {
            e.NewStatus = S::usCancelled;
            const auto dependents = needing.find(e.GUID);
            if (dependents != needing.end()) {
                work.insert(work.end(), dependents->second.begin(), dependents->second.end());
            }
        }
    }
}

void TSoftwareUpdater::PrepareDownloads() {
    m_retriever.Files.clear();
    auto forced = [](const TSoftwareComponentItem& e) {
        return e.ForceUpdate && e.NewStatus != S::usCancelled &&
               (e.CurrentStatus == S::usNone || e.CurrentStatus == S::usNotInstalled ||
                e.CurrentStatus == S::usNewVersionAvailable);
    };
    auto fetched = [&](const TSoftwareComponentItem& e) {
        return e.NewStatus == S::usInstall || e.NewStatus == S::usRefresh ||
               (e.NewStatus != S::usNotInstalled && forced(e));
    };
    // A name from the server that is a path is never followed: its entry goes, and so do the
    // entries that need it.
    bool refused = false;
    for (std::size_t i = m_components.Count(); i-- > 0;) {
        TSoftwareComponentItem& e = *m_components[i];
        if (fetched(e) && e.EffectiveUpdateFileType() == TUpdateFileType::ufHttp &&
            !HasPlainDownloadNames(e)) {
            e.NewStatus = S::usCancelled;
            m_components.Delete(i);
            refused = true;
        }
    }
    if (refused) {
        CancelUnsatisfied();
    }
    for (std::size_t i = m_components.Count(); i-- > 0;) {
        TSoftwareComponentItem& e = *m_components[i];
        if (e.NewStatus == S::usNotInstalled) {
            continue;
        }
        if (!fetched(e)) {
            m_components.Delete(i);
            continue;
        }
        e.NewStatus = e.NewStatus == S::usRefresh ? S::usRefresh : S::usInstall;
        AddDownloads(e);
    }
}

void TSoftwareUpdater::AddDownloads(TSoftwareComponentItem& e) {
    if (e.EffectiveUpdateFileType() == TUpdateFileType::ufHttp) {
        AddPackageFiles(m_retriever, e);
    }
}

void AddPackageFiles(TUpdateFileRetrieverHttp& retriever, const TSoftwareComponentItem& e) {
    TFileToRetrieve& package = retriever.AddFile();
    package.FileName = e.UpdateFileName;
    package.Location = e.EffectiveUpdateLocation();
    package.Size = e.DownloadSize;
    // A package is refused once it passes the size its description gives.
    package.MaxSize = e.DownloadSize > 0 ? e.DownloadSize : kMaxPackageSize;
    if (!e.RSASignatureFile.empty()) {
        TFileToRetrieve& signature = retriever.AddFile();
        signature.FileName = e.RSASignatureFile;
        signature.Location = e.EffectiveRSASignatureAddress();
        signature.MaxSize = kMaxSignatureSize;
    }
}

void TSoftwareUpdater::OrderForInstall() {
    std::vector<TSoftwareComponentItem*> installs, removals;
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        (m_components[i]->NewStatus == S::usNotInstalled ? removals : installs)
            .push_back(m_components[i]);
    }
    OrderByDependencies(installs);
    OrderByDependencies(removals);
    std::vector<TSoftwareComponentItem*> ordered = installs;
    ordered.insert(ordered.end(), removals.rbegin(), removals.rend());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        m_components.Replace(i, ordered[i]);
    }
}

void OrderByDependencies(std::vector<TSoftwareComponentItem*>& items) {
    // Providers come before the entries that need them, the list's order kept otherwise: each
    // entry is placed after the providers of the list it needs (depth first, without
    // recursion). A provider already on the way is not waited for, which breaks a cycle of
    // dependencies; every entry and dependency is looked at once.
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < items.size(); ++i) {
        at.emplace(items[i]->GUID, i);
    }
    enum : std::uint8_t { kWaiting, kOnTheWay, kPlaced };
    std::vector<std::uint8_t> state(items.size(), kWaiting);
    std::vector<TSoftwareComponentItem*> ordered;
    ordered.reserve(items.size());
    std::vector<std::pair<std::size_t, std::size_t>> path;  // entry, next dependency to look at
    for (std::size_t root = 0; root < items.size(); ++root) {
        if (state[root] != kWaiting) {
            continue;
        }
        state[root] = kOnTheWay;
        path.emplace_back(root, 0);
        while (!path.empty()) {
            const std::size_t i = path.back().first;
            const std::size_t d = path.back().second;
            if (d < items[i]->Dependencies.Count()) {
                ++path.back().second;
                const auto provider = at.find(items[i]->Dependencies.Guid(d));
                if (provider != at.end() && state[provider->second] == kWaiting) {
                    state[provider->second] = kOnTheWay;
                    path.emplace_back(provider->second, 0);
                }
                continue;
            }
            state[i] = kPlaced;
            ordered.push_back(items[i]);
            path.pop_back();
        }
    }
    items.swap(ordered);
}

void TSoftwareUpdater::PackageDownloadError(const std::string& address) {
    for (std::size_t i = m_components.Count(); i-- > 0;) {
        TSoftwareComponentItem& e = *m_components[i];
        if (e.EffectiveUpdateFileType() == TUpdateFileType::ufHttp &&
            (e.EffectiveUpdateLocation() + e.UpdateFileName == address ||
             e.EffectiveRSASignatureAddress() + e.RSASignatureFile == address)) {
            e.NewStatus = S::usCancelled;
            DeleteDownloadedFiles(e);
            m_components.Delete(i);
        }
    }
    CancelUnsatisfied();
}

void TSoftwareUpdater::PackagesRetrieved() {
    m_retrieving = false;
    m_retriever.OnDone = nullptr;
    if (m_cancelled) {
        for (std::size_t i = 0; i < m_components.Count(); ++i) {
            DeleteDownloadedFiles(*m_components[i]);
        }
        GetComponentList();
        ReleaseInstallLock();
        if (OnInstallFinished) {
            OnInstallFinished();
        }
        return;
    }
    try {
        PrepareLicences();
    } catch (...) {
        // No installer starts; the run ends here.
        ReleaseInstallLock();
        if (OnInstallFinished) {
            OnInstallFinished();
        }
        throw;
    }
    // Cancelled entries do not go to the installer.
    for (std::size_t i = m_components.Count(); i-- > 0;) {
        if (m_components[i]->NewStatus == S::usCancelled) {
            m_components.Delete(i);
        }
    }
    m_installedAfter.Clear();
    MarkAndAddComponents(m_installedComponents, m_installedAfter, S::usInstall);
    m_installedAfter.Sort();
    AggregateRestartFlags();
    auto installer = std::make_unique<TComponentInstaller>(m_components, m_downloadFolder, m_owner);
    installer->OnDeferredReplace = [this](const std::string& target, const std::string& newFile) {
        m_rebootRequired = true;
        Zem::RenameFileOnReboot(newFile, target);
    };
    installer->OnDeleteFailed = [this](const std::string& file) {
        m_rebootRequired = true;
        Zem::DeleteFileOnReboot(file);
    };
    installer->OnItemDone = [this](TSoftwareComponentItem& item, bool installed) {
        InstallerItemDone(item, installed);
    };
    installer->OnFinished = [this] { InstallerFinished(); };
    StartInstaller(std::move(installer));
}

void TSoftwareUpdater::StartInstaller(std::unique_ptr<TComponentInstaller> installer) {
    if (OnGetPublicKey) {
        OnGetPublicKey(installer->PublicKey);
    }
    m_finishedInstaller.reset();
    m_installer = std::move(installer);
    m_installer->Start();
}

void TSoftwareUpdater::PrepareLicences() {
    std::vector<TUpdaterLicense> licences;
    struct TCleanup {
        std::vector<TUpdaterLicense>& licences;
        ~TCleanup() {
            for (const TUpdaterLicense& l : licences) {
                if (!l.FileName.empty()) {
                    ::unlink(l.FileName.c_str());
                }
            }
        }
    } cleanup{licences};
    for (std::size_t i = 0; i < m_components.Count(); ++i) {
        TSoftwareComponentItem& e = *m_components[i];
        if (e.NewStatus != S::usInstall || e.LicensePrefix.empty() ||
            LowerExtension(e.UpdateFileName) == ".exe") {
            continue;
        }
        TUpdaterLicense licence;
        licence.Item = &e;
        TGZipByFileArchive archive;
        const std::string package = GetDownloadedFilePath(e, m_downloadFolder);
        std::vector<std::string> names;
        bool valid = !package.empty() && archive.LoadFromFile(package);
        if (valid) {
            try {
                names = archive.ListFiles();
            } catch (const EInvalidArchive&) {
                valid = false;
            }
        }
        if (valid) {
            auto has = [&](const std::string& n) {
                return std::find(names.begin(), names.end(), n) != names.end();
            };
            std::string name = e.LicensePrefix + "[" + m_language + "].lic";
            if (!has(name)) {
                name = e.LicensePrefix + ".lic";
            }
            if (!has(name) || !Zem::IsPlainComponent(name)) {
                throw ESoftwareUpdaterException(
                    "Could not find the license file for CurrentSoftwarreItem");
            }
            archive.SetBaseFolder(m_downloadFolder);
            archive.KeepPaths = false;
            archive.OnExtractError = [&](const std::string&, const std::string&) {
                throw ESoftwareUpdaterException("Cannot extract the licence " + name);
            };
            // A file of the licence's name in the folder is moved away while the licence is
            // extracted, and comes back under its own name; the licence takes a free name,
            // chosen while both are in place.
            const std::string plain = m_downloadFolder + name;
            std::string moved;
            if (FileExists(plain)) {
                moved = Zem::GetUniqueFileName(plain);
                if (::rename(plain.c_str(), moved.c_str()) != 0) {
                    throw ESoftwareUpdaterException("Cannot make room for the licence " + name);
                }
            }
            struct TRestore {
                const std::string& plain;
                std::string& moved;
                ~TRestore() {
                    if (!moved.empty()) {
                        ::rename(moved.c_str(), plain.c_str());
                    }
                }
            } restore{plain, moved};
            archive.ExtractFile(name);
            licence.FileName = plain;
            if (!moved.empty()) {
                const std::string target = Zem::GetUniqueFileName(plain);
                if (::rename(plain.c_str(), target.c_str()) != 0) {
                    ::unlink(plain.c_str());
                    throw ESoftwareUpdaterException("Cannot keep the licence " + name);
                }
                licence.FileName = target;
            }
        }
        licences.push_back(licence);
    }
    if (licences.empty()) {
        return;
    }
    if (OnLicences) {
        OnLicences(licences);
    }
    for (const TUpdaterLicense& l : licences) {
        if (!l.Accepted) {
            l.Item->NewStatus = S::usCancelled;
            const std::int32_t at = m_components.IndexOf(l.Item);
            if (at >= 0) {
                m_components.Delete(static_cast<std::size_t>(at));
            }
            CancelUnsatisfied();
        }
    }
}

void TSoftwareUpdater::AggregateRestartFlags() {
    m_changeOnRestart = false;
    m_retriever.Files.clear();
    for (std::size_t i = m_components.Count(); i-- > 0;) {
        const TSoftwareComponentItem& e = *m_components[i];
        if (e.NewStatus == S::usInstall || e.NewStatus == S::usRefresh) {
            m_rebootRequired = m_rebootRequired || e.RequireReboot;
            m_applicationRestartRequired =
                m_applicationRestartRequired || e.RequireApplicationRestart;
            m_changeOnRestart = m_changeOnRestart || e.ChangeOnRestart;
        }
        if (m_rebootRequired && m_applicationRestartRequired) {
            break;
        }
    }
}

void TSoftwareUpdater::InstallerItemDone(TSoftwareComponentItem& item, bool installed) {
    if (item.SoftwareUpdate) {
        return;
    }
    if (installed && item.NewStatus != S::usNotInstalled) {
        if (item.CurrentStatus == S::usNotInstalled) {
            m_installedAfter.Add(&item);
        } else if (item.CurrentStatus == S::usInstall ||
                   item.CurrentStatus == S::usNewVersionAvailable) {
            TSoftwareComponentItem* old = m_installedAfter.FindByGUID(item.GUID);
            if (old != nullptr && old != &item) {
                MergeComponentItem(m_installedAfter, old, &item);
            } else if (old == nullptr) {
                m_installedAfter.Add(&item);
            }
        }
        m_installedAfter.Sort();
    } else if (!installed) {
        if (item.NewStatus == S::usNotInstalled) {
            m_installedAfter.RemoveByGUID(item.GUID);
        } else {
            item.NewStatus = S::usCancelled;
            CancelUnsatisfied();
        }
        if (m_installer) {
            m_lastInstallError = m_installer->LastError();
        }
    }
}

void TSoftwareUpdater::InstallerFinished() {
    if (m_installer && !m_installer->LastError().empty()) {
        m_lastInstallError = m_installer->LastError();
    }
    // The thread is still returning from this call: it is joined later.
    m_finishedInstaller = std::move(m_installer);
    if (!m_applicationRestartRequired && !m_cancelled) {
        SaveInstalledState();
    }
    ReleaseInstallLock();
    if (OnInstallFinished) {
        OnInstallFinished();
    }
}

bool TSoftwareUpdater::InstallComponent(TSoftwareComponentItem& item) {
    if (m_rebootRequired || !HasPlainDownloadNames(item) || !AcquireInstallLock()) {
        return false;
    }
    m_installingItem = &item;
    m_singleInstalled = false;
    m_cancelled = false;
    m_retriever.OnError = nullptr;
    m_retriever.Files.clear();
    // The signature comes too: no package is installed without one.
    AddPackageFiles(m_retriever, item);
    m_retriever.OnDone = [this] {
        m_retrieving = false;
        m_retriever.OnDone = nullptr;
        TSoftwareComponentItem& single = *m_installingItem;
        if (m_cancelled) {
            DeleteDownloadedFiles(single);
            GetComponentList();
            ReleaseInstallLock();
            return;
        }
        m_installedAfter.Clear();
        MarkAndAddComponents(m_installedComponents, m_installedAfter, S::usInstall);
        m_installedAfter.Sort();
        m_rebootRequired = single.RequireReboot;
        m_applicationRestartRequired = single.RequireApplicationRestart;
        m_changeOnRestart = single.ChangeOnRestart;
        auto installer = std::make_unique<TComponentInstaller>(single, m_downloadFolder, m_owner);
        installer->OnDeferredReplace = [this](const std::string& target,
                                              const std::string& newFile) {
            m_rebootRequired = true;
            Zem::RenameFileOnReboot(newFile, target);
        };
        installer->OnItemDone = [this](TSoftwareComponentItem& done, bool installed) {
            m_singleInstalled = installed;
            TSoftwareComponentItem* old = m_installedAfter.FindByGUID(done.GUID);
            if (installed) {
                if (old != nullptr && old != &done) {
                    MergeComponentItem(m_installedAfter, old, &done);
                } else if (old == nullptr) {
                    m_installedAfter.Add(&done);
                }
                m_installedAfter.Sort();
            } else if (old != nullptr && done.NewStatus == S::usNotInstalled) {
                m_installedAfter.RemoveByGUID(done.GUID);
            }
        };
        installer->OnFinished = [this] { SingleInstallerFinished(); };
        StartInstaller(std::move(installer));
    };
    m_retrieving = true;
    m_retriever.Retrieve();
    return true;
}

void TSoftwareUpdater::SingleInstallerFinished() {
    AggregateRestartFlags();
    InstallerFinished();
}

void TSoftwareUpdater::SaveInstalledState() {
    bool anyShared = false;
    for (std::size_t i = 0; i < m_installedAfter.Count(); ++i) {
        anyShared = anyShared || !m_installedAfter[i]->NotShared;
    }
    if (anyShared) {
        const std::string path = ExpandedLocalListPath();
        if (!path.empty()) {
            auto file = TUpdateInformationFile::CreateForFile(path, false, m_language);
            file->SaveComponents(m_installedAfter, false);
        }
    }
    TUpdateInformationRegistry(m_registryKey).SaveComponents(m_installedAfter);
    // The entries saved belong to lists that are read again now.
    m_components.Clear();
    m_installedAfter.Clear();
    LoadInstalledApplications(true);
    LoadInstalledComponents();
}

void TSoftwareUpdater::Cancel() {
    if (m_retrieving || m_retriever.IsBusy()) {
        m_cancelled = true;
        m_retriever.Cancel();
    }
}

bool TSoftwareUpdater::IsBusy() const {
    return (m_installer != nullptr && !m_installer->Finished()) || m_retriever.IsBusy() ||
           m_retrieving;
}

bool TSoftwareUpdater::AcquireInstallLock() {
    if (m_lockFd >= 0) {
        return false;
    }
    const std::string folder = Zem::GetTempFolder();
    if (folder.empty()) {
        return false;
    }
    const std::string path = folder + "SoftwareUpdaterRunningInternalID";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void TSoftwareUpdater::ReleaseInstallLock() {
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

}  // namespace Services::Update
