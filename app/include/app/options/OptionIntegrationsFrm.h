// The integrations option page: the search band on the taskbar with its Windows-key shortcut,
// the shortcut that opens the main window, and the browser toolbars (installed and removed by
// the integration library's entry points through the installer driver).
// UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/options/OptionBaseFrm.h"
#include "toolkit/controls/OptionControls.h"

namespace App {

class TOptionIntegrationsFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_integrationGroup;
    toolkit::TZemGroupBox2004 m_toolbarsGroup;

public:
    TOptionIntegrationsFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    static toolkit::TOptionPageClass PageClass();

    // The letters the shortcut lists offer (D, E, F, M and R are left out), in order.
    static const std::vector<char>& ShortcutLetters();
    // The list item text of a letter.
    static std::string ShortcutText(char letter);
    // Deletes every RunOnceEx sub-key of the machine that holds a pending activation of the band
    // (a value whose data ends, in lower case, with the library's activation command); registry
    // errors are ignored.
    static void RemoveDeskbandActivation();

    toolkit::TCheckBox95 DeskBandBtn;
    toolkit::TCheckBox95 UseWinKeyShortcutsBtn;
    platform::forms::TComboBox DeskbarShortcutEdit;
    toolkit::TCheckBox95 UseRQMWinKeyShortcutsBtn;
    platform::forms::TComboBox RQMShortcutEdit;
    toolkit::TCheckBox95 IEToolbarCB;
    toolkit::TCheckBox95 FirefoxToolbarCB;
    // A key typed in a shortcut list: selects the item of that letter when there is one.
    static void ShortcutEditKeyPress(platform::forms::TComboBox& list, char key);
    platform::forms::TContainer& ToolbarsGroup() { return m_toolbarsGroup; }

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    void UpdateControls();
    void DeskBandBtnClick();
    bool IEToolbarOffered() const;
    bool FirefoxToolbarOffered() const;

    bool m_loading = false;
};

}  // namespace App
