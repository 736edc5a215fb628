// The favorites and history option page: indexing of the browsers' favorites and history on or
// off, and the one browser whose favorites and history are indexed.
// UI thread only.
#pragma once

#include <functional>

#include "app/options/OptionBaseFrm.h"
#include "toolkit/controls/OptionControls.h"

namespace App {

class TOptionFavoritesFrm : public TOptionBaseFrm {
    // Made before the controls inside them.
    toolkit::TZemGroupBox2004 m_favoritesGroup;
    toolkit::TZemGroupBox2004 m_historyGroup;
    toolkit::TZemGroupBox2004 m_browserGroup;

public:
    TOptionFavoritesFrm(platform::forms::TContainer* owner, bool inSetupWizard = false);
    static toolkit::TOptionPageClass PageClass();
    // Only the favorites, or only the history, switches from the page.
    void SaveFavoritesSettings();
    void SaveHistorySettings();
    // After the page saved on a refresh link: the main window's refresh of that source.
    std::function<void(bool favorites)> onRefreshNow;

    toolkit::TCheckBox95 FavoritesBtn;
    toolkit::THyperLink FavoritesRefreshBtn;
    toolkit::TCheckBox95 HistoryBtn;
    toolkit::THyperLink HistoryRefreshBtn;
    toolkit::TRadioButton95 IEIndexingBtn;
    toolkit::TRadioButton95 MozillaIndexingBtn;
    toolkit::TRadioButton95 FirefoxIndexingBtn;
    toolkit::TRadioButton95 NetscapeIndexingBtn;
    toolkit::TRadioButton95 OperaIndexingBtn;

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    bool ValidateSettings() override { return true; }

private:
    void SaveSwitches(bool favorites);
};

}  // namespace App
