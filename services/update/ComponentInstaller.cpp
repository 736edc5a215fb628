#include "services/update/ComponentInstaller.h"

#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "Zem/FileHelpers.h"
#include "Zem/NotificationCtrl.h"
#include "Zem/ZlibStream.h"
#include "platform/Launch.h"
#include "services/update/ComponentArchive.h"
#include "services/update/SignatureVerifier.h"
#include "services/update/VarPath.h"
#include "vcl/StringCompare.h"

namespace Services::Update {

namespace {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithLic(const std::string& name) {
    return LowerExtension(name) == ".lic";
}

// The path with "." segments dropped; empty when a ".." segment climbs above the root.
std::string Normalize(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (parts.empty()) {
                return std::string();
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += "/" + p;
    }
    return out + "/";
}

}  // namespace

TComponentInstaller::TComponentInstaller(TSoftwareComponentList& components,
                                         std::string downloadFolder, IOwnerThread& owner)
    : m_components(&components),
      m_downloadFolder(Zem::IncludeTrailingPathDelimiter(std::move(downloadFolder))),
      m_owner(owner) {}

TComponentInstaller::TComponentInstaller(TSoftwareComponentItem& item, std::string downloadFolder,
                                         IOwnerThread& owner)
    : m_item(&item),
      m_downloadFolder(Zem::IncludeTrailingPathDelimiter(std::move(downloadFolder))),
      m_owner(owner) {}

TComponentInstaller::~TComponentInstaller() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::string TComponentInstaller::ProgramFolder() {
    try {
        return Normalize(ExpandVarPath("*ProgramFilesDir*"));
    } catch (const EVarPathException&) {
        return std::string();
    }
}

void TComponentInstaller::Start() {
    m_thread = std::thread([this] { Execute(); });
}

void TComponentInstaller::Sync(const std::function<void()>& fn) {
    if (m_owner.IsOwnerThread()) {
        fn();
        return;
    }
    // What the owner's handler raises comes back to this thread, never into the owner's loop.
    std::exception_ptr error;
    m_owner.Send([&] {
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
        }
    });
    if (error) {
        std::rethrow_exception(error);
    }
}

void TComponentInstaller::Notify(std::int32_t id, vcl::TObject* argument) {
    Sync([&] {
        Zem::TNotifyArgs args;
        if (argument != nullptr) {
            args.push_back(argument);
        }
        Zem::GetNotificationCtrl().Dispatch(id, this, args);
    });
}

void TComponentInstaller::Fail(const std::string& why) {
    m_itemOk = false;
    m_lastError = why;
}

void TComponentInstaller::Execute() {
    try {
        Notify(kNotifyRunStarts, nullptr);
        if (m_components != nullptr) {
            const std::size_t count = m_components->Count();
            for (std::size_t i = 0; i < count; ++i) {
                Zem::TIntegerWrapper percent(static_cast<std::int32_t>((i + 1) * 100 / count));
                Notify(kNotifyRunProgress, &percent);
                Process(*(*m_components)[i]);
            }
        } else if (m_item != nullptr) {
            Process(*m_item);
        }
        DeleteBackups();
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    try {
        Notify(kNotifyRunEnds, nullptr);
        Sync([&] {
            m_finished = true;
            if (OnFinished) {
                OnFinished();
            }
        });
    } catch (...) {
        m_finished = true;
    }
    m_owner.Wake();
}

void TComponentInstaller::Process(TSoftwareComponentItem& e) {
    if (e.NewStatus == TUpdateStatus::usNotInstalled) {
        UninstallItem(e);
    } else if (e.NewStatus == TUpdateStatus::usInstall || e.NewStatus == TUpdateStatus::usRefresh) {
        InstallItem(e);
    }
}

bool TComponentInstaller::VerifyPackageSignature(TSoftwareComponentItem& e) {
    // Every package needs a valid signature: an unsigned one is never unpacked or run.
    if (e.RSASignatureFile.empty() || !Zem::IsPlainComponent(e.RSASignatureFile)) {
        Fail("The package " + e.UpdateFileName + " is not signed");
        return false;
    }
    const std::string signature = m_downloadFolder + e.RSASignatureFile;
    const std::string package = GetDownloadedFilePath(e, m_downloadFolder);
    if (package.empty() || !FileExists(package) || !FileExists(signature)) {
        Fail("The package " + e.UpdateFileName + " or its signature is missing");
        return false;
    }
    TZemCryptVerifier verifier(PublicKey);
    if (!verifier.VerifyFiles(package, signature)) {
        Fail("The signature of the package " + e.UpdateFileName + " is not valid");
        return false;
    }
    return true;
}

void TComponentInstaller::InstallItem(TSoftwareComponentItem& e) {
    m_current = &e;
    m_lastError.clear();
    m_itemOk = VerifyPackageSignature(e);
    if (m_itemOk) {
        const std::string ext = LowerExtension(e.UpdateFileName);
        if (ext == ".exe") {
            m_itemOk = e.RequireApplicationRestart ? LaunchInstaller(e) : RunInstaller(e);
        } else if (ext == ".ccc") {
            Notify(kNotifyInstallStarts, &e);
            std::string folder;
            try {
                folder = Normalize(ExpandVarPath(NativePath(e.DestinationPath)));
            } catch (const EVarPathException& error) {
                Fail(error.Message());
            }
            const std::string program = ProgramFolder();
            if (m_itemOk && (folder.empty() || program.empty() ||
                             folder.compare(0, program.size(), program) != 0)) {
                Fail("The destination " + e.DestinationPath + " lies outside the program folder");
            }
            if (m_itemOk) {
                try {
                    ExtractArchive(e, folder);
                } catch (const std::exception& error) {
                    Fail(error.what());
                }
            }
            if (m_itemOk && !e.ScriptFileName.empty()) {
                m_itemOk = CallComponentScript(e, "InstallComponent", folder);
            }
            // COM libraries are not registered here: nothing of RegisterDllList applies.
            if (m_itemOk) {
                m_installed.Add(&e);
            } else {
                RestoreBackups();
            }
            m_itemBackups.clear();
            m_itemNewFiles.clear();
        } else {
            throw EComponentInstallerException("The file extension is not valid: " + ext);
        }
    }
    Sync([&] {
        if (OnItemDone) {
            OnItemDone(e, m_itemOk);
        }
    });
    if (m_itemOk) {
        Notify(kNotifyComponentPresent, &e);
    } else {
        Notify(kNotifyStepFailed, &e);
        Notify(kNotifyComponentAbsent, &e);
    }
}

bool TComponentInstaller::RunInstaller(TSoftwareComponentItem& e) {
    std::vector<std::string> argv{GetDownloadedFilePath(e, m_downloadFolder)};
    for (const std::string& word : platform::SplitExecLine(e.Parameters)) {
        argv.push_back(word);
    }
    ::chmod(argv[0].c_str(), 0700);
    int exitCode = 0;
    if (!platform::RunAndWait(argv, exitCode)) {
        Fail("The installer " + e.UpdateFileName + " could not be started");
        return false;
    }
    if (exitCode != 0) {
        Fail("The installer " + e.UpdateFileName + " ended with exit code " +
             std::to_string(exitCode));
        return false;
    }
    return true;
}

bool TComponentInstaller::LaunchInstaller(TSoftwareComponentItem& e) {
    std::vector<std::string> argv{GetDownloadedFilePath(e, m_downloadFolder)};
    for (const std::string& word : platform::SplitExecLine(e.Parameters)) {
        argv.push_back(word);
    }
    ::chmod(argv[0].c_str(), 0700);
    if (!platform::SpawnDetached(argv)) {
        Fail("The installer " + e.UpdateFileName + " could not be started");
        return false;
    }
    return true;
}

void TComponentInstaller::ExtractArchive(TSoftwareComponentItem& e, const std::string& folder) {
    TGZipByFileArchive archive;
    if (!archive.LoadFromFile(GetDownloadedFilePath(e, m_downloadFolder))) {
        throw EInvalidCompressedFile("The compressed file is not valid");
    }
    std::vector<std::string> names;
    try {
        for (const std::string& name : archive.ListFiles()) {
            if (!EndsWithLic(name)) {
                names.push_back(name);
            }
        }
    } catch (const EInvalidArchive& error) {
        throw EInvalidCompressedFile(error.Message());
    }
    archive.SetBaseFolder(folder);
    archive.KeepPaths = true;
    archive.OnProgress = [&](std::int32_t percent) {
        e.InstallProgress = percent;
        Notify(kNotifyExtractProgress, &e);
    };
    archive.OnExtractError = [&](const std::string& data, const std::string& target) {
        DeferReplacement(data, target);
    };
    BackUpExistingFiles(names, folder);
    for (const std::string& name : names) {
        m_itemNewFiles.push_back(folder + TGZipByFileArchive::SafeRelativePath(name));
    }
    archive.ExtractFiles(names);
}

void TComponentInstaller::BackUpExistingFiles(const std::vector<std::string>& names,
                                              const std::string& folder) {
    for (const std::string& name : names) {
        const std::string path = folder + TGZipByFileArchive::SafeRelativePath(name);
        if (!FileExists(path)) {
            continue;
        }
        const std::string backup = Zem::GetUniqueFileName(path);
        if (::rename(path.c_str(), backup.c_str()) == 0) {
            m_itemBackups.emplace_back(backup, path);
            m_backups.emplace_back(backup, path);
        }
    }
}

void TComponentInstaller::RestoreBackups() {
    // The files the entry brought go, the files it replaced come back.
    for (const std::string& file : m_itemNewFiles) {
        const bool replaced = std::any_of(m_itemBackups.begin(), m_itemBackups.end(),
                                          [&](const auto& b) { return b.second == file; });
        if (!replaced) {
            ::unlink(file.c_str());
        }
    }
    for (const auto& [backup, previous] : m_itemBackups) {
        if (::rename(backup.c_str(), previous.c_str()) == 0) {
            m_backups.erase(
                std::remove(m_backups.begin(), m_backups.end(), std::make_pair(backup, previous)),
                m_backups.end());
        }
    }
}

void TComponentInstaller::DeferReplacement(const std::string& data, const std::string& target) {
    const std::string newFile = Zem::GetUniqueFileName(target);
    vcl::TMemoryStream source;
    source.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    source.SetPosition(0);
    if (!Zem::ZlibDecompressToFile(source, newFile)) {
        Fail("Cannot write " + target);
        throw EComponentInstallerException("Cannot write " + target);
    }
    Sync([&] {
        if (OnDeferredReplace) {
            OnDeferredReplace(target, newFile);
        }
    });
}

bool TComponentInstaller::CallComponentScript(TSoftwareComponentItem& e, const char* exportName,
                                              const std::string& folder) {
    if (!Zem::IsPlainComponent(e.ScriptFileName)) {
        Fail("The script " + e.ScriptFileName + " is not a file of the component");
        return false;
    }
    const std::string library = Zem::IncludeTrailingPathDelimiter(folder) + e.ScriptFileName;
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        Fail("The script " + e.ScriptFileName + " cannot be loaded");
        return false;
    }
    using TScript = std::int32_t (*)(const char*);
    auto script = reinterpret_cast<TScript>(::dlsym(handle, exportName));
    bool ok = false;
    if (script == nullptr) {
        Fail(std::string("The script has no ") + exportName);
    } else {
        const std::string argument = Zem::IncludeTrailingPathDelimiter(folder);
        ok = script(argument.c_str()) >= 0;
        if (!ok) {
            Fail(std::string("The script's ") + exportName + " failed");
        }
    }
    ::dlclose(handle);
    return ok;
}

void TComponentInstaller::UninstallItem(TSoftwareComponentItem& e) {
    const std::string destination = e.DestinationPath;
    std::string folder;
    try {
        folder = Normalize(ExpandVarPath(NativePath(e.DestinationPath)));
    } catch (const EVarPathException&) {
        folder.clear();
    }
    const std::string program = ProgramFolder();
    if (!folder.empty() && (program.empty() || folder.compare(0, program.size(), program) != 0)) {
        folder.clear();
    }
    e.DestinationPath = folder;
    m_current = &e;
    m_lastError.clear();
    Notify(kNotifyRemoveStarts, &e);
    bool removed = !folder.empty();
    if (!removed) {
        m_lastError = "The destination " + destination + " lies outside the program folder";
    }
    if (removed && !e.ScriptFileName.empty()) {
        removed = CallComponentScript(e, "UnInstallComponent", folder);
    }
    if (removed) {
        removed = DeleteInstalledFiles(e, folder);
    }
    m_itemOk = !removed;
    if (!folder.empty()) {
        RemoveEmptyFolders(folder, true);
    }
    Sync([&] {
        if (OnItemDone) {
            OnItemDone(e, m_itemOk);
        }
    });
    if (m_itemOk) {
        Notify(kNotifyStepFailed, &e);
        Notify(kNotifyComponentPresent, &e);
    } else {
        Notify(kNotifyComponentAbsent, &e);
    }
}

bool TComponentInstaller::DeleteInstalledFiles(TSoftwareComponentItem& e,
                                               const std::string& folder) {
    bool result = true;
    for (const std::string& name : e.InstalledFileList) {
        const std::string relative = TGZipByFileArchive::SafeRelativePath(name);
        if (relative.empty()) {
            continue;
        }
        const std::string path = folder + relative;
        if (!FileExists(path)) {
            continue;
        }
        if (Zem::ForceDeleteFile(path) != 0) {
            if (OnDeleteFailed) {
                Sync([&] { OnDeleteFailed(path); });
            } else {
                result = false;
            }
        }
    }
    return result;
}

void TComponentInstaller::DeleteBackups() {
    for (const auto& [backup, previous] : m_backups) {
        if (Zem::ForceDeleteFile(backup) != 0 && OnDeleteFailed) {
            Sync([&] { OnDeleteFailed(backup); });
        }
    }
    m_backups.clear();
}

}  // namespace Services::Update
