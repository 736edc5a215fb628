#include "app/options/OptionGeneralFrm.h"

#include <algorithm>

#include "app/SearchFrames.h"
#include "appconfig/AppConfig.h"

namespace App {

namespace forms = platform::forms;

namespace {
// The general page of the dialog now open (the dialog is modal: one at a time).
TOptionGeneralFrm* g_livePage = nullptr;
}  // namespace

TOptionGeneralFrm::TOptionGeneralFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 205),
      m_group(&m_panel, "General"),
      m_buttonsGroup(&m_panel, "Buttons to display"),
      RunAtStartupBtn(&m_group, "&Start when I log on"),
      RememberKeywordsBtn(&m_group, "&Remember the words I search for"),
      KeepKeywordsInTabBtn(&m_group, "&Keep my words when I change tabs"),
      AutoScrollBtn(&m_group, "Scroll the preview to the first &word found"),
      AutoSelectFirstResultCB(&m_group, "Select the &first result of a search"),
      ShowToolbarTextBtn(&m_group, "Show the &captions of the toolbar buttons"),
      ShowPreviewBtn(&m_group, "Show the &preview pane"),
      ShowAllWhenNoQueryBtn(&m_group, "Show every document when no &query is typed"),
      ShowBtnHelpBtn(&m_buttonsGroup, "Show the &help button") {
    m_group.SetBounds(4, 4, kPageWidth - 8, 244);
    std::int32_t top = m_group.ClientTop();
    for (toolkit::TCheckBox95* box :
         {&RunAtStartupBtn, &RememberKeywordsBtn, &KeepKeywordsInTabBtn, &ShowPreviewBtn,
          &AutoScrollBtn, &AutoSelectFirstResultCB, &ShowToolbarTextBtn, &ShowAllWhenNoQueryBtn}) {
        box->SetBounds(box == &AutoScrollBtn ? 80 : 60, top, kPageWidth - 100, 24);
        top += 27;
    }
    m_buttonsGroup.SetBounds(4, 252, kPageWidth - 8, 160);
    ShowBtnHelpBtn.SetBounds(60, m_buttonsGroup.ClientTop(), kPageWidth - 100, 24);
    ShowPreviewBtn.onClick = [this] { AutoScrollBtn.SetEnabled(ShowPreviewBtn.Checked()); };
    g_livePage = this;
}

TOptionGeneralFrm::~TOptionGeneralFrm() {
    if (g_livePage == this) {
        g_livePage = nullptr;
    }
}

void TOptionGeneralFrm::CategoryShown(const std::string& identifier) {
    if (g_livePage == nullptr) {
        return;
    }
    for (TCategoryBox& category : g_livePage->m_categoryBoxes) {
        if (category.identifier == identifier) {
            category.box->SetChecked(true);
        }
    }
}

void TOptionGeneralFrm::BuildCategoryBoxes() {
    if (!m_categoryBoxes.empty()) {
        return;
    }
    // Columns from x 60, rows from the top of the box; a column holds as many rows as fit
    // above the help button's row, the next one starts right of the widest box.
    constexpr std::int32_t kRow = 21;
    constexpr std::int32_t kRowsPerColumn = 4;
    std::int32_t left = 60;
    std::int32_t top = m_buttonsGroup.ClientTop();
    std::int32_t widest = 80;
    std::int32_t row = 0;
    for (const std::string& identifier : SearchFramesInOrder()) {
        const std::int32_t key = CategoryShowTabKey(identifier);
        if (key < 0) {
            continue;
        }
        if (row == kRowsPerColumn) {
            left += widest + 10;
            row = 0;
            widest = 80;
        }
        auto box =
            std::make_unique<toolkit::TCheckBox95>(&m_buttonsGroup, CategoryCaption(identifier));
        const std::int32_t width = std::max<std::int32_t>(
            80, 30 + 8 * static_cast<std::int32_t>(CategoryCaption(identifier).size()));
        widest = std::max(widest, width);
        box->SetBounds(left, top + row * kRow, width, kRow);
        ++row;
        m_categoryBoxes.push_back({identifier, std::move(box)});
    }
    ShowBtnHelpBtn.SetBounds(60, top + kRowsPerColumn * kRow + 8, kPageWidth - 100, 24);
}

toolkit::TOptionPageClass TOptionGeneralFrm::PageClass() {
    return {"TOptionGeneralFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionGeneralFrm>(owner);
            }};
}

namespace {

struct TSwitch {
    toolkit::TCheckBox95 TOptionGeneralFrm::*box;
    std::int32_t key;
};

const TSwitch kSwitches[] = {
    {&TOptionGeneralFrm::RunAtStartupBtn, UserKeys::RunAtStartup},
    {&TOptionGeneralFrm::RememberKeywordsBtn, UserKeys::RememberSearchedWords},
    {&TOptionGeneralFrm::KeepKeywordsInTabBtn, UserKeys::KeepKeywordsInTabs},
    {&TOptionGeneralFrm::AutoScrollBtn, UserKeys::AutoScrollToKeywordInPreview},
    {&TOptionGeneralFrm::AutoSelectFirstResultCB, UserKeys::AutoSelectFirstResultOnSearch},
    {&TOptionGeneralFrm::ShowToolbarTextBtn, UserKeys::ShowToolbarCaptions},
    {&TOptionGeneralFrm::ShowPreviewBtn, UserKeys::ShowPreviewPane},
    {&TOptionGeneralFrm::ShowAllWhenNoQueryBtn, UserKeys::ShowResultsWhenNoQuery},
    {&TOptionGeneralFrm::ShowBtnHelpBtn, UserKeys::ShowHelpButton},
};

}  // namespace

void TOptionGeneralFrm::LoadSettings() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    for (const TSwitch& s : kSwitches) {
        (this->*s.box).SetChecked(user.GetBoolean(s.key));
    }
    AutoScrollBtn.SetEnabled(ShowPreviewBtn.Checked());
    BuildCategoryBoxes();
    for (TCategoryBox& category : m_categoryBoxes) {
        category.box->SetChecked(user.GetBoolean(CategoryShowTabKey(category.identifier)));
    }
}

void TOptionGeneralFrm::SaveSettings() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    for (const TSwitch& s : kSwitches) {
        // The preview switch is written only when it changed.
        if (s.key == UserKeys::ShowPreviewPane &&
            user.GetBoolean(s.key) == (this->*s.box).Checked()) {
            continue;
        }
        user.SetBoolean(s.key, (this->*s.box).Checked());
    }
    for (const TCategoryBox& category : m_categoryBoxes) {
        user.SetBoolean(CategoryShowTabKey(category.identifier), category.box->Checked());
    }
}

}  // namespace App
