// The general option page: the program's general switches (start with the session, remember
// searches, keep the words in every tab, scroll the preview to the first word, select the first
// result, toolbar captions, the preview pane, results without a query, the help button).
// UI thread only.
#pragma once

#include "app/options/OptionBaseFrm.h"
#include "controls/OptionControls.h"

namespace App {

class TOptionGeneralFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_group;
    toolkit::TZemGroupBox2004 m_buttonsGroup;

public:
    TOptionGeneralFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    static toolkit::TOptionPageClass PageClass();

    toolkit::TCheckBox95 RunAtStartupBtn;
    toolkit::TCheckBox95 RememberKeywordsBtn;
    toolkit::TCheckBox95 KeepKeywordsInTabBtn;
    toolkit::TCheckBox95 AutoScrollBtn;
    toolkit::TCheckBox95 AutoSelectFirstResultCB;
    toolkit::TCheckBox95 ShowToolbarTextBtn;
    toolkit::TCheckBox95 ShowPreviewBtn;
    toolkit::TCheckBox95 ShowAllWhenNoQueryBtn;
    toolkit::TCheckBox95 ShowBtnHelpBtn;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }
};

}  // namespace App
