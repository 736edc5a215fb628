#include "integration/DeskBand.h"

#include <algorithm>
#include <cstring>

#include "Zem/StringHelpers.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarConfig.h"
#include "appconfig/WebSearchUrl.h"
#include "integration/BandRegistration.h"
#include "integration/OwnPictures.h"
#include "integration/PopupPlacement.h"
#include "integration/ProgramClient.h"
#include "integration/ProgramTabs.h"
#include "platform/Launch.h"
#include "vcl/StringCompare.h"

namespace Integration {
namespace {

namespace band = platform::band;

constexpr char kDesktopFlag[] = "quordesktopsearch";
constexpr std::uint32_t kInstalledDeskBandBit = 0x2;

bool IsWordSeparator(char c) {
    static const char kSeparators[] = " \"'!&().:/;<=>?[]{|}";
    return c != '\0' && std::strchr(kSeparators, c) != nullptr;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    const std::string scheme = vcl::AsciiLowerCase(url.substr(0, url.find(':')));
    return url.size() > scheme.size() + 3 && url.compare(scheme.size(), 3, "://") == 0 &&
           (scheme == "http" || scheme == "https" || scheme == "ftp");
}

bool OpenWebAddress(const std::string& url) {
    if (!IsWebAddress(url)) {
        return false;
    }
    // One argument, never a shell: the address cannot become a command or an option.
    return platform::SpawnDetached({"xdg-open", url});
}

std::string LoadBandPicture(const std::string& name) {
    return LoadBrandedBytes(name, ".bmp", "BITMAP");
}

TBandServices DefaultBandServices() {
    TBandServices services;
    services.runProgramCommand = [](const std::string& category, const std::string& query) {
        return RunProgramCommand(category, query);
    };
    services.isTabVisible = [](const std::string& key) { return IsTabVisible(key); };
    services.showOptions = [] { return ShowOptions(); };
    services.showAbout = [] { return ShowAbout(); };
    services.openUrl = [](const std::string& url) { OpenWebAddress(url); };
    services.reportWebSearch = [](const std::string& report, const std::string& category) {
        ReportWebSearch(report, category);
    };
    services.createPopup = [] {
        return band::CreateCategoryPopupWindow(
            LoadBandPicture("DESKBAND_POPUP_TOPLOGO"),
            LoadBrandedBytes("DESKBARSELECTEDBACKGROUND", ".ico", "ICON"),
            LoadOwnPicture("RC_DATA", "CLOSE_BUTTON"));
    };
    services.createHotKeyEngine = [] { return platform::CreateDesktopHotKeyEngine(); };
    return services;
}

std::string DeleteWordBeforeCaret(const std::string& text, std::int32_t caret) {
    const std::size_t end = static_cast<std::size_t>(
        std::clamp<std::int32_t>(caret, 0, static_cast<std::int32_t>(text.size())));
    std::size_t cut = 0;
    bool passedWord = false;
    for (std::size_t i = end; i > 0; --i) {
        const char c = text[i - 1];
        if (IsWordSeparator(c)) {
            if (passedWord) {
                cut = i;
                break;
            }
        } else {
            passedWord = true;
        }
    }
    return text.substr(0, cut) + text.substr(end);
}

TDeskBandFrm::TDeskBandFrm(band::ISearchBandView& view, TBandServices services)
    : m_view(view), m_services(std::move(services)) {
    m_view.OnTextChanged = [this] { QueryEditChange(); };
    m_view.OnKeyDown = [this](std::uint32_t& key, std::uint32_t shift) {
        QueryEditKeyDown(key, shift);
    };
    m_view.OnKeyPress = [this](char& key) { QueryEditKeyPress(key); };
    m_view.OnSearchBoxEnter = [this] { QueryEditEnter(); };
    m_view.OnSearchClick = [this] { SearchBtnClick(); };
    m_view.OnLogoClick = [this] { m_view.FocusSearchBox(); };
    m_view.OnPopupTimer = [this] { ShowPopupFormTimerTimer(); };
    m_view.OnOptions = [this] {
        if (m_services.showOptions) {
            m_services.showOptions();
        }
    };
    TBandMenuItem options;
    options.caption = App::GetBrandingConfigLine(0, App::kProductName) + " Options";
    options.onClick = m_view.OnOptions;
    BandPopupMenu.push_back(std::move(options));
}

TDeskBandFrm::~TDeskBandFrm() {
    m_view.OnTextChanged = nullptr;
    m_view.OnKeyDown = nullptr;
    m_view.OnKeyPress = nullptr;
    m_view.OnSearchBoxEnter = nullptr;
    m_view.OnSearchClick = nullptr;
    m_view.OnLogoClick = nullptr;
    m_view.OnPopupTimer = nullptr;
    m_view.OnOptions = nullptr;
    if (m_brandPropertiesSet) {
        m_view.RemoveWindowProperty(kBrandedBandProperty);
        m_view.RemoveWindowProperty(App::GetBrandShortName() + kBrandPropertySuffix);
    }
}

std::string TDeskBandFrm::Caption() const {
    return App::GetBrandingConfigLine(0, App::kProductName);
}

TDeskBand* TDeskBandFrm::DeskBand() const {
    return static_cast<TDeskBand*>(Band);
}

void TDeskBandFrm::BandFormCreated() {
    m_categories = std::make_unique<TTalvorenToolbarCategories>();
    m_categories->OnChange = [this](TTalvorenToolbarCategories&) { RebuildCategoryMenu(); };
    ReloadCategories();
    BandPopupMenu.front().onClick = m_view.OnOptions;
    // The band is in its host now: its pending activation entries go.
    try {
        RemoveRunOnceExEntries();
    } catch (...) {
    }
    PopupAllowed = true;
}

void TDeskBandFrm::ReloadCategories() {
    m_categories->Load();
    RebuildCategoryMenu();
    if (!m_hotKeys && m_services.createHotKeyEngine) {
        m_hotKeys = m_services.createHotKeyEngine();
    }
    if (m_hotKeys) {
        TAppConfigGlobalSystemSection& config = GetToolbarConfig();
        RegisterBandHotKeys(
            *m_hotKeys, config.GetBoolean(ToolbarKeys::UseWinkeyShortcuts),
            static_cast<std::uint32_t>(config.GetInteger(ToolbarKeys::WinKeyShortcut)),
            [this] { HotKeyPressed(); });
    }
}

void TDeskBandFrm::AddCategoryItems(TEnumFilters filter, bool separatorFirst) {
    m_categories->SetFilter(filter);
    std::shared_ptr<TTalvorenToolbarCategoriesCollection> items = m_categories->Items();
    if (separatorFirst && items->Count() > 0) {
        m_categoryMenu.push_back(TCategoryItem{});
    }
    for (std::int32_t i = 0; i < items->Count(); ++i) {
        platform::VARIANT index;
        index.vt = platform::VT_I4;
        index.lVal = i;
        TCategoryPtr category;
        std::string error;
        if (items->Item(index, category, error) != platform::S_OK) {
            continue;
        }
        TCategoryItem item;
        item.category = category;
        if (!category->ShortcutKey().empty()) {
            item.shortcut = UpperAscii(category->ShortcutKey()[0]);
        }
        m_categoryMenu.push_back(std::move(item));
    }
}

void TDeskBandFrm::RebuildCategoryMenu() {
    m_categoryMenu.clear();
    AddCategoryItems(efStandardAndCustomEnabled, false);
    AddCategoryItems(efQuorDesktopSearch, true);
    AddCategoryItems(efIndexedSource, true);
    if (m_popup) {
        m_popup->BuildCategoryControls();
    }
}

void TDeskBandFrm::TunnelMessage(std::uint32_t code, std::uint32_t, std::intptr_t) {
    if (code == kCategoriesChanged || code == kSettingsChanged) {
        ReloadCategories();
    }
}

void TDeskBandFrm::BandShown() {
    TAppConfigGlobalSystemSection& config = GetToolbarConfig();
    config.SetInteger(ToolbarKeys::InstalledComponents,
                      config.GetInteger(ToolbarKeys::InstalledComponents) |
                          static_cast<std::int32_t>(kInstalledDeskBandBit));
    // The program recognises the band of its own brand by these.
    m_view.SetWindowProperty(kBrandedBandProperty, 1);
    m_view.SetWindowProperty(App::GetBrandShortName() + kBrandPropertySuffix, 1);
    m_brandPropertiesSet = true;
}

void TDeskBandFrm::BandClosing() {
    m_categoryMenu.clear();
}

void TDeskBandFrm::BandReleased() {
    m_view.SetPopupTimerRunning(false);
    m_popup.reset();
    m_popupView.reset();
    m_hotKeys.reset();
}

TCategorySelectionFrm& TDeskBandFrm::Popup() {
    if (!m_popup) {
        m_popupView = m_services.createPopup();
        m_popup = std::make_unique<TCategorySelectionFrm>(*m_popupView);
        m_popup->OnCloseRequest = [this] { ClosePopupAndFocusQuery(); };
        m_popup->OnSearchWeb = [this](const std::string& url, const std::string& query) {
            SearchWebCategory(url, query);
        };
        m_popup->OnSearchDesktop = [this](const std::string& url, const std::string& query) {
            SearchDesktop(url, query);
        };
        m_popup->OnShown = [this] { PopupShown(); };
        m_popup->OnKeyChar = [this](char key) { PopupKeyChar(key); };
        m_popup->BuildCategoryControls();
    }
    return *m_popup;
}

void TDeskBandFrm::ClearQuery() {
    m_view.SetText(std::string());
    Popup().Query.clear();
}

void TDeskBandFrm::QueryEditChange() {
    if (GetToolbarConfig().GetBoolean(ToolbarKeys::ShowCategorySelectionOnInputChange)) {
        m_view.SetPopupTimerRunning(false);
        m_view.SetPopupTimerRunning(true);
    }
    const std::string text = m_view.Text();
    if (!text.empty()) {
        m_view.SetLogoVisible(false);
    }
    Popup().Query = text;
}

void TDeskBandFrm::QueryEditKeyPress(char& key) {
    if (key == '\x7f') {
        key = 0;
    } else if (key == '\x1b') {
        ClearQuery();
        key = 0;
        m_view.SetPopupTimerRunning(false);
        HidePopup();
        if (m_view.Text().empty()) {
            m_view.SetLogoVisible(true);
        }
        PopupAllowed = true;
    } else if (key == '\r') {
        if (!m_view.Text().empty()) {
            SearchBtnClick();
        }
        key = 0;
    }
}

void TDeskBandFrm::QueryEditKeyDown(std::uint32_t& key, std::uint32_t shift) {
    if (key == band::kVkBack && (shift & band::kCtrlKey) != 0) {
        key = 0;
        const std::string text = m_view.Text();
        const std::int32_t caret = m_view.CaretPosition();
        if (!m_view.HasSelection() && !text.empty() && caret > 0) {
            const std::string changed = DeleteWordBeforeCaret(text, caret);
            const std::int32_t removed = static_cast<std::int32_t>(text.size() - changed.size());
            m_view.SetText(changed);
            m_view.SetCaretPosition(caret - removed);
        }
        QueryEditChange();
        return;
    }
    if (key == band::kVkTab && shift == 0) {
        // The host's Tab cycle: from the search box into the popup's categories when it shows.
        if (DeskBand() != nullptr && DeskBand()->HandleTabKey() == S_OK) {
            key = 0;
        }
        return;
    }
    if ((shift & band::kAltKey) == 0) {
        return;
    }
    for (const TCategoryItem& item : m_categoryMenu) {
        if (item.category && item.shortcut != 0 &&
            static_cast<std::uint32_t>(static_cast<unsigned char>(item.shortcut)) == key) {
            GetToolbarConfig().SetString(ToolbarKeys::LastSelectedDeskbandEngine,
                                         item.category->CatName());
            if (!Zem::Trim(m_view.Text()).empty()) {
                SearchBtnClick();
            }
            return;
        }
    }
}

void TDeskBandFrm::QueryEditEnter() {
    m_view.SetLogoVisible(false);
    if (!m_view.PopupTimerRunning() && PopupAllowed) {
        ShowPopup();
    }
}

void TDeskBandFrm::ShowPopup() {
    TCategorySelectionFrm& popup = Popup();
    ShowPopupNearBand(popup.View(), m_view, [this] { PopupShown(); });
    m_view.SetPopupTimerRunning(true);
}

void TDeskBandFrm::HidePopup() {
    Integration::HidePopup(m_popup ? &m_popup->View() : nullptr, m_view);
}

void TDeskBandFrm::ShowPopupFormTimerTimer() {
    try {
        const bool popupFocus = m_popup && m_popup->View().CellHasFocus();
        if (!m_view.SearchBoxHasFocus() && !popupFocus) {
            m_view.SetPopupTimerRunning(false);
            HidePopup();
            PopupAllowed = true;
            if (m_view.Text().empty()) {
                m_view.SetLogoVisible(true);
            }
        } else if (PopupAllowed) {
            ShowPopupNearBand(Popup().View(), m_view, [this] { PopupShown(); });
        }
    } catch (...) {
    }
}

void TDeskBandFrm::SearchBtnClick() {
    const std::string query = Zem::Trim(m_view.Text());
    m_view.SetLogoVisible(false);
    if (query.empty()) {
        return;
    }
    const TCategoryPtr category = Popup().GetSelectedCategory();
    if (!category) {
        return;
    }
    if (category->Flags() == kDesktopFlag) {
        if (m_services.isTabVisible(category->Url())) {
            m_services.runProgramCommand(category->Url(), query);
        }
    } else {
        PerformSearch(query, nullptr);
    }
    ClearQuery();
    HidePopup();
}

void TDeskBandFrm::PerformSearch(const std::string& query, TCategoryPtr category) {
    if (!category) {
        category = Popup().GetSelectedCategory();
    }
    if (!category) {
        return;
    }
    if (category->Flags() == kDesktopFlag) {
        SearchDesktop(category->Url(), query);
        return;
    }
    TAppConfigGlobalSystemSection& config = GetToolbarConfig();
    config.SetString(ToolbarKeys::LastDeskbandQuery, query);
    config.SetString(ToolbarKeys::LastSelectedDeskbandEngine, category->CatName());
    const App::TWebSearchRequest request = App::BuildWebSearchRequest(
        query, category->GetNavigateTo_Url(query), category->POSTParams(), std::nullopt,
        category->IsCustom(), ToolbarWebSearchSettings());
    if (m_services.reportWebSearch) {
        m_services.reportWebSearch("Search", category->CatName());
    }
    try {
        // The system browser of the original desktop is never the default here: the address
        // goes to the user's browser, without the POST data.
        m_services.openUrl(request.url);
    } catch (...) {
    }
    ClearQuery();
}

void TDeskBandFrm::SearchDesktop(const std::string& url, const std::string& query) {
    m_view.SetPopupTimerRunning(false);
    HidePopup();
    PopupAllowed = true;
    m_services.runProgramCommand(url, query);
    const TCategoryPtr category = m_categories->FindCategoryByUrl(url);
    if (category) {
        GetToolbarConfig().SetString(ToolbarKeys::LastSelectedDeskbandEngine, category->CatName());
    }
    ClearQuery();
    m_view.SetLogoVisible(true);
}

void TDeskBandFrm::SearchWebCategory(const std::string& url, const std::string& query) {
    const TCategoryPtr category = m_categories->FindCategoryByUrl(url);
    if (!category) {
        return;
    }
    PerformSearch(query, category);
    m_view.SetPopupTimerRunning(false);
    HidePopup();
    PopupAllowed = true;
    GetToolbarConfig().SetString(ToolbarKeys::LastSelectedDeskbandEngine, category->CatName());
    ClearQuery();
    m_view.SetLogoVisible(true);
}

void TDeskBandFrm::ClosePopupAndFocusQuery() {
    m_view.SetPopupTimerRunning(false);
    HidePopup();
    if (m_view.Text().empty()) {
        m_view.SetLogoVisible(true);
    }
    PopupAllowed = false;
    m_view.BringToFront();
    m_view.FocusSearchBox();
    m_view.SetCaretPosition(static_cast<std::int32_t>(m_view.Text().size()));
}

void TDeskBandFrm::FocusQueryFromPopup(const std::function<void()>& then) {
    TDeskBand* deskBand = DeskBand();
    if (deskBand != nullptr) {
        deskBand->SuppressTabToPopup = true;
        deskBand->SuppressFocusReturn = true;
    }
    try {
        m_view.BringToFront();
        m_view.FocusSearchBox();
        then();
    } catch (...) {
    }
    if (deskBand != nullptr) {
        deskBand->SuppressTabToPopup = false;
        deskBand->SuppressFocusReturn = false;
    }
}

void TDeskBandFrm::PopupShown() {
    if (m_view.SearchBoxHasFocus()) {
        return;
    }
    FocusQueryFromPopup(
        [this] { m_view.SetCaretPosition(static_cast<std::int32_t>(m_view.Text().size())); });
}

void TDeskBandFrm::PopupKeyChar(char key) {
    FocusQueryFromPopup([this, key] {
        if (key != '\r') {
            m_view.SetText(m_view.Text() + key);
            m_view.SetCaretPosition(static_cast<std::int32_t>(m_view.Text().size()));
        }
    });
}

void TDeskBandFrm::HotKeyPressed() {
    m_view.BringToFront();
    ExplicitFocus = true;
    m_view.FocusSearchBox();
}

bool TDeskBandFrm::NotifyFocusChange(bool gotFocus, bool byMouse) {
    PopupAllowed = true;
    ExplicitFocus = byMouse;
    const bool told = TBaseExplorerBandFrm::NotifyFocusChange(gotFocus, byMouse);
    if (gotFocus) {
        m_view.FocusSearchBox();
    }
    return told;
}

void TDeskBandFrm::SetViewMode(std::uint32_t mode) {
    ViewMode = mode;
    MainToolBarResize();
}

void TDeskBandFrm::MainToolBarResize() {
    if (ViewMode == kViewHorizontal || ViewMode == kViewFloating) {
        m_view.SetSearchBoxWidth(std::max(50, m_view.StripWidth() - m_view.SearchButtonWidth()));
    } else if (ViewMode == kViewVertical) {
        const std::int32_t site = m_view.StripWidth();
        m_view.SetSearchBoxWidth(site < 110 ? site : site - m_view.SearchButtonWidth());
    }
}

TDeskBand::TDeskBand(band::ISearchBandView& view, TBandServices services)
    : m_view(view), m_services(std::move(services)) {
    AdjustBandWidth = false;
    ShowTitle = false;
}

TDeskBand::~TDeskBand() {
    DestroyForm();
}

std::unique_ptr<TBaseExplorerBandFrm> TDeskBand::CreateBandForm(std::uintptr_t) {
    return std::make_unique<TDeskBandFrm>(m_view, m_services);
}

void TDeskBand::ViewModeChanged(std::uint32_t mode) {
    if (DeskForm() != nullptr) {
        DeskForm()->SetViewMode(mode);
    }
}

HRESULT TDeskBand::HandleTabKey() {
    if (SuppressTabToPopup || DeskForm() == nullptr) {
        return S_FALSE;
    }
    return DeskForm()->Popup().FocusSelected();
}

bool TDeskBand::FocusReturned(std::uintptr_t) {
    TDeskBandFrm* form = DeskForm();
    const bool explicitFocus = form != nullptr && form->ExplicitFocus;
    if (form != nullptr) {
        form->ExplicitFocus = false;
    }
    if (SuppressFocusReturn || explicitFocus || form == nullptr || form->PopupIfMade() == nullptr) {
        return false;
    }
    // The focus came back from the popup: the band treats it as such.
    FocusFromPopup = form->PopupIfMade()->View().CellHasFocus();
    return FocusFromPopup;
}

}  // namespace Integration
