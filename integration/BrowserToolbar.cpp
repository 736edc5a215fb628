/*
 * Runs the search toolbar shown in a browser band: its events, menus, query history, keyword
 * buttons and alignment setting. TToolbarBand creates TIEToolbarFrm, which hooks itself to the
 * view's callbacks. Clicks and keys lead to DoSearch, which either runs a desktop command or sends
 * the browser to a web category, then records the query and tells other toolbars. History and the
 * desktop choice live in the shared toolbar configuration, so each toolbar can reload them on a
 * notice. BandFormCreated has to run before the menus can be built, since it creates the category
 * list.
 */
#include "integration/BrowserToolbar.h"

#include "Zem/StringHelpers.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarConfig.h"
#include "appconfig/ToolbarNotices.h"
#include "appconfig/WebSearchUrl.h"
#include "integration/RefineTokenizer.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace Integration {
namespace {

namespace band = platform::band;

constexpr std::size_t kHistorySize = 10;

// Reads back the stored history, one query to a line. Blank lines are dropped, so the line end
// after the last entry leaves no empty query.
std::vector<std::string> Lines(const std::string& text) {
    vcl::TStringList list;
    list.SetTextStr(text);
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        if (!list.Get(i).empty()) {
            lines.push_back(list.Get(i));
        }
    }
    return lines;
}

// A menu caption padded with blanks to width + 1 characters when it is width or shorter.
std::string Padded(const std::string& caption, std::size_t width) {
    // With width 8, a caption of 3 characters gets 8 - 3 + 1 = 6 blanks and ends up 9 long; one of
    // 8 gets a single blank; one of 9 is left as it is.
    return caption.size() <= width ? caption + std::string(width - caption.size() + 1, ' ')
                                   : caption;
}

// The filter is state of the list itself and stays set afterwards, so it is set anew before each
// collection is taken. Next is asked for the full count, which fetches the whole collection in one
// call.
TCategoryList Collect(TTalvorenToolbarCategories& list, TEnumFilters filter) {
    list.SetFilter(filter);
    std::shared_ptr<TTalvorenToolbarCategoriesCollection> items = list.Items();
    TCategoryList out;
    items->Next(static_cast<std::uint32_t>(items->Count()), out);
    return out;
}

}  // namespace

// Puts a new query at the front of the caller's list and stores the list in the configuration.
// Nothing changes when history is switched off or the query is empty.
void AddToSearchHistory(const std::string& query, std::vector<std::string>& history) {
    TAppConfigGlobalSystemSection& config = GetToolbarConfig();
    if (!config.GetBoolean(ToolbarKeys::KeepSearchHistory) || query.empty()) {
        return;
    }
    const std::string lower = vcl::AnsiLowerCase(query);
    for (const std::string& entry : history) {
        if (vcl::AnsiLowerCase(entry) == lower) {
            // A repeat, compared without regard to case, keeps its old place and spelling; it does
            // not move to the front.
            return;
        }
    }
    history.insert(history.begin(), query);
    // One entry is added per call, so dropping one is enough to keep a list of at most ten within
    // the limit: the eleventh query pushes out the oldest.
    if (history.size() > kHistorySize) {
        history.pop_back();
    }
    std::string text;
    for (const std::string& entry : history) {
        text += entry + "\r\n";
    }
    config.SetString(ToolbarKeys::SearchHistory, text);
}

// Gives the words for the keyword buttons, in query order. Only expression tokens count, repeats
// are dropped without regard to case, and words under two bytes are left out. Expression tokens
// red, Red, a and car give red and car.
std::vector<std::string> KeywordButtonWords(const std::string& query) {
    TBaseRefineTokenizer tokenizer;
    std::vector<std::string> words;
    std::vector<std::string> seen;
    for (const auto& token : tokenizer.Tokenize(query)) {
        if (token->Kind() != IndexEngine::TTokenKind::kExpression) {
            continue;
        }
        const std::string& word = static_cast<const IndexEngine::TExpressionToken&>(*token).Text();
        bool known = false;
        for (const std::string& other : seen) {
            known = known || vcl::AnsiLowerCase(other) == vcl::AnsiLowerCase(word);
        }
        if (known) {
            continue;
        }
        seen.push_back(word);
        if (word.size() >= 2) {
            words.push_back(word);
        }
    }
    return words;
}

// The handlers capture this, so the view must outlive the form, and the destructor has to unhook
// every one of them. A handler added here needs its matching line there.
TIEToolbarFrm::TIEToolbarFrm(band::IBrowserToolbarView& view, TBandServices services,
                             TToolbarBrowser browser)
    : m_view(view), m_services(std::move(services)), m_browser(std::move(browser)) {
    m_view.OnTextChanged = [this] { QueryEditChange(); };
    m_view.OnKeyPress = [this](char& key, bool shift) { QueryEditKeyPress(key, shift); };
    m_view.OnSearchClick = [this] { SearchBtnClick(); };
    m_view.OnDesktopSearchClick = [this] { DesktopSearchBtnClick(); };
    m_view.OnWebMenuItem = [this](std::int32_t index) { CategoryMenuItemClick(index, false); };
    m_view.OnDesktopMenuItem = [this](std::int32_t index) { CategoryMenuItemClick(index, true); };
    m_view.OnDesktopMenuPopup = [this] { RebuildDesktopSearchMenu(); };
    m_view.OnKeywordClick = [this](std::int32_t index) { KeywordButtonClick(index); };
    m_view.OnKeywordTimer = [this] { FindKeywordsTimerTimer(); };
    m_view.OnOptions = [this] {
        // This service and the one for the about box are optional; without them the menu item does
        // nothing.
        if (m_services.showOptions) {
            m_services.showOptions();
        }
    };
    m_view.OnAbout = [this] {
        if (m_services.showAbout) {
            m_services.showAbout();
        }
    };
    m_view.OnClearHistory = [this] { ClearSearchHistory(); };
    m_view.OnHelp = [this] { HelpClick(); };
}

// The view is only borrowed and goes on living after the form. An event fired later would
// otherwise call into a destroyed object.
TIEToolbarFrm::~TIEToolbarFrm() {
    m_view.OnTextChanged = nullptr;
    m_view.OnKeyPress = nullptr;
    m_view.OnSearchClick = nullptr;
    m_view.OnDesktopSearchClick = nullptr;
    m_view.OnWebMenuItem = nullptr;
    m_view.OnDesktopMenuItem = nullptr;
    m_view.OnDesktopMenuPopup = nullptr;
    m_view.OnKeywordClick = nullptr;
    m_view.OnKeywordTimer = nullptr;
    m_view.OnOptions = nullptr;
    m_view.OnAbout = nullptr;
    m_view.OnClearHistory = nullptr;
    m_view.OnHelp = nullptr;
}

// Creates the category list first, because both menu builders use it without a null check. From
// then on a change in the list rebuilds the web menu.
void TIEToolbarFrm::BandFormCreated() {
    m_categories = std::make_unique<TTalvorenToolbarCategories>();
    m_categories->OnChange = [this](TTalvorenToolbarCategories&) { RebuildWebCategoriesMenu(); };
    RebuildWebCategoriesMenu();
    RebuildDesktopSearchMenu();
    if (GetToolbarConfig().GetBoolean(ToolbarKeys::KeepSearchHistory)) {
        LoadSearchHistory();
    }
}

// With history switched off, an empty list goes to the view, which also clears entries shown
// before.
void TIEToolbarFrm::LoadSearchHistory() {
    TAppConfigGlobalSystemSection& config = GetToolbarConfig();
    m_history = config.GetBoolean(ToolbarKeys::KeepSearchHistory)
                    ? Lines(config.GetString(ToolbarKeys::SearchHistory))
                    : std::vector<std::string>();
    m_view.SetHistory(m_history);
}

void TIEToolbarFrm::TunnelMessage(std::uint32_t code, std::uint32_t, std::intptr_t) {
    // A notice that comes before BandFormCreated is dropped; that method reads the current
    // settings itself, so nothing is lost.
    if (!m_categories) {
        return;
    }
    switch (code) {
        case App::kNoticeHistoryChanged:
            // Loading only reads the configuration and sends no notice of its own, so toolbars
            // don't answer one another endlessly.
            LoadSearchHistory();
            break;
        case App::kNoticeCategoriesChanged:
            RebuildWebCategoriesMenu();
            break;
        case App::kNoticeSettingsChanged:
            RebuildWebCategoriesMenu();
            RebuildDesktopSearchMenu();
            LoadSearchHistory();
            // Called directly rather than through the timer, so a change to the keyword setting
            // shows at once.
            FindKeywordsTimerTimer();
            break;
        default:
            break;
    }
}

// Reloads the categories and makes the first one current. If none are enabled, the menu is emptied
// but CurrentWebCategory keeps its earlier value, which is why SearchBtnClick checks the menu
// first.
void TIEToolbarFrm::RebuildWebCategoriesMenu() {
    m_categories->Load();
    m_webMenu = Collect(*m_categories, efStandardAndCustomEnabled);
    std::vector<band::TMenuEntry> entries;
    for (const TCategoryPtr& category : m_webMenu) {
        entries.push_back({Padded(category->ShortDescription(), 8), category->Icon(), false});
    }
    m_view.SetWebMenu(entries);
    if (!m_webMenu.empty()) {
        CurrentWebCategory = m_webMenu.front();
    }
}

// Rebuilds the desktop menu and selects the category whose short description was stored last.
// Without a match, entry 0 is selected, and SelectDesktopCategory then stores that one as the new
// choice. With an empty menu the stored name is left alone.
void TIEToolbarFrm::RebuildDesktopSearchMenu() {
    const std::string stored =
        GetToolbarConfig().GetString(ToolbarKeys::LastSelectedToolbarEngineDS);
    m_categories->Load();
    m_desktopMenu = Collect(*m_categories, efQuorDesktopSearch);
    std::int32_t remembered = -1;
    for (std::size_t i = 0; i < m_desktopMenu.size(); ++i) {
        if (m_desktopMenu[i]->ShortDescription() == stored) {
            remembered = static_cast<std::int32_t>(i);
        }
    }
    if (!m_desktopMenu.empty()) {
        SelectDesktopCategory(remembered < 0 ? 0 : remembered);
    } else {
        m_view.SetDesktopMenu({});
    }
}

// An index outside the menu makes at() throw; CategoryMenuItemClick checks the range before
// calling.
void TIEToolbarFrm::SelectWebCategory(std::int32_t index) {
    CurrentWebCategory = m_webMenu.at(static_cast<std::size_t>(index));
}

// Makes one desktop category the default: stores it, changes the button caption and sends the
// whole menu again so that only this entry is marked. The index must lie inside m_desktopMenu, or
// at() throws before anything has changed.
void TIEToolbarFrm::SelectDesktopCategory(std::int32_t index) {
    const TCategoryPtr category = m_desktopMenu.at(static_cast<std::size_t>(index));
    // The short description itself, as a desktop search stores it, so that the menu finds it
    // again.
    GetToolbarConfig().SetString(ToolbarKeys::LastSelectedToolbarEngineDS,
                                 category->ShortDescription());
    m_desktopCaption = "Search Desktop: " + Zem::Trim(category->ShortDescription());
    m_view.SetDesktopButtonCaption(m_desktopCaption);
    m_defaultDesktopItem = index;
    std::vector<band::TMenuEntry> entries;
    for (std::size_t i = 0; i < m_desktopMenu.size(); ++i) {
        entries.push_back({Padded(m_desktopMenu[i]->ShortDescription(), 25),
                           m_desktopMenu[i]->Icon(), static_cast<std::int32_t>(i) == index});
    }
    m_view.SetDesktopMenu(entries);
    CurrentDesktopCategory = category;
}

// A web choice applies to this one search only: the earlier CurrentWebCategory is put back
// afterwards, also when the search throws. A desktop choice stays in force, and with an empty box
// it changes the default without searching.
void TIEToolbarFrm::CategoryMenuItemClick(std::int32_t index, bool desktop) {
    const std::vector<TCategoryPtr>& menu = desktop ? m_desktopMenu : m_webMenu;
    if (index < 0 || static_cast<std::size_t>(index) >= menu.size()) {
        return;
    }
    // Held as a copy, so it can be put back even if the menu is rebuilt during the search.
    const TCategoryPtr kept = CurrentWebCategory;
    const std::string text = m_view.Text();
    try {
        if (desktop) {
            SelectDesktopCategory(index);
            if (!text.empty()) {
                DoSearch(text, true, true);
            }
        } else {
            // One search for one choice: reported when there is a query, and with an empty box
            // the category's page at once, as before.
            SelectWebCategory(index);
            DoSearch(text, false, !text.empty());
        }
    } catch (...) {
        CurrentWebCategory = kept;
        throw;
    }
    CurrentWebCategory = kept;
}

// Common end of every search. The desktop branch runs the category's command; the web branch
// builds a request and navigates. Whichever branch runs, the query then goes into the history and
// a notice is sent. An empty query adds no history entry, but the notice still goes out.
void TIEToolbarFrm::DoSearch(const std::string& query, bool desktop, bool report) {
    if (desktop) {
        if (CurrentDesktopCategory) {
            m_services.runProgramCommand(CurrentDesktopCategory->Url(), query);
            GetToolbarConfig().SetString(ToolbarKeys::LastSelectedToolbarEngineDS,
                                         CurrentDesktopCategory->ShortDescription());
        }
    } else if (CurrentWebCategory) {
        // The local copy keeps this category in use to the end of the branch, whatever happens to
        // CurrentWebCategory meanwhile.
        const TCategoryPtr category = CurrentWebCategory;
        const App::TWebSearchRequest request = App::BuildWebSearchRequest(
            query, category->GetNavigateTo_Url(query), category->POSTParams(), std::nullopt,
            category->IsCustom(), ToolbarWebSearchSettings());
        if (report && m_services.reportWebSearch) {
            m_services.reportWebSearch("Search", category->CatName());
        }
        try {
            if (m_browser.navigate) {
                std::string headers;
                // The header is needed only when there is data to post; a category that names no
                // content type gets the usual one for web forms.
                if (!request.postData.empty()) {
                    const std::string type = category->POSTParamsContentType().empty()
                                                 ? std::string("application/x-www-form-urlencoded")
                                                 : category->POSTParamsContentType();
                    headers = "Content-type: " + type + "\r\n";
                }
                m_browser.navigate(request.url, request.postData, headers);
                m_view.BringToFront();
            }
        } catch (...) {
        }
    }
    AddToSearchHistory(query, m_history);
    m_view.SetHistory(m_history);
    // The other shown toolbars take the query into their lists too (through the program).
    App::RelayToolbarNotice(App::kNoticeHistoryChanged);
}

// The button searches with the first web category, whatever was current before; another one is
// reached through the menu.
void TIEToolbarFrm::SearchBtnClick() {
    if (m_webMenu.empty()) {
        return;
    }
    CurrentWebCategory = m_webMenu.front();
    DoSearch(m_view.Text(), false, true);
}

void TIEToolbarFrm::DesktopSearchBtnClick() {
    DoSearch(m_view.Text(), true, true);
}

void TIEToolbarFrm::QueryEditKeyPress(char& key, bool shift) {
    if (key == '\r') {
        // Clearing the key marks Enter as handled, so the edit box gets no carriage return. Enter
        // searches the web, Shift+Enter the desktop; other keys pass through unchanged.
        key = 0;
        if (shift) {
            DoSearch(m_view.Text(), true, true);
        } else {
            SearchBtnClick();
        }
    }
}

// Typing only starts the timer. The query is split into words when the timer calls
// FindKeywordsTimerTimer, not on each change.
void TIEToolbarFrm::QueryEditChange() {
    m_view.SetKeywordTimerRunning(true);
}

// Stops its own timer first, so it runs once per start. The word list is emptied before the
// setting is read, so with the setting off the existing buttons disappear.
void TIEToolbarFrm::FindKeywordsTimerTimer() {
    m_view.SetKeywordTimerRunning(false);
    m_keywordWords.clear();
    if (GetToolbarConfig().GetBoolean(ToolbarKeys::ShowKeywordsBtn)) {
        m_keywordWords = KeywordButtonWords(m_view.Text());
    }
    m_view.SetKeywordButtons(m_keywordWords);
}

void TIEToolbarFrm::KeywordButtonClick(std::int32_t) {
    // Finding a word in the page needs the page: the user's browser does not give it out, so
    // there is no finder and a keyword button finds nothing.
}

// Empties the stored history before sending the notice, because the other toolbars reload from the
// configuration when it arrives.
void TIEToolbarFrm::ClearSearchHistory() {
    GetToolbarConfig().SetString(ToolbarKeys::SearchHistory, std::string());
    m_history.clear();
    m_view.SetText(std::string());
    m_view.SetHistory(m_history);
    App::RelayToolbarNotice(App::kNoticeHistoryChanged);
}

void TIEToolbarFrm::HelpClick() {
    try {
        std::string address =
            App::HasBrandingHelpSection()
                ? App::GetBrandedHelpFile(2000)
                : App::GetBrandingConfigLine(14, "https://help.talvoren.example/@CONTEXTID@");
        const std::string marker = "@contextid@";
        // The search runs on a lower-case copy while the replacement is made in the original;
        // ASCII lowering keeps the length, so positions agree. The copy is made again each round
        // because the text has changed, and at + 4 steps over the inserted "2000". An address
        // ending in "/@CONTEXTID@" thus ends in "/2000".
        for (std::size_t at = vcl::AsciiLowerCase(address).find(marker); at != std::string::npos;
             at = vcl::AsciiLowerCase(address).find(marker, at + 4)) {
            address.replace(at, marker.size(), "2000");
        }
        if (m_browser.navigate) {
            m_browser.navigate(address, std::string(), std::string());
        }
    } catch (...) {
    }
}

// Starting the timer gives the keyword buttons their first content without waiting for the user to
// type.
void TIEToolbarFrm::BandShown() {
    m_view.SetKeywordTimerRunning(true);
    InitTimerTimer();
}

void TIEToolbarFrm::InitTimerTimer() {
    TAppConfigGlobalSystemSection& config = GetToolbarConfig();
    if (!AlignDone && config.GetBoolean(ToolbarKeys::AlignToolbar)) {
        // The toolbar takes a row of its own: in the band host's window it always has one.
        config.SetBoolean(ToolbarKeys::AlignToolbar, true);
    }
    AlignDone = true;
    // Moves are tracked only from here on, so those made while the band is being set up don't
    // switch the align setting off in BandMoved.
    TrackBandMoves = true;
}

void TIEToolbarFrm::BandMoved() {
    if (TrackBandMoves) {
        GetToolbarConfig().SetBoolean(ToolbarKeys::AlignToolbar, false);
    }
}

void TIEToolbarFrm::BandHidden() {
    m_view.SetKeywordTimerRunning(false);
    // Hiding a band that isn't closing switches alignment back on and lets InitTimerTimer do its
    // step again at the next show. When the band is closing, the setting is left as it stands.
    if (Band == nullptr || !Band->Closing) {
        GetToolbarConfig().SetBoolean(ToolbarKeys::AlignToolbar, true);
        AlignDone = false;
    }
}

TToolbarBand::TToolbarBand(band::IBrowserToolbarView& view, TBandServices services,
                           TToolbarBrowser browser)
    : m_view(view), m_services(std::move(services)), m_browser(std::move(browser)) {
    AdjustBandWidth = true;
    ShowTitle = false;
}

// The form is destroyed here, while the services and browser members of this class still exist.
TToolbarBand::~TToolbarBand() {
    DestroyForm();
}

// The form gets copies of the services and the browser callbacks, so the band keeps its own and
// can create another form later.
std::unique_ptr<TBaseExplorerBandFrm> TToolbarBand::CreateBandForm(std::uintptr_t) {
    return std::make_unique<TIEToolbarFrm>(m_view, m_services, m_browser);
}

}  // namespace Integration
