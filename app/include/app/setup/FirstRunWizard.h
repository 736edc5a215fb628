// The first-run wizard: the welcome page prepares the defaults on a thread of its own with a
// progress bar and moves on by itself; the choices page asks what to index and which browser
// toolbars to install; the files page (shown when the user does not take the default settings)
// embeds the files option page. Finish stores the choices, installs or removes the
// integrations and marks the program configured.
// UI thread only (the preparations run on their thread and report through the UI thread).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/setup/SetupWizard.h"
#include "platform/Forms.h"
#include "toolkit/controls/OptionControls.h"

namespace App {

class TSetupFirstTimeFrm : public TSetupBasePageFrm {
public:
    explicit TSetupFirstTimeFrm(TSetupManager& manager);
    ~TSetupFirstTimeFrm() override;
    static TSetupPageClass PageClass();
    std::string GetTitle() override;
    std::string GetDescription() override { return std::string(); }
    void BeforeShow() override;
    void AfterShow() override;
    void PageLeft() override;
    void CancelSettings() override;
    bool Done() const { return m_done; }

    platform::forms::TLabel PresentationLbl;
    platform::forms::TProgressBar ProgressBar;
    platform::forms::TLabel NextLbl;

private:
    void ShowProgress(std::int32_t step, std::int32_t count);
    void ThreadDone();
    void Join();

    bool m_done = false;
    std::thread m_thread;
    // Set while the page lives: the thread's reports reach it only then.
    std::shared_ptr<std::atomic<bool>> m_alive;
};

class TSetupInitialFrm : public TSetupBasePageFrm {
public:
    explicit TSetupInitialFrm(TSetupManager& manager);
    static TSetupPageClass PageClass();
    std::string GetTitle() override;
    std::string GetDescription() override;
    void BeforeShow() override;
    void PageLeft() override;
    void LoadSettings() override;
    bool CanLeave() override;
    void ApplySettings() override;

    toolkit::TCheckBox95 IndexMyFilesCB;
    toolkit::TCheckBox95 IndexMyEmailsAndContactsCB;
    toolkit::TCheckBox95 IndexMyFavoritesCB;
    toolkit::TCheckBox95 IndexMyHistoryCB;
    toolkit::TCheckBox95 UseDefaultSettingsCB;
    platform::forms::TLabel ToolbarLbl;
    toolkit::TCheckBox95 FirefoxToolbarCB;
    toolkit::TCheckBox95 IEToolbarCB;

private:
    void UpdateOptionPages();
    // Whether the page was shown: the choices are read again then (see BeforeShow).
    bool m_shown = false;
};

class TSetupFilesOptionsFrm : public TOptionBasedSetupBasePageFrm {
public:
    explicit TSetupFilesOptionsFrm(TSetupManager& manager);
    static TSetupPageClass PageClass();
    std::string GetTitle() override { return "Files to index"; }
    std::string GetDescription() override {
        return "Choose the folders to index and the types of file in each.";
    }
    void BeforeShow() override;
};

class TSetupEmailsOptionsFrm : public TOptionBasedSetupBasePageFrm {
public:
    explicit TSetupEmailsOptionsFrm(TSetupManager& manager);
    static TSetupPageClass PageClass();
    std::string GetTitle() override { return "E-mails and contacts to index"; }
    std::string GetDescription() override {
        return "Choose the mail folders and the address books to index.";
    }
    void BeforeShow() override;
};

// Shows the wizard; true when it finished (then the choices are applied and the whole index
// is queued once indexing may begin), false when the user cancelled.
bool RunSetupWizard();

}  // namespace App
