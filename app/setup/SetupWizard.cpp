#include "app/setup/SetupWizard.h"

#include <algorithm>

#include "toolkit/images/ShellIcons.h"

namespace App {

namespace forms = platform::forms;

namespace {

constexpr std::int32_t kHeaderHeight = 70;
constexpr std::int32_t kButtonsHeight = 46;
constexpr std::int32_t kMinClientWidth = 300;
constexpr std::int32_t kMinClientHeight = 100;

}  // namespace

// ---------------------------------------------------------------------------------------------

void TSetupManager::AddPage(const TSetupPageClass& pageClass) {
    m_pages.push_back(pageClass);
    m_active.push_back(true);
}

void TSetupManager::ClearPages() {
    m_pages.clear();
    m_active.clear();
}

std::int32_t TSetupManager::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i].name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool TSetupManager::IsPageActive(const std::string& name) const {
    const std::int32_t index = IndexOf(name);
    return index >= 0 && m_active[static_cast<std::size_t>(index)];
}

void TSetupManager::SetPageActive(const std::string& name, bool active) {
    const std::int32_t index = IndexOf(name);
    if (index >= 0) {
        m_active[static_cast<std::size_t>(index)] = active;
    }
}

bool TSetupManager::ChangePageActive(const std::string& name, bool active) {
    const bool previous = IsPageActive(name);
    if (previous != active) {
        SetPageActive(name, active);
    }
    return previous;
}

// ---------------------------------------------------------------------------------------------

TSetupBasePageFrm::TSetupBasePageFrm(TSetupManager& manager, std::string className)
    : m_panel(nullptr), m_manager(manager), m_className(std::move(className)) {
    m_panel.SetVisible(false);
}

TSetupBasePageFrm::~TSetupBasePageFrm() = default;

bool TSetupBasePageFrm::SetPageActive(const std::string& name, bool active) {
    return m_manager.ChangePageActive(name, active);
}

void TSetupBasePageFrm::GoNext() {
    if (m_manager.GoNext) {
        m_manager.GoNext();
    }
}

void TSetupBasePageFrm::DisableNext(bool disable) {
    if (m_manager.DisableNext) {
        m_manager.DisableNext(disable);
    }
}

void TSetupBasePageFrm::DisableBack(bool disable) {
    if (m_manager.DisableBack) {
        m_manager.DisableBack(disable);
    }
}

void TSetupBasePageFrm::RefreshButtons() {
    if (m_manager.RefreshButtons) {
        m_manager.RefreshButtons();
    }
}

void TSetupBasePageFrm::EnsureLoaded() {
    if (!m_loaded) {
        m_modified = false;
        LoadSettings();
        m_loaded = true;
    }
}

void TSetupBasePageFrm::ApplyIfModified() {
    if (m_modified) {
        m_modified = false;
        ApplySettings();
    }
}

TOptionBasedSetupBasePageFrm::TOptionBasedSetupBasePageFrm(
    TSetupManager& manager, std::string className,
    const std::function<std::unique_ptr<TOptionBaseFrm>(forms::TContainer*)>& page)
    : TSetupBasePageFrm(manager, std::move(className)), m_page(page(&m_panel)) {
    m_page->Panel().SetBounds(0, 0, DesignWidth(), DesignHeight());
}

void TOptionBasedSetupBasePageFrm::BeforeShow() {
    TSetupBasePageFrm::BeforeShow();
    if (!m_pageLoaded) {
        m_page->LoadOptions();
        MarkModified();
        m_page->SetLoaded(true);
        m_pageLoaded = true;
    }
}

void TOptionBasedSetupBasePageFrm::ApplySettings() {
    m_page->SaveOptions();
    TSetupBasePageFrm::ApplySettings();
}

bool TOptionBasedSetupBasePageFrm::CanLeave() {
    return m_page->ValidateOptions();
}

std::int32_t TOptionBasedSetupBasePageFrm::DesignWidth() const {
    return std::max(TSetupBasePageFrm::DesignWidth(), m_page->DesignWidth());
}

std::int32_t TOptionBasedSetupBasePageFrm::DesignHeight() const {
    return std::max(TSetupBasePageFrm::DesignHeight(), m_page->DesignHeight());
}

// ---------------------------------------------------------------------------------------------

TSetupPageInstances::TSetupPageInstances(TSetupManager& manager) : m_manager(manager) {
    for (const TSetupPageClass& pageClass : manager.Pages()) {
        m_pages.push_back(pageClass.create(manager));
    }
}

bool TSetupPageInstances::Active(std::int32_t index) const {
    return m_manager.IsPageActive(m_pages[static_cast<std::size_t>(index)]->ClassName());
}

TSetupBasePageFrm* TSetupPageInstances::FindPage(const std::string& name) {
    for (auto& page : m_pages) {
        if (page->ClassName() == name) {
            return page.get();
        }
    }
    return nullptr;
}

TSetupBasePageFrm* TSetupPageInstances::CurrentRefusesToLeave() {
    TSetupBasePageFrm* current = Current();
    return current != nullptr && !current->CanLeave() ? current : nullptr;
}

TSetupBasePageFrm* TSetupPageInstances::First() {
    if (TSetupBasePageFrm* refusing = CurrentRefusesToLeave()) {
        return refusing;
    }
    for (std::int32_t i = 0; i < Count(); ++i) {
        if (Active(i)) {
            m_current = i;
            return Current();
        }
    }
    m_current = -1;
    return nullptr;
}

TSetupBasePageFrm* TSetupPageInstances::Next() {
    if (TSetupBasePageFrm* refusing = CurrentRefusesToLeave()) {
        return refusing;
    }
    for (std::int32_t i = m_current + 1; i < Count(); ++i) {
        if (Active(i)) {
            m_current = i;
            Current()->EnsureLoaded();
            return Current();
        }
    }
    m_current = -1;
    return nullptr;
}

TSetupBasePageFrm* TSetupPageInstances::Previous() {
    for (std::int32_t i = (m_current < 0 ? Count() : m_current) - 1; i >= 0; --i) {
        if (Active(i)) {
            m_current = i;
            Current()->EnsureLoaded();
            return Current();
        }
    }
    return nullptr;
}

bool TSetupPageInstances::IsFirstActive() const {
    for (std::int32_t i = 0; i < m_current; ++i) {
        if (Active(i)) {
            return false;
        }
    }
    return true;
}

bool TSetupPageInstances::IsLastActive() const {
    for (std::int32_t i = m_current + 1; i < Count(); ++i) {
        if (Active(i)) {
            return false;
        }
    }
    return true;
}

void TSetupPageInstances::LoadAll() {
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (Active(i)) {
            Item(i).EnsureLoaded();
        }
    }
}

void TSetupPageInstances::ApplyAll() {
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (Active(i)) {
            try {
                Item(i).ApplyIfModified();
            } catch (...) {
                // The other pages still store theirs.
            }
        }
    }
}

void TSetupPageInstances::CancelAll() {
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
        if (Active(i)) {
            try {
                Item(i).CancelSettings();
            } catch (...) {
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

TSetupWizardFrm::TSetupWizardFrm()
    : HeaderPanel(*this, std::string(), kMinClientWidth + 24, kHeaderHeight, toolkit::kIconMyFiles),
      DescriptionLbl(this),
      MainPanel(this),
      BackBtn(this, "< &Back"),
      NextBtn(this, "&Next >"),
      CancelBtn(this, "Cancel") {
    SetPosition(TPosition::kOwnerCenter);
    DescriptionLbl.SetWordWrap(true);
    PlaceHeader(kMinClientWidth + 24);
    BackBtn.SetEnabled(false);
    NextBtn.SetDefault(true);
    onShow = [this] { FormShow(); };
    NextBtn.onClick = [this] { GoNext(); };
    BackBtn.onClick = [this] { Back(); };
    CancelBtn.onClick = [this] {
        SetModalResult(forms::mrNone);
        if (ConfirmCancel()) {
            CancelBtn.SetEnabled(false);
            m_closing = true;
            EndModal(forms::mrCancel);
        }
    };
    onCloseQuery = [this] { return m_closing || ConfirmCancel(); };
    onKey = [this](std::int32_t key, bool, bool) {
        if (key == 27 && m_finishing) {
            m_instances->ApplyAll();
            m_closing = true;
            EndModal(forms::mrOk);
            return true;
        }
        return false;
    };
}

TSetupWizardFrm::~TSetupWizardFrm() = default;

void TSetupWizardFrm::SetManager(TSetupManager* manager) {
    m_manager = manager;
    manager->DisableNext = [this](bool disable) {
        m_nextDisabled += disable ? 1 : -1;
        NextBtn.SetEnabled(m_nextDisabled == 0);
    };
    manager->DisableBack = [this](bool disable) {
        m_backDisabled += disable ? 1 : -1;
        UpdateBack();
    };
    manager->GoNext = [this] { GoNext(); };
    manager->EnableCancel = [this](bool enable) { CancelBtn.SetEnabled(enable); };
    manager->RefreshButtons = [this] {
        UpdateBack();
        UpdateNextCaption();
    };
}

void TSetupWizardFrm::FormShow() {
    m_instances = std::make_unique<TSetupPageInstances>(*m_manager);
    std::int32_t width = kMinClientWidth;
    std::int32_t height = kMinClientHeight;
    for (std::int32_t i = 0; i < m_instances->Count(); ++i) {
        width = std::max(width, m_instances->Item(i).DesignWidth());
        height = std::max(height, m_instances->Item(i).DesignHeight());
    }
    PlaceHeader(width + 24);
    MainPanel.SetBounds(12, kHeaderHeight + 10, width, height);
    const std::int32_t buttons = kHeaderHeight + 10 + height + 10;
    BackBtn.SetBounds(width - 258, buttons, 84, 26);
    NextBtn.SetBounds(width - 170, buttons, 84, 26);
    CancelBtn.SetBounds(width - 72, buttons, 84, 26);
    SetClientSize(width + 24, buttons + kButtonsHeight - 10);
    if (!m_manager->Caption.empty()) {
        SetCaption(m_manager->Caption);
    }
    if (!CaptionOverride.empty()) {
        SetCaption(CaptionOverride);
    }
    {
        forms::TBusyCursor busy;
        m_instances->LoadAll();
    }
    m_instances->First();
    ShowCurrentPage();
}

void TSetupWizardFrm::PlaceHeader(std::int32_t width) {
    toolkit::TZemPanel2004& panel = HeaderPanel.Panel();
    panel.SetBounds(0, 0, width, kHeaderHeight);
    // The description lies in the panel's area for its children, under the title.
    panel.Control().HostChild(DescriptionLbl.NativeWidget(), panel.AdjustClientRect());
}

void TSetupWizardFrm::UpdateBack() {
    BackBtn.SetEnabled(m_backDisabled == 0 && m_pageCounter > 0 && !m_instances->IsFirstActive());
}

void TSetupWizardFrm::UpdateNextCaption() {
    NextBtn.SetCaption(m_instances->IsLastActive() ? "&Finish" : "&Next >");
}

void TSetupWizardFrm::ShowCurrentPage() {
    TSetupBasePageFrm* page = m_instances->Current();
    UpdateBack();
    UpdateNextCaption();
    CancelBtn.SetEnabled(false);
    if (page != nullptr) {
        page->Panel().SetParent(&MainPanel);
        page->Panel().SetBounds(0, 0, page->DesignWidth(), page->DesignHeight());
        page->BeforeShow();
        page->Panel().SetVisible(true);
        page->Panel().BringToFront();
        HeaderPanel.Panel().SetCaption(page->GetTitle());
        DescriptionLbl.SetText(page->GetDescription());
        if (m_previous != nullptr && m_previous != page) {
            m_previous->PageLeft();
        }
        CancelBtn.SetEnabled(!m_instances->IsLastActive() || page->AllowCancelOnLastPage());
        page->AfterShow();
    }
    if (m_previous != nullptr && m_previous != page) {
        m_previous->Panel().SetVisible(false);
    }
    m_previous = page;
}

void TSetupWizardFrm::GoNext() {
    TSetupBasePageFrm* before = m_instances->Current();
    TSetupBasePageFrm* page = m_instances->Next();
    if (page != nullptr) {
        if (page != before) {
            ++m_pageCounter;
        }
        ShowCurrentPage();
        return;
    }
    // Past the last page: the wizard finishes.
    NextBtn.SetEnabled(false);
    BackBtn.SetEnabled(false);
    CancelBtn.SetEnabled(false);
    m_finishing = true;
    NextBtn.SetCaption("&Finish");
    {
        forms::TBusyCursor busy;
        m_instances->ApplyAll();
    }
    m_closing = true;
    if (before != nullptr) {
        before->PageLeft();
    }
    EndModal(forms::mrOk);
}

void TSetupWizardFrm::Back() {
    --m_pageCounter;
    m_instances->Previous();
    ShowCurrentPage();
}

bool TSetupWizardFrm::ConfirmCancel() {
    if (!SkipCancelConfirmation) {
        TSetupWizardCancelFrm cancel(CancelMessage);
        if (cancel.ShowModal() != forms::mrYes) {
            SetModalResult(forms::mrNone);
            return false;
        }
    }
    m_instances->CancelAll();
    m_closing = true;
    return true;
}

TSetupWizardCancelFrm::TSetupWizardCancelFrm(const std::string& message)
    : MsgLbl(this, message.empty() ? "Do you want to leave the setup?" : message),
      ContinueBtn(this, "&Continue"),
      ExitBtn(this, "E&xit") {
    SetCaption("Leave the setup");
    MsgLbl.SetWordWrap(true);
    MsgLbl.SetBounds(16, 16, 300, 40);
    ContinueBtn.SetDefault(true);
    ContinueBtn.SetBounds(148, 66, 80, 26);
    ExitBtn.SetBounds(236, 66, 80, 26);
    ContinueBtn.onClick = [this] { EndModal(forms::mrNo); };
    ExitBtn.onClick = [this] { EndModal(forms::mrYes); };
    onKey = [this](std::int32_t key, bool, bool) {
        if (key == 27) {
            EndModal(forms::mrNo);
            return true;
        }
        return false;
    };
    SetClientSize(332, 104);
}

}  // namespace App
