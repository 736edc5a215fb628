#include "app/options/OptionGeneralFrm.h"

#include <algorithm>

#include "Zem/NotificationCtrl.h"
#include "app/IntegrationInstaller.h"
#include "app/SearchFrames.h"
#include "app/options/OptionsTabFrm.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"

namespace App {

namespace forms = platform::forms;

namespace {
// The general page of the dialog now open (the dialog is modal: one at a time).
TOptionGeneralFrm* g_livePage = nullptr;
std::function<void()> g_historyClearer;

constexpr std::int32_t kNotifyPreviewPane = 70006;
constexpr std::int32_t kNotifyGeneralSaved = 71001;
constexpr std::int32_t kNotifyButtonsReset = 71003;

constexpr char kHex[] = "0123456789ABCDEF";

// The dialog's custom colours as text: up to sixteen "RRGGBB" hex values, comma-separated.
std::string CustomColorsText(const std::vector<std::uint32_t>& colors) {
    std::string text;
    for (std::uint32_t color : colors) {
        if (!text.empty()) {
            text += ',';
        }
        const std::uint32_t rgb =
            ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
        for (int shift = 20; shift >= 0; shift -= 4) {
            text += kHex[(rgb >> shift) & 0xF];
        }
    }
    return text;
}

// Anything that is not such a value is left out.
std::vector<std::uint32_t> ParseCustomColors(const std::string& text) {
    std::vector<std::uint32_t> colors;
    std::size_t start = 0;
    while (start <= text.size() && colors.size() < 16) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string item = text.substr(start, end - start);
        std::uint32_t rgb = 0;
        bool valid = item.size() == 6;
        for (char c : item) {
            const char* digit = nullptr;
            const char upper = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c;
            for (const char* p = kHex; *p != 0; ++p) {
                if (*p == upper) {
                    digit = p;
                }
            }
            if (digit == nullptr) {
                valid = false;
                break;
            }
            rgb = (rgb << 4) | static_cast<std::uint32_t>(digit - kHex);
        }
        if (valid) {
            colors.push_back(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        }
        start = end + 1;
    }
    return colors;
}

void DeleteKey(Zem::TBaseConfigSection& section, std::int32_t key) {
    section.DeleteValue(section.Key(key).name);
}
}  // namespace

TOptionGeneralFrm::TOptionGeneralFrm(forms::TContainer* owner, bool inSetupWizard)
    : TOptionBaseFrm(owner, inSetupWizard, 205),
      m_group(&m_panel, "General"),
      m_buttonsGroup(&m_panel, "Buttons to display"),
      m_highlightGroup(&m_panel, "Highlight colours"),
      RunAtStartupBtn(&m_group, "&Start when I log on"),
      RememberKeywordsBtn(&m_group, "&Remember the words I search for"),
      KeepKeywordsInTabBtn(&m_group, "&Keep my words when I change tabs"),
      AutoScrollBtn(&m_group, "Scroll the preview to the first &word found"),
      AutoSelectFirstResultCB(&m_group, "Select the &first result of a search"),
      ShowToolbarTextBtn(&m_group, "Show the &captions of the toolbar buttons"),
      ShowPreviewBtn(&m_group, "Show the &preview pane"),
      ShowAllWhenNoQueryBtn(&m_group, "Show every document when no &query is typed"),
      ShowBtnHelpBtn(&m_buttonsGroup, "Show the &help button"),
      ClearRememberedSearchTermsLink(&m_group, "Clear my searches"),
      ResetButtonsDefaultsHL(&m_buttonsGroup, "Reset to defaults"),
      ResetColors(&m_highlightGroup, "Reset colours") {
    m_group.SetBounds(4, 4, kPageWidth - 8, 228);
    std::int32_t top = m_group.ClientTop();
    for (toolkit::TCheckBox95* box :
         {&RunAtStartupBtn, &RememberKeywordsBtn, &KeepKeywordsInTabBtn, &ShowPreviewBtn,
          &AutoScrollBtn, &AutoSelectFirstResultCB, &ShowToolbarTextBtn, &ShowAllWhenNoQueryBtn}) {
        box->SetBounds(box == &AutoScrollBtn ? 80 : 60, top, kPageWidth - 100, 24);
        top += 25;
    }
    m_buttonsGroup.SetBounds(4, 234, kPageWidth - 8, 140);
    ShowBtnHelpBtn.SetBounds(60, m_buttonsGroup.ClientTop(), kPageWidth - 100, 24);
    RememberKeywordsBtn.SetBounds(60, RememberKeywordsBtn.Top(), 250, 24);
    ClearRememberedSearchTermsLink.SetBounds(320, RememberKeywordsBtn.Top() + 4, 180, 18);
    ShowPreviewBtn.onClick = [this] { AutoScrollBtn.SetEnabled(ShowPreviewBtn.Checked()); };
    RememberKeywordsBtn.onClick = [this] { RememberKeywordsBtnClick(); };
    ClearRememberedSearchTermsLink.onClick = [this] { ClearSearchHistory(); };
    ResetButtonsDefaultsHL.onClick = [this] { ResetButtonsDefaultsHLClick(); };
    m_highlightGroup.SetBounds(4, 376, kPageWidth - 8, 42);
    const std::int32_t swatchTop = m_highlightGroup.ClientTop() + 2;
    for (std::int32_t i = 0; i < 10; ++i) {
        Multi[static_cast<std::size_t>(i)] =
            std::make_unique<TZemColorSample>(&m_highlightGroup, i + 1);
        TZemColorSample& sample = *Multi[static_cast<std::size_t>(i)];
        sample.SetBounds(60 + i * 24, swatchTop, 16, 16);
        sample.onActivate = [this, &sample] { ColorActivated(sample); };
    }
    ResetColors.SetBounds(60 + 10 * 24 + 16, swatchTop, 140, 18);
    ResetColors.onClick = [this] {
        for (std::size_t i = 0; i < Multi.size(); ++i) {
            Multi[i]->SetColor(kBuiltInHighlightColors[i]);
        }
    };
    g_livePage = this;
}

TOptionGeneralFrm::~TOptionGeneralFrm() {
    if (g_livePage == this) {
        g_livePage = nullptr;
    }
}

void TOptionGeneralFrm::SetSearchHistoryClearer(std::function<void()> clearer) {
    g_historyClearer = std::move(clearer);
}

void TOptionGeneralFrm::ClearCategoriesSearchHistory() {
    if (g_historyClearer) {
        g_historyClearer();
    }
}

bool TOptionGeneralFrm::ClearSearchHistory() {
    if (m_historyCleared) {
        return true;
    }
    const std::string product = GetBrandingConfigLine(kBrandingProductName, kProductName);
    if (ShowConfirmationDlg("Do you want to clear the search history of " + product + "?",
                            TDialogType::kConfirmation, TDialogButtons::kYesNo) != forms::mrYes) {
        return false;
    }
    GetToolbarConfig().DeleteValue("SearchHistory");
    NotifyToolbarsHistoryCleared();
    ClearCategoriesSearchHistory();
    m_historyCleared = true;
    return true;
}

void TOptionGeneralFrm::RememberKeywordsBtnClick() {
    if (RememberKeywordsBtn.Checked() ||
        !GetAppConfig().UserSection().GetBoolean(UserKeys::RememberSearchedWords)) {
        return;
    }
    if (!ClearSearchHistory()) {
        RememberKeywordsBtn.SetChecked(true);
    }
}

void TOptionGeneralFrm::ColorActivated(TZemColorSample& sample) {
    std::uint32_t color = sample.Color();
    if (forms::ChooseColor(color, m_customColors)) {
        sample.SetColor(color);
    }
}

void TOptionGeneralFrm::ResetButtonsDefaultsHLClick() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    DeleteKey(user, UserKeys::ShowHelpButton);
    for (TCategoryBox& category : m_categoryBoxes) {
        DeleteKey(user, CategoryShowTabKey(category.identifier));
        category.box->SetChecked(user.GetBoolean(CategoryShowTabKey(category.identifier)));
    }
    ShowBtnHelpBtn.SetChecked(user.GetBoolean(UserKeys::ShowHelpButton));
    Zem::SendNotificationNoArgs(nullptr, kNotifyButtonsReset);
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
    ShowBtnHelpBtn.SetBounds(60, top + kRowsPerColumn * kRow + 2, kPageWidth - 100, 24);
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
    std::array<std::uint32_t, 10> colors = kBuiltInHighlightColors;
    TPersistentColorArray stored;
    if (ReadColorArray(user, "HighlightColors", stored)) {
        std::copy_n(stored.Colors.begin(), std::min<std::size_t>(stored.Colors.size(), 10),
                    colors.begin());
    }
    for (std::size_t i = 0; i < Multi.size(); ++i) {
        Multi[i]->SetColor(colors[i]);
    }
    m_customColors = ParseCustomColors(user.ReadString("HighlightCustomColors", std::string()));
    ResetButtonsDefaultsHL.SetVisible(GetBrandingButtonsResetDefaultsVisible());
    BuildCategoryBoxes();
    for (TCategoryBox& category : m_categoryBoxes) {
        category.box->SetChecked(user.GetBoolean(CategoryShowTabKey(category.identifier)));
    }
}

void TOptionGeneralFrm::SaveSettings() {
    TAppConfigUserConfigSection& user = GetAppConfig().UserSection();
    // Searches no longer remembered: the toolbars forget theirs too.
    TAppConfigGlobalSystemSection& toolbar = GetToolbarConfig();
    const bool remember = RememberKeywordsBtn.Checked();
    if (!remember && toolbar.ReadBoolean("KeepSearchHistory", true) != remember) {
        toolbar.DeleteValue("SearchHistory");
        NotifyToolbarsHistoryCleared();
    }
    toolbar.WriteBoolean("KeepSearchHistory", remember, true);
    for (const TSwitch& s : kSwitches) {
        // The preview switch is written only when it changed, then announced.
        if (s.key == UserKeys::ShowPreviewPane) {
            const bool shown = (this->*s.box).Checked();
            if (user.GetBoolean(s.key) != shown) {
                user.SetBoolean(s.key, shown);
                Zem::TBooleanWrapper value(shown);
                Zem::SendNotification(nullptr, kNotifyPreviewPane, {&value});
            }
            continue;
        }
        user.SetBoolean(s.key, (this->*s.box).Checked());
    }
    TPersistentColorArray colors;
    for (const std::unique_ptr<TZemColorSample>& sample : Multi) {
        colors.Colors.push_back(sample->Color());
    }
    WriteColorArray(user, "HighlightColors", colors);
    user.WriteString("HighlightCustomColors", CustomColorsText(m_customColors), std::string());
    for (const TCategoryBox& category : m_categoryBoxes) {
        user.SetBoolean(CategoryShowTabKey(category.identifier), category.box->Checked());
    }
    Zem::SendNotificationNoArgs(nullptr, kNotifyGeneralSaved);
    NotifyTaskbandSettingsChanged();
}

}  // namespace App
