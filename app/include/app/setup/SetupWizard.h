// A small wizard engine: a manager lists the page classes of one wizard and which are active;
// the wizard window shows the active pages one after another with Back, Next (Finish on the
// last) and Cancel; pages load before they are shown, may hold the buttons while they work,
// decide whether they can be left, switch later pages on or off, and store their choices only
// when the wizard finishes (last page first). Cancelling asks first and lets every active page
// undo what it started. A page may embed an option page of the options dialog.
// UI thread only; the wizard is shown modally.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options/DialogCaption.h"
#include "app/options/OptionBaseFrm.h"
#include "platform/Forms.h"
#include "search/BeveledFrm.h"

namespace App {

class TSetupManager;
class TSetupBasePageFrm;

// A page class: its name and its constructor.
struct TSetupPageClass {
    std::string name;
    std::function<std::unique_ptr<TSetupBasePageFrm>(TSetupManager&)> create;
};

class TSetupManager {
public:
    void AddPage(const TSetupPageClass& pageClass);
    void ClearPages();
    bool IsPageActive(const std::string& name) const;
    void SetPageActive(const std::string& name, bool active);
    // The previous flag; sets only when it differs.
    bool ChangePageActive(const std::string& name, bool active);
    const std::vector<TSetupPageClass>& Pages() const { return m_pages; }
    std::int32_t IndexOf(const std::string& name) const;

    std::string Caption;
    // Installed by the wizard window.
    std::function<void(bool)> DisableNext;
    std::function<void(bool)> DisableBack;
    std::function<void()> GoNext;
    std::function<void(bool)> EnableCancel;
    std::function<void()> RefreshButtons;

private:
    std::vector<TSetupPageClass> m_pages;
    std::vector<bool> m_active;
};

class TSetupBasePageFrm {
public:
    TSetupBasePageFrm(TSetupManager& manager, std::string className);
    virtual ~TSetupBasePageFrm();

    virtual std::string GetTitle() = 0;
    virtual std::string GetDescription() = 0;
    virtual void ApplySettings() {}
    virtual void LoadSettings() {}
    virtual bool CanLeave() { return true; }
    virtual void CancelSettings() {}
    virtual void BeforeShow() {}
    virtual void AfterShow() {}
    virtual void PageLeft() {}
    virtual std::int32_t DesignWidth() const { return 520; }
    virtual std::int32_t DesignHeight() const { return 360; }

    bool SetPageActive(const std::string& name, bool active);
    void GoNext();
    void DisableNext(bool disable);
    void DisableBack(bool disable);
    void MarkModified() { m_modified = true; }
    void RefreshButtons();
    void EnsureLoaded();
    void ApplyIfModified();
    bool Modified() const { return m_modified; }
    bool AllowCancelOnLastPage() const { return m_allowCancelOnLastPage; }
    const std::string& ClassName() const { return m_className; }
    platform::forms::TContainer& Panel() { return m_panel; }
    const search::TBeveledFrm& Frame() const { return m_panel; }
    TSetupManager& Manager() { return m_manager; }

protected:
    bool m_allowCancelOnLastPage = false;
    search::TBeveledFrm m_panel;

private:
    TSetupManager& m_manager;
    std::string m_className;
    bool m_modified = false;
    bool m_loaded = false;
};

// A wizard page that shows an option page of the options dialog.
class TOptionBasedSetupBasePageFrm : public TSetupBasePageFrm {
public:
    TOptionBasedSetupBasePageFrm(
        TSetupManager& manager, std::string className,
        const std::function<std::unique_ptr<TOptionBaseFrm>(platform::forms::TContainer*)>& page);
    void BeforeShow() override;
    void ApplySettings() override;
    bool CanLeave() override;
    // At least the option page's own size, so that it shows whole.
    std::int32_t DesignWidth() const override;
    std::int32_t DesignHeight() const override;
    TOptionBaseFrm& OptionPage() { return *m_page; }

private:
    std::unique_ptr<TOptionBaseFrm> m_page;
    bool m_pageLoaded = false;
};

// The pages of one wizard run and the walk over the active ones.
class TSetupPageInstances {
public:
    explicit TSetupPageInstances(TSetupManager& manager);
    std::int32_t Count() const { return static_cast<std::int32_t>(m_pages.size()); }
    TSetupBasePageFrm& Item(std::int32_t index) {
        return *m_pages[static_cast<std::size_t>(index)];
    }
    TSetupBasePageFrm* FindPage(const std::string& name);
    TSetupBasePageFrm* Current() const {
        return m_current < 0 ? nullptr : m_pages[static_cast<std::size_t>(m_current)].get();
    }
    TSetupBasePageFrm* First();
    TSetupBasePageFrm* Next();
    TSetupBasePageFrm* Previous();
    bool IsFirstActive() const;
    bool IsLastActive() const;
    void LoadAll();
    void ApplyAll();
    void CancelAll();

private:
    bool Active(std::int32_t index) const;
    TSetupBasePageFrm* CurrentRefusesToLeave();

    TSetupManager& m_manager;
    std::vector<std::unique_ptr<TSetupBasePageFrm>> m_pages;
    std::int32_t m_current = -1;
};

class TSetupWizardFrm : public platform::forms::TForm {
public:
    TSetupWizardFrm();
    ~TSetupWizardFrm() override;
    void SetManager(TSetupManager* manager);
    std::string CaptionOverride;
    std::string CancelMessage;
    bool SkipCancelConfirmation = false;

    // The caption panel: the program's icon and the page's title; the page's description
    // inside it.
    TDialogCaption HeaderPanel;
    platform::forms::TLabel DescriptionLbl;
    platform::forms::TContainer MainPanel;
    platform::forms::TButton BackBtn;
    platform::forms::TButton NextBtn;
    platform::forms::TButton CancelBtn;
    TSetupPageInstances* Instances() { return m_instances.get(); }

private:
    void FormShow();
    // The header across the top, width wide, with the description inside it.
    void PlaceHeader(std::int32_t width);
    void ShowCurrentPage();
    void GoNext();
    void Back();
    bool ConfirmCancel();
    void UpdateNextCaption();
    void UpdateBack();

    TSetupManager* m_manager = nullptr;
    std::unique_ptr<TSetupPageInstances> m_instances;
    TSetupBasePageFrm* m_previous = nullptr;
    std::int32_t m_pageCounter = 0;
    std::int32_t m_nextDisabled = 0;
    std::int32_t m_backDisabled = 0;
    bool m_closing = false;
    bool m_finishing = false;
};

// The question of a cancelled wizard: Continue (mrNo) or Exit (mrYes).
class TSetupWizardCancelFrm : public platform::forms::TForm {
public:
    explicit TSetupWizardCancelFrm(const std::string& message);
    platform::forms::TLabel MsgLbl;
    platform::forms::TButton ContinueBtn;
    platform::forms::TButton ExitBtn;
};

}  // namespace App
