#include "services/update/SoftwareComponent.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Zem/FileHelpers.h"
#include "Zem/FileVersionInfo.h"
#include "services/update/VarPath.h"
#include "vcl/StringCompare.h"

namespace Services::Update {

namespace {

bool LessGuid(const TSoftwareComponentItem* a, const TSoftwareComponentItem* b) {
    return a->GUID < b->GUID;
}

}  // namespace

void TGUIDList::Add(const std::string& guid) {
    if (Contains(guid)) {
        return;
    }
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), guid,
                                     [](const auto& item, const std::string& g) {
                                         return vcl::AnsiCompareText(item.first, g) < 0;
                                     });
    m_items.insert(at, {guid, nullptr});
}

std::int32_t TGUIDList::IndexOf(const std::string& guid) const {
    // Add keeps the list sorted in this order.
    const auto at = std::lower_bound(m_items.begin(), m_items.end(), guid,
                                     [](const auto& item, const std::string& g) {
                                         return vcl::AnsiCompareText(item.first, g) < 0;
                                     });
    if (at != m_items.end() && vcl::AnsiCompareText(at->first, guid) == 0) {
        return static_cast<std::int32_t>(at - m_items.begin());
    }
    return -1;
}

TUpdateFileType TSoftwareComponentItem::EffectiveUpdateFileType() const {
    if (UpdateFileType != TUpdateFileType::ufUnknown) {
        return UpdateFileType;
    }
    return Owner != nullptr ? Owner->FileType : TUpdateFileType::ufUnknown;
}

std::string TSoftwareComponentItem::EffectiveUpdateLocation() const {
    if (!UpdateLocation.empty()) {
        return UpdateLocation;
    }
    return Owner != nullptr ? Owner->Address : std::string();
}

std::string TSoftwareComponentItem::EffectiveRSASignatureAddress() const {
    return RSASignatureAddress.empty() ? EffectiveUpdateLocation() : RSASignatureAddress;
}

TApplicationVersion& TSoftwareComponentItem::AddApplication(const std::string& guid) {
    Applications.push_back(TApplicationVersion{guid, 0, 0});
    return Applications.back();
}

TApplicationVersion* TSoftwareComponentItem::GetApplicationVersion(const std::string& guid) {
    for (TApplicationVersion& a : Applications) {
        if (a.GUID == guid) {
            return &a;
        }
    }
    return nullptr;
}

bool TSoftwareComponentItem::HasInstalledFile(const std::string& name) const {
    return std::find(InstalledFileList.begin(), InstalledFileList.end(), name) !=
           InstalledFileList.end();
}

TSoftwareComponentList::~TSoftwareComponentList() {
    if (OnDestroy) {
        OnDestroy(*this);
    }
    Clear();
}

void TSoftwareComponentList::Add(TSoftwareComponentItem* item) {
    m_items.push_back(item);
    if (m_ownsObjects) {
        item->Owner = this;
    }
    m_sorted = false;
}

TSoftwareComponentItem* TSoftwareComponentList::FindByGUID(const std::string& guid) const {
    if (m_items.empty()) {
        return nullptr;
    }
    if (m_sorted) {
        const auto at = std::lower_bound(m_items.begin(), m_items.end(), guid,
                                         [](const TSoftwareComponentItem* item,
                                            const std::string& g) { return item->GUID < g; });
        return at != m_items.end() && (*at)->GUID == guid ? *at : nullptr;
    }
    for (TSoftwareComponentItem* item : m_items) {
        if (item->GUID == guid) {
            return item;
        }
    }
    return nullptr;
}

std::int32_t TSoftwareComponentList::IndexOf(const TSoftwareComponentItem* item) const {
    const auto at = std::find(m_items.begin(), m_items.end(), item);
    return at == m_items.end() ? -1 : static_cast<std::int32_t>(at - m_items.begin());
}

void TSoftwareComponentList::Sort() {
    if (!m_sorted) {
        std::stable_sort(m_items.begin(), m_items.end(), LessGuid);
        m_sorted = true;
    }
}

bool TSoftwareComponentList::RemoveByGUID(const std::string& guid) {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GUID == guid) {
            Delete(i);
            return true;
        }
    }
    return false;
}

void TSoftwareComponentList::Delete(std::size_t i) {
    TSoftwareComponentItem* item = Extract(i);
    if (m_ownsObjects) {
        delete item;
    }
}

TSoftwareComponentItem* TSoftwareComponentList::Extract(std::size_t i) {
    TSoftwareComponentItem* item = m_items[i];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
}

void TSoftwareComponentList::Replace(std::size_t i, TSoftwareComponentItem* item) {
    TSoftwareComponentItem* old = m_items[i];
    m_items[i] = item;
    if (m_ownsObjects) {
        item->Owner = this;
        if (old != item) {
            delete old;
        }
    }
    m_sorted = false;
}

void TSoftwareComponentList::Exchange(std::size_t a, std::size_t b) {
    std::swap(m_items[a], m_items[b]);
    m_sorted = false;
}

void TSoftwareComponentList::Clear() {
    std::vector<TSoftwareComponentItem*> items;
    items.swap(m_items);
    if (m_ownsObjects) {
        for (TSoftwareComponentItem* item : items) {
            delete item;
        }
    }
    m_sorted = true;
}

void CopyComponentItem(const TSoftwareComponentItem& s, TSoftwareComponentItem& d) {
    d.Name = s.Name;
    d.GUID = s.GUID;
    d.Version = s.Version;
    d.MinBuildNumber = s.MinBuildNumber;
    d.MaxBuildNumber = s.MaxBuildNumber;
    d.DownloadSize = s.DownloadSize;
    d.InstalledSize = s.InstalledSize;
    d.DestinationPath = s.DestinationPath;
    d.InformationUrl = s.InformationUrl;
    d.Description = s.Description;
    d.Language = s.Language;
    d.LicensePrefix = s.LicensePrefix;
    d.ScriptFileName = s.ScriptFileName;
    d.CurrentStatus = s.CurrentStatus;
    d.NewStatus = s.NewStatus;
    d.Hidden = s.Hidden;
    d.UpdateOnly = s.UpdateOnly;
    d.ForceUpdate = s.ForceUpdate;
    d.ForcePath = s.ForcePath;
    d.SoftwareUpdate = s.SoftwareUpdate;
    d.UpdateLocation = s.EffectiveUpdateLocation();
    d.UpdateFileName = s.UpdateFileName;
    d.UpdateFileType = s.EffectiveUpdateFileType();
    d.ItemParent = s.ItemParent;
    d.RequireReboot = s.RequireReboot;
    d.RequireApplicationRestart = s.RequireApplicationRestart;
    d.Parameters = s.Parameters;
    d.BaseVersionDisplay = s.BaseVersionDisplay;
    d.DisplayMode = s.DisplayMode;
    d.ChangeOnRestart = s.ChangeOnRestart;
    d.RSASignatureFile = s.RSASignatureFile;
    d.RSASignatureAddress = s.EffectiveRSASignatureAddress();
    d.NoUserPrompt = s.NoUserPrompt;
    d.NotShared = s.NotShared;
    for (std::size_t i = 0; i < s.Dependencies.Count(); ++i) {
        d.Dependencies.Add(s.Dependencies.Guid(i));
    }
    for (std::size_t i = 0; i < s.Conflicts.Count(); ++i) {
        d.Conflicts.Add(s.Conflicts.Guid(i));
    }
    d.Applications = s.Applications;
    d.RegisterDllList = s.RegisterDllList;
    d.InstalledFileList = s.InstalledFileList;
    d.FileDependencies.insert(d.FileDependencies.end(), s.FileDependencies.begin(),
                              s.FileDependencies.end());
}

void MergeComponentData(const TSoftwareComponentItem& oldItem, TSoftwareComponentItem& newItem) {
    for (const TApplicationVersion& a : oldItem.Applications) {
        if (newItem.GetApplicationVersion(a.GUID) == nullptr) {
            newItem.AddApplication(a.GUID);
        }
    }
    for (const std::string& f : oldItem.InstalledFileList) {
        if (!newItem.HasInstalledFile(f)) {
            newItem.InstalledFileList.push_back(f);
        }
    }
}

void MergeComponentItem(TSoftwareComponentList& list, TSoftwareComponentItem* oldItem,
                        TSoftwareComponentItem* newItem) {
    MergeComponentData(*oldItem, *newItem);
    const std::int32_t at = list.IndexOf(oldItem);
    if (at >= 0) {
        list.Replace(static_cast<std::size_t>(at), newItem);
    } else {
        list.Add(newItem);
    }
}

void MarkAndAddComponents(const TSoftwareComponentList& source, TSoftwareComponentList& dest,
                          TUpdateStatus status) {
    for (std::size_t i = 0; i < source.Count(); ++i) {
        source[i]->CurrentStatus = status;
        dest.Add(source[i]);
    }
}

bool ResolveDependencies(const TSoftwareComponentList& list, TSoftwareComponentItem& item,
                         bool stopAtFirst) {
    bool result = true;
    for (std::size_t i = 0; i < item.Dependencies.Count(); ++i) {
        if (!result && stopAtFirst) {
            break;
        }
        TSoftwareComponentItem* provider = list.FindByGUID(item.Dependencies.Guid(i));
        item.Dependencies.Object(i) = provider;
        if (provider == nullptr) {
            result = false;
        }
    }
    return result;
}

bool FindConflicts(const TSoftwareComponentList& list, TSoftwareComponentItem& item,
                   bool stopAtFirst) {
    bool found = false;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        TSoftwareComponentItem* x = list[i];
        bool hit = false;
        const std::int32_t a = x->Conflicts.IndexOf(item.GUID);
        if (a >= 0) {
            x->Conflicts.Object(static_cast<std::size_t>(a)) = &item;
            hit = true;
        }
        const std::int32_t b = item.Conflicts.IndexOf(x->GUID);
        if (b >= 0) {
            item.Conflicts.Object(static_cast<std::size_t>(b)) = x;
            hit = true;
        }
        found = found || hit;
        if (hit && stopAtFirst) {
            break;
        }
    }
    return found;
}

bool FileDependenciesSatisfied(const TSoftwareComponentItem& item) {
    bool result = true;
    for (const TFileDependencies& dependency : item.FileDependencies) {
        std::string path;
        try {
            path = ExpandVarPath(dependency.FileName);
        } catch (const EVarPathException&) {
            path.clear();
        }
        struct stat st {};
        if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            result = false;
            continue;
        }
        const std::uint32_t version = Zem::GetFileVersionNumber(path);
        if (version == 0 || version < static_cast<std::uint32_t>(dependency.MinVersion)) {
            result = false;
        }
    }
    return result;
}

bool HasPlainDownloadNames(const TSoftwareComponentItem& item) {
    return Zem::IsPlainComponent(item.UpdateFileName) &&
           (item.RSASignatureFile.empty() || Zem::IsPlainComponent(item.RSASignatureFile));
}

std::string GetDownloadedFilePath(const TSoftwareComponentItem& item, const std::string& folder) {
    if (!Zem::IsPlainComponent(item.UpdateFileName)) {
        return std::string();
    }
    switch (item.EffectiveUpdateFileType()) {
        case TUpdateFileType::ufDisk:
            return Zem::IncludeTrailingPathDelimiter(NativePath(item.EffectiveUpdateLocation())) +
                   item.UpdateFileName;
        case TUpdateFileType::ufHttp:
            return Zem::IncludeTrailingPathDelimiter(folder) + item.UpdateFileName;
        default:
            return std::string();
    }
}

bool RemoveEmptyFolders(const std::string& folder, bool recursive) {
    const std::string path = Zem::ExcludeTrailingPathDelimiter(folder);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        const std::string child = path + "/" + name;
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (!(recursive && RemoveEmptyFolders(child, true))) {
                empty = false;
            }
        } else {
            empty = false;
        }
    }
    ::closedir(dir);
    return empty && ::rmdir(path.c_str()) == 0;
}

void SplitUrl(const std::string& text, std::string& path, std::string& fileName,
              std::string& query) {
    const std::size_t q = text.find('?');
    query = q == std::string::npos ? std::string() : text.substr(q);
    const std::string head = text.substr(0, q);
    const std::size_t slash = head.find_last_of("/\\");
    if (slash == std::string::npos) {
        path.clear();
        fileName = head;
    } else {
        path = head.substr(0, slash + 1);
        fileName = head.substr(slash + 1);
    }
}

std::string GetListFileName(const TSoftwareComponentList& list) {
    std::string path, fileName, query;
    SplitUrl(list.Address + list.FileName, path, fileName, query);
    return fileName;
}

std::string LowerExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return ext;
}

std::string NativePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace Services::Update
