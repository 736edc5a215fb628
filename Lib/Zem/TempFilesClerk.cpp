#include "Zem/TempFilesClerk.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "Zem/FileHelpers.h"
#include "Zem/SplitString.h"
#include "Zem/StringHelpers.h"
#include "Zem/SystemHelpers.h"

namespace Zem {

vcl::TClass TTempFilesClerkConfigSection::StaticClass() {
    using C = TTempFilesClerkConfigSection;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("ActiveFiles", &C::GetActiveFiles, &C::SetActiveFiles),
        vcl::StringProperty<C>("ActiveFolders", &C::GetActiveFolders, &C::SetActiveFolders),
    }};
    static const vcl::TClassInfo info{"TTempFilesClerkConfigSection",
                                      TBaseConfigSection::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

namespace {

TTempFilesClerk* g_clerk = nullptr;

void FreeClerk() {
    delete g_clerk;
    g_clerk = nullptr;
}

}  // namespace

TTempFilesClerk::~TTempFilesClerk() {
    if (m_section == nullptr) {
        return;
    }
    try {
        DeleteActiveFiles();
        DeleteActiveFolders();
    } catch (...) {
        // The names stay recorded for the next start.
    }
}

void TTempFilesClerk::Initialize(TBaseConfigStorageEx* storage) {
    m_section = std::make_unique<TTempFilesClerkConfigSection>(storage);
    DeleteActiveFiles();
    DeleteActiveFolders();
    // The process-wide clerk cleans up at exit before the services its storage stands on
    // (the registry store, the folders) are gone: they were first used above, so a handler
    // registered now runs before their destructors.
    static std::once_flag registered;
    if (this == g_clerk) {
        std::call_once(registered, [] { std::atexit(&FreeClerk); });
    }
}

void TTempFilesClerk::Record(bool folder, const std::string& name) {
    if (m_section == nullptr) {
        return;
    }
    const std::string current =
        folder ? m_section->GetActiveFolders() : m_section->GetActiveFiles();
    const std::string joined = current.empty() ? name : current + "|" + name;
    if (folder) {
        m_section->SetActiveFolders(joined);
    } else {
        m_section->SetActiveFiles(joined);
    }
}

namespace {

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TTempFilesClerk::CreateTempFile(const std::string& prefix) {
    const std::string path = MakeTempFileName(prefix);
    if (path.empty()) {
        throw ECouldNotCreateTempFile();
    }
    Record(false, NameOf(path));
    return path;
}

std::string TTempFilesClerk::CreateTempFileWithExt(const std::string& prefix,
                                                   const std::string& extension) {
    std::string path;
    try {
        path = CreateUniqueTempFile(prefix, extension);
    } catch (const EGetTempFileError&) {
        throw ECouldNotCreateTempFile();
    }
    Record(false, NameOf(path));
    return path;
}

std::string TTempFilesClerk::CreateTempFolder(const std::string& name) {
    const std::string wanted = Trim(name).empty() ? std::string("Default") : name;
    const std::string temp = GetTempFolder();
    if (temp.empty() || !IsPlainComponent(wanted)) {
        throw ECouldNotCreateTempFolder(temp + wanted);
    }
    const std::string path = ExcludeTrailingPathDelimiter(GetUniqueFolderName(temp + wanted));
    if (::mkdir(path.c_str(), 0700) != 0) {
        throw ECouldNotCreateTempFolder(path);
    }
    Record(true, NameOf(path));
    return path;
}

void TTempFilesClerk::GetActiveFiles(vcl::TStrings& list) const {
    SplitString(m_section != nullptr ? m_section->GetActiveFiles() : std::string(), '|', list);
}

void TTempFilesClerk::GetActiveFolders(vcl::TStrings& list) const {
    SplitString(m_section != nullptr ? m_section->GetActiveFolders() : std::string(), '|', list);
}

void TTempFilesClerk::DeleteActiveFiles() {
    if (m_section == nullptr) {
        return;
    }
    vcl::TStringList names;
    GetActiveFiles(names);
    const std::string temp = GetTempFolder();
    vcl::TStringList remaining;
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        const std::string name = names.Get(i);
        // A name read back from the settings that is not one plain component is never used.
        if (temp.empty() || !IsPlainComponent(name)) {
            continue;
        }
        struct stat st {};
        const std::string path = temp + name;
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
            continue;
        }
        if (ForceDeleteFile(path) != 0) {
            remaining.Add(name);
        }
    }
    std::string joined;
    JoinStrings(remaining, "|", joined);
    m_section->SetActiveFiles(joined);
}

void TTempFilesClerk::DeleteActiveFolders() {
    if (m_section == nullptr) {
        return;
    }
    vcl::TStringList names;
    GetActiveFolders(names);
    const std::string temp = GetTempFolder();
    vcl::TStringList remaining;
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        const std::string name = names.Get(i);
        if (name.empty()) {
            remaining.Add(name);
            continue;
        }
        if (temp.empty() || !IsPlainComponent(name)) {
            continue;
        }
        try {
            struct stat st {};
            if (::lstat((temp + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                DelTree(temp + name);
            }
        } catch (const EDelTreeError&) {
            remaining.Add(name);
        }
    }
    std::string joined;
    JoinStrings(remaining, "|", joined);
    m_section->SetActiveFolders(joined);
}

TTempFilesClerk& GetTempFilesClerk() {
    static std::once_flag once;
    std::call_once(once, [] { g_clerk = new TTempFilesClerk; });
    return *g_clerk;
}

}  // namespace Zem
