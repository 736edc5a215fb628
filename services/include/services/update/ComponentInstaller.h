// The installer thread: installs and removes the selected components one after the other.
// Every package must carry a valid signature before it is unpacked or run; ".exe" packages are
// programs of the package run with their parameters as separate words (never through a
// shell), ".ccc" archives are unpacked into the component's folder (which must lie inside the
// program folder), with the files they replace moved aside and put back when the entry fails.
// Threading: runs on a thread of its own; every event and notice is delivered on the owner
// thread (which must keep pumping until OnFinished).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "services/UrlMonikerDownloader.h"
#include "services/update/SoftwareComponent.h"
#include "vcl/Exception.h"

namespace Services::Update {

class EComponentInstallerException
    : public vcl::ExceptionT<EComponentInstallerException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EComponentInstallerException";
    using ExceptionT::ExceptionT;
};
class EInvalidCompressedFile
    : public vcl::ExceptionT<EInvalidCompressedFile, EComponentInstallerException> {
public:
    static constexpr char kClassName[] = "EInvalidCompressedFile";
    using ExceptionT::ExceptionT;
};

// Notices of the installer (sender: the installer).
constexpr std::int32_t kNotifyInstallStarts = 30032;
constexpr std::int32_t kNotifyRemoveStarts = 30033;
constexpr std::int32_t kNotifyComponentPresent = 30034;
constexpr std::int32_t kNotifyComponentAbsent = 30035;
constexpr std::int32_t kNotifyExtractProgress = 30036;
constexpr std::int32_t kNotifyStepFailed = 30037;
constexpr std::int32_t kNotifyRunStarts = 30041;
constexpr std::int32_t kNotifyRunEnds = 30042;
constexpr std::int32_t kNotifyRunProgress = 30043;

class TComponentInstaller : public vcl::TObject {
public:
    TComponentInstaller(TSoftwareComponentList& components, std::string downloadFolder,
                        IOwnerThread& owner);
    TComponentInstaller(TSoftwareComponentItem& item, std::string downloadFolder,
                        IOwnerThread& owner);
    // Waits for the thread.
    ~TComponentInstaller() override;

    std::string PublicKey;
    std::function<void(const std::string& target, const std::string& newFile)> OnDeferredReplace;
    std::function<void()> OnFinished;
    std::function<void(TSoftwareComponentItem& item, bool installed)> OnItemDone;
    std::function<void(const std::string& file)> OnDeleteFailed;

    void Start();
    bool Finished() const { return m_finished; }
    // Why the last failed entry failed (shown and logged by the caller).
    const std::string& LastError() const { return m_lastError; }
    const TSoftwareComponentList& InstalledItems() const { return m_installed; }

    // The folder components may be installed into: "*ProgramFilesDir*" expanded.
    static std::string ProgramFolder();

private:
    void Execute();
    void Process(TSoftwareComponentItem& e);
    void InstallItem(TSoftwareComponentItem& e);
    void UninstallItem(TSoftwareComponentItem& e);
    bool VerifyPackageSignature(TSoftwareComponentItem& e);
    bool RunInstaller(TSoftwareComponentItem& e);
    bool LaunchInstaller(TSoftwareComponentItem& e);
    void ExtractArchive(TSoftwareComponentItem& e, const std::string& folder);
    void BackUpExistingFiles(const std::vector<std::string>& names, const std::string& folder);
    void RestoreBackups();
    void DeferReplacement(const std::string& data, const std::string& target);
    bool CallComponentScript(TSoftwareComponentItem& e, const char* exportName,
                             const std::string& folder);
    bool DeleteInstalledFiles(TSoftwareComponentItem& e, const std::string& folder);
    void DeleteBackups();
    void Fail(const std::string& why);
    // Runs fn on the owner thread.
    void Sync(const std::function<void()>& fn);
    void Notify(std::int32_t id, vcl::TObject* argument);

    TSoftwareComponentList* m_components = nullptr;
    TSoftwareComponentItem* m_item = nullptr;
    std::string m_downloadFolder;
    IOwnerThread& m_owner;
    TSoftwareComponentList m_installed{false};
    // Files moved aside: their new and their previous paths; m_itemBackups those of the entry
    // being installed (put back when it fails).
    std::vector<std::pair<std::string, std::string>> m_backups;
    std::vector<std::pair<std::string, std::string>> m_itemBackups;
    std::vector<std::string> m_itemNewFiles;
    TSoftwareComponentItem* m_current = nullptr;
    bool m_itemOk = false;
    std::string m_lastError;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

}  // namespace Services::Update
