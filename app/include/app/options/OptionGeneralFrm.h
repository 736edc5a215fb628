// The general option page: the program's general switches (start with the session, remember
// searches, keep the words in every tab, scroll the preview to the first word, select the first
// result, toolbar captions, the preview pane, results without a query, the help button), the
// category buttons the window shows and the ten keyword highlight colours.
// UI thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionBaseFrm.h"
#include "toolkit/controls/OptionControls.h"

namespace App {

// A colour swatch that takes the focus (16 x 16 by default); Tag is its place (1 to 10).
class TZemColorSample : public platform::forms::TColorSample {
public:
    explicit TZemColorSample(platform::forms::TContainer* parent, std::int32_t tag = 0)
        : TColorSample(parent), Tag(tag) {
        SetBounds(0, 0, 16, 16);
    }
    std::int32_t Tag;
};

class TOptionGeneralFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_group;
    toolkit::TZemGroupBox2004 m_buttonsGroup;
    toolkit::TZemGroupBox2004 m_highlightGroup;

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
    toolkit::THyperLink ClearRememberedSearchTermsLink;
    toolkit::THyperLink ResetButtonsDefaultsHL;
    toolkit::THyperLink ResetColors;
    std::array<std::unique_ptr<TZemColorSample>, 10> Multi;

    // Asks once per page life whether the search history is to be cleared; on Yes empties the
    // toolbars' and the categories' histories. The flag: whether it was cleared.
    bool ClearSearchHistory();
    // The category buttons and the help button back to their defaults, stored at once.
    void ResetButtonsDefaultsHLClick();
    // Where the open search categories are told to forget their histories (the window sets it).
    static void SetSearchHistoryClearer(std::function<void()> clearer);
    static void ClearCategoriesSearchHistory();

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    void BuildCategoryBoxes();

    void RememberKeywordsBtnClick();
    void ColorActivated(TZemColorSample& sample);

    std::vector<TCategoryBox> m_categoryBoxes;
    std::vector<std::uint32_t> m_customColors;
    bool m_historyCleared = false;
};

}  // namespace App
