// The general option page: the program's general switches (start with the session, remember
// searches, keep the words in every tab, scroll the preview to the first word, select the first
// result, toolbar captions, the preview pane, results without a query, the help button).
// UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionBaseFrm.h"
#include "controls/OptionControls.h"

namespace App {

class TOptionGeneralFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_group;
    toolkit::TZemGroupBox2004 m_buttonsGroup;

public:
    TOptionGeneralFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    ~TOptionGeneralFrm() override;
    static toolkit::TOptionPageClass PageClass();
    // Another page switched a category on (favorites, history): the box of the category, on
    // the general page of the open dialog, is checked.
    static void CategoryShown(const std::string& identifier);

    // One box per category the user may hide, in the window's order.
    struct TCategoryBox {
        std::string identifier;
        std::unique_ptr<toolkit::TCheckBox95> box;
    };
    const std::vector<TCategoryBox>& CategoryBoxes() const { return m_categoryBoxes; }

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

private:
    void BuildCategoryBoxes();

    std::vector<TCategoryBox> m_categoryBoxes;
};

}  // namespace App
