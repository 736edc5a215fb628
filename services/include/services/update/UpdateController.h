// The program's entry to the updater: decides when to check, turns a check's result into a
// notice for the main window, prompts and installs the program's own update, downloads a silent
// installer (signed, checked again before it is started at the next program start), resets the
// update state at installation and removes the program's components at uninstallation.
// The windows are the user interface's, reached through TUpdateWindows.
// Threading: the UI thread (the owner thread of the downloads).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Zem/NotificationCtrl.h"
#include "services/UrlMonikerDownloader.h"
#include "services/update/SoftwareUpdater.h"
#include "vcl/Object.h"

namespace Services::Update {

// The program in update descriptions and among the installed applications.
constexpr const char kApplicationGuid[] = "{46C52094-51C5-4440-8398-C930042DE895}";
// The publisher's key that signs descriptions and packages (a "PublicKeyBase.key" file in the
// branding folder, installed beside the program, comes first; no setting replaces either).
extern const char kBuiltInPublicKey[];

struct TUpdateWindows {
    // The main window's update notice (the message of a check's end).
    std::function<void(bool userRequested, bool found)> postUpdateAvailable;
    // The prompt: true when the user chose to update.
    std::function<bool(const std::string& versionText, const std::string& build,
                       const TSoftwareComponentItem& entry)>
        showUpdatePrompt;
    // The progress window while the entry downloads and installs; returns when it ended, true
    // when the entry was installed. Empty: the controller pumps the owner thread itself.
    std::function<bool(TSoftwareUpdater& updater, TSoftwareComponentItem& entry)> runUpdateProgress;
    std::function<void()> showNoUpdateWindow;
    // The program is to end for an installer that replaces it.
    std::function<void()> closeProgramForUpdate;
};

// The updater's settings (HKEY_LOCAL_MACHINE, the base key + "\System").
struct TUpdaterSettings {
    explicit TUpdaterSettings(bool writable) : Writable(writable) {}
    bool Writable;
    std::string Key() const;
    std::string GetString(const char* name) const;
    std::int32_t GetInteger(const char* name, std::int32_t def = 0) const;
    bool GetBoolean(const char* name, bool def = false) const;
    double GetDate(const char* name) const;
    void SetString(const char* name, const std::string& value);
    void SetInteger(const char* name, std::int32_t value);
    void SetBoolean(const char* name, bool value);
    void SetDate(const char* name, double value);
    // The application's entry of the last check (scrambled); null when none can be read.
    std::unique_ptr<TSoftwareComponentItem> LoadUpdateData() const;
    void SaveUpdateData(const TSoftwareComponentItem& entry);
};

class TDesktopSearchSoftwareUpdaterCtrl : public vcl::TObject {
public:
    // dayDelay: the days between automatic checks.
    TDesktopSearchSoftwareUpdaterCtrl(IOwnerThread& owner, std::int32_t dayDelay);
    ~TDesktopSearchSoftwareUpdaterCtrl() override;

    TUpdateWindows Windows;

    void CheckForUpdates(bool force, bool userRequested);
    void ProcessAvailableUpdate();
    void ShowNoUpdateWindow();
    // Starts a waiting installer after its signature was checked again: true when it started
    // (the program then ends).
    bool LaunchPendingInstaller();
    void Cancel();
    void ResetUpdateState();
    void UninstallComponents();
    static bool UserCanUpdate();
    // Tests: whether the user may update (0: no, 1: yes, -1: as the system says).
    static void SetUserCanUpdateForTesting(int canUpdate);
    static bool UserIsPowerUser() { return false; }

    TSoftwareUpdater& Updater() { return *m_updater; }
    TUpdaterSettings& Settings() { return m_settings; }
    bool Checking() const { return m_checking; }
    // Tests: "today" as a day number (0: the local date).
    static void SetTodayForTesting(double today);
    // Tests: the folder a silent installer is downloaded into (empty: the program's).
    static void SetProgramFolderForTesting(const std::string& folder);
    TUpdateFileRetrieverHttp& SilentDownloader() { return m_silentDownloader; }

    void LoadPublicKey(std::string& key) const;

private:
    void SetUpdateSource(TApplicationInfo* application);
    bool CheckDelayPassed(std::int32_t days, double last) const;
    void CheckDone(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);
    void CheckFailed(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);
    void DescriptionRedirected(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);
    void UpdateSourceChanged(std::int32_t id, vcl::TObject* sender, const Zem::TNotifyArgs& args);
    void InstallHiddenComponents(TSoftwareComponentList& list);
    void Register(std::int32_t id, Zem::TNotifyHandler handler);
    void UnregisterCheck();
    double Today() const;

    IOwnerThread& m_owner;
    std::int32_t m_dayDelay;
    std::unique_ptr<TSoftwareUpdater> m_updater;
    TUpdateFileRetrieverHttp m_silentDownloader;
    TUpdaterSettings m_settings;
    std::string m_versionText;
    std::string m_buildNumber;
    std::string m_languageCode;
    bool m_userRequested = false;
    bool m_lastCheckFailed = false;
    bool m_checking = false;
    bool m_queuedCheck = false;  // a forced check asked for while one ran
    bool m_queuedUserRequested = false;
    bool m_silentDownloadFailed = false;
    std::vector<Zem::TNotifyLink*> m_checkLinks;
    Zem::TNotifyLink* m_sourceLink = nullptr;
};

}  // namespace Services::Update
