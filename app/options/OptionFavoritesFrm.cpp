#include "app/options/OptionFavoritesFrm.h"

#include "app/options/OptionGeneralFrm.h"
#include "app/options/OptionsDialog.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "readers/MozillaProfiles.h"
#include "services/ExternalBrowsers.h"

namespace App {

namespace forms = platform::forms;

namespace {

TAppConfigUserConfigSection& User() {
    return GetAppConfig().UserSection();
}

// By IndexBrowser: 0 Internet Explorer, 1 Mozilla, 2 Firefox, 3 Netscape, 4 Opera.
struct TBrowserKeys {
    std::int32_t favorites;
    std::int32_t history;
};
const TBrowserKeys kBrowsers[] = {
    {UserKeys::IndexFavoritesIE, UserKeys::IndexHistoryIE},
    {UserKeys::IndexFavoritesMozilla, UserKeys::IndexHistoryMozilla},
    {UserKeys::IndexFavoritesFirefox, UserKeys::IndexHistoryFirefox},
    {UserKeys::IndexFavoritesNetscape, UserKeys::IndexHistoryNetscape},
    {UserKeys::IndexFavoritesOpera, UserKeys::IndexHistoryOpera},
};

}  // namespace

TOptionFavoritesFrm::TOptionFavoritesFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 340),
      m_favoritesGroup(&m_panel, "Favorites"),
      m_historyGroup(&m_panel, "History"),
      m_browserGroup(&m_panel, "Web browser"),
      FavoritesBtn(&m_favoritesGroup, "Index my &favorites"),
      FavoritesRefreshBtn(&m_favoritesGroup, "Update the favorites index now"),
      HistoryBtn(&m_historyGroup, "Index my browsing &history"),
      HistoryRefreshBtn(&m_historyGroup, "Update the history index now"),
      IEIndexingBtn(&m_browserGroup, "&Internet Explorer"),
      MozillaIndexingBtn(&m_browserGroup, "&Mozilla"),
      FirefoxIndexingBtn(&m_browserGroup, "F&irefox"),
      NetscapeIndexingBtn(&m_browserGroup, "&Netscape"),
      OperaIndexingBtn(&m_browserGroup, "&Opera") {
    m_favoritesGroup.SetBounds(4, 4, kPageWidth - 8, 80);
    FavoritesBtn.SetBounds(60, m_favoritesGroup.ClientTop(), 300, 24);
    FavoritesRefreshBtn.SetBounds(80, m_favoritesGroup.ClientTop() + 28, 300, 20);
    m_historyGroup.SetBounds(4, 92, kPageWidth - 8, 80);
    HistoryBtn.SetBounds(60, m_historyGroup.ClientTop(), 300, 24);
    HistoryRefreshBtn.SetBounds(80, m_historyGroup.ClientTop() + 28, 300, 20);
    m_browserGroup.SetBounds(4, 180, kPageWidth - 8, 170);
    std::int32_t top = m_browserGroup.ClientTop();
    for (toolkit::TRadioButton95* button :
         {&IEIndexingBtn, &MozillaIndexingBtn, &FirefoxIndexingBtn, &NetscapeIndexingBtn,
          &OperaIndexingBtn}) {
        button->SetBounds(60, top, 300, 24);
        top += 27;
    }
    onRefreshNow = [](bool favorites) {
        RefreshLinkClicked(favorites ? TRefreshLink::kFavorites : TRefreshLink::kHistory);
    };
    FavoritesBtn.onClick = [this] { FavoritesRefreshBtn.SetEnabled(FavoritesBtn.Checked()); };
    HistoryBtn.onClick = [this] { HistoryRefreshBtn.SetEnabled(HistoryBtn.Checked()); };
    FavoritesRefreshBtn.onClick = [this] {
        ShowRefreshNowNotice();
        SaveFavoritesSettings();
        if (onRefreshNow) {
            onRefreshNow(true);
        }
    };
    HistoryRefreshBtn.onClick = [this] {
        ShowRefreshNowNotice();
        SaveHistorySettings();
        if (onRefreshNow) {
            onRefreshNow(false);
        }
    };
}

toolkit::TOptionPageClass TOptionFavoritesFrm::PageClass() {
    return {"TOptionFavoritesFrm",
            [](forms::TContainer* owner) -> std::unique_ptr<toolkit::IOptionPage> {
                return std::make_unique<TOptionFavoritesFrm>(owner);
            }};
}

void TOptionFavoritesFrm::LoadSettings() {
    // Only the browsers this desktop has are offered, one under the other; the chosen one is
    // the stored choice while that browser is here, else the first one that is.
    const bool installed[] = {Services::IsInternetExplorerInstalled(),
                              Readers::IsMozillaInstalled(), Readers::IsFirefoxInstalled(),
                              Readers::IsNetscape6ExeInstalled() ||
                                  Readers::IsNetscapeExeInstalled() ||
                                  Readers::IsNetscape8Installed(),
                              Readers::IsOperaInstalled()};
    toolkit::TRadioButton95* buttons[] = {&IEIndexingBtn, &MozillaIndexingBtn, &FirefoxIndexingBtn,
                                          &NetscapeIndexingBtn, &OperaIndexingBtn};
    std::int32_t browser = User().GetInteger(UserKeys::IndexBrowser);
    if (browser < 0 || browser >= 5 || !installed[browser]) {
        browser = -1;
        for (std::int32_t i = 0; i < 5 && browser < 0; ++i) {
            browser = installed[i] ? i : -1;
        }
    }
    std::int32_t top = m_browserGroup.ClientTop();
    for (std::int32_t i = 0; i < 5; ++i) {
        buttons[i]->SetEnabled(installed[i]);
        buttons[i]->SetVisible(installed[i]);
        buttons[i]->SetChecked(i == browser);
        if (installed[i]) {
            buttons[i]->SetBounds(buttons[i]->Left(), top, buttons[i]->Width(),
                                  buttons[i]->Height());
            top += 27;
        }
    }
    // On only where a browser that is here has its source on: nothing else is indexed.
    bool favorites = false;
    bool history = false;
    for (std::int32_t i = 0; i < 5; ++i) {
        favorites = favorites || (installed[i] && User().GetBoolean(kBrowsers[i].favorites));
        history = history || (installed[i] && User().GetBoolean(kBrowsers[i].history));
    }
    FavoritesBtn.SetChecked(favorites);
    HistoryBtn.SetChecked(history);
    FavoritesRefreshBtn.SetEnabled(favorites);
    HistoryRefreshBtn.SetEnabled(history);
}

void TOptionFavoritesFrm::SaveSwitches(bool favorites) {
    const toolkit::TRadioButton95* buttons[] = {&IEIndexingBtn, &MozillaIndexingBtn,
                                                &FirefoxIndexingBtn, &NetscapeIndexingBtn,
                                                &OperaIndexingBtn};
    const bool on = favorites ? FavoritesBtn.Checked() : HistoryBtn.Checked();
    for (std::int32_t i = 0; i < 5; ++i) {
        const std::int32_t key = favorites ? kBrowsers[i].favorites : kBrowsers[i].history;
        User().SetBoolean(key, on && buttons[i]->Checked());
    }
    if (on) {
        User().SetBoolean(favorites ? UserKeys::ShowTabFavorites : UserKeys::ShowTabHistory, true);
        // The general page, saved after this one, must not hide the category again.
        TOptionGeneralFrm::CategoryShown(favorites ? "favorites" : "history");
    }
}

void TOptionFavoritesFrm::SaveFavoritesSettings() {
    SaveSwitches(true);
}

void TOptionFavoritesFrm::SaveHistorySettings() {
    SaveSwitches(false);
}

void TOptionFavoritesFrm::SaveSettings() {
    const toolkit::TRadioButton95* buttons[] = {&IEIndexingBtn, &MozillaIndexingBtn,
                                                &FirefoxIndexingBtn, &NetscapeIndexingBtn,
                                                &OperaIndexingBtn};
    for (std::int32_t i = 0; i < 5; ++i) {
        if (buttons[i]->Checked()) {
            User().SetInteger(UserKeys::IndexBrowser, i);
        }
    }
    SaveHistorySettings();
    SaveFavoritesSettings();
}

}  // namespace App
