#include "app/options/OptionGeneralFrm.h"

#include "appconfig/AppConfig.h"

namespace App {

namespace forms = platform::forms;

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
    m_group.SetBounds(4, 4, kPageWidth - 8, 250);
    std::int32_t top = m_group.ClientTop();
    for (toolkit::TCheckBox95* box :
         {&RunAtStartupBtn, &RememberKeywordsBtn, &KeepKeywordsInTabBtn, &ShowPreviewBtn,
          &AutoScrollBtn, &AutoSelectFirstResultCB, &ShowToolbarTextBtn, &ShowAllWhenNoQueryBtn}) {
        box->SetBounds(box == &AutoScrollBtn ? 80 : 60, top, kPageWidth - 100, 24);
        top += 27;
    }
    m_buttonsGroup.SetBounds(4, 262, kPageWidth - 8, 70);
    ShowBtnHelpBtn.SetBounds(60, m_buttonsGroup.ClientTop(), kPageWidth - 100, 24);
    ShowPreviewBtn.onClick = [this] { AutoScrollBtn.SetEnabled(ShowPreviewBtn.Checked()); };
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
}

}  // namespace App
