// The web categories of the main window: the standard one ("theweb") and one per custom
// category of the branding file. They are actions, not tabs: their button opens a web search
// for the active tab's query (or a query handed over) or the home page in the user's browser.
// The expansion of a URL template for a query is the program's (it shares it with the
// integration library), handed in through SetWebSearchRequestBuilder. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "search/RegisteredSearchFrames.h"
#include "search/SearchFrame.h"

namespace search {

class TSearchEnvironment;

// The URL template filled for a query (placeholders as the program expands them).
using TWebSearchRequestBuilder =
    std::function<std::string(const std::string& query, const std::string& urlTemplate)>;
void SetWebSearchRequestBuilder(TWebSearchRequestBuilder builder);
// The builder's URL; empty without a builder or for an empty template.
std::string BuildWebSearchRequest(const std::string& query, const std::string& urlTemplate);

// The defaults of branding.cfg lines 2 (home page) and 3 (query template): none.
extern const char kDefaultWebHomeUrl[];
extern const char kDefaultWebQueryTemplate[];
// What a web category shows when it has no address to open.
extern const char kNoWebSearchAddressText[];

// The base of both web frames: no query of its own, nothing to clear or remember.
class TWebSearchFrm : public TSearchFrm {
public:
    // environment: where pages open (null: the desktop's default program).
    TWebSearchFrm(vcl::TObject* owner, TSearchEnvironment* environment)
        : TSearchFrm(owner), m_environment(environment) {}
    void GetQueryText(std::string& text) override { text.clear(); }
    void* GetQueryControlHandle() override { return nullptr; }
    void GetStatusText(std::string& text) override { text.clear(); }
    void FocusQuery() override {}
    void ClearSearch() override {}
    void SetQueryText(const std::string&) override {}
    void ClearSearchHistory() override {}

    // Set by the main window when it is asked to search the web for a text; used once.
    std::string PendingQuery;

protected:
    // The query of the first registered category whose frame is the active one (frames are
    // made on the way).
    static std::string ActiveFrameQuery();
    // The query to search for: the pending one, else (when asked) the active tab's; empty:
    // none.
    std::string TakeQuery(bool useActiveQuery);
    void OpenURL(const std::string& url);

private:
    TSearchEnvironment* m_environment;
};

class TTheWebFrm : public TWebSearchFrm {
public:
    using TWebSearchFrm::TWebSearchFrm;
    const TSearchFrameClass& FrameClass() const override;
    // Opens the search for the query (when the branding asks for the last query and
    // KeepKeywordsInTabs is on, or a query is pending), else the home page.
    void TakeOverQuery() override;
};

class TCustomCategoryWebFrm : public TWebSearchFrm {
public:
    using TWebSearchFrm::TWebSearchFrm;
    const TSearchFrameClass& FrameClass() const override;
    void TakeOverQuery() override;

    std::string QueryUrlTemplate;
    std::string HomeUrl;
    std::int32_t CategoryIndex = 0;
    // Sent as the detail of the "Search" usage report when the button is clicked.
    std::string ReportName;
};

class TTheWebFrameClass : public TIndexTabFrameClass {
public:
    TTheWebFrameClass();
    std::string ClassName() const override { return "TTheWebFrm"; }
    std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const override;
    void GetCategoryName(std::string& name) const override { name = "theweb"; }
    void GetTabCaption(std::string& caption) const override { caption = "&Web"; }
    std::int32_t GetTabOrder() const override { return 280; }
    bool IsStandardFrame() const override { return false; }
    bool SearchesIndex() const override { return false; }
    void ResetTabVisible() const override {}
    bool GetTabIcon(gui::TIcon& icon, std::int32_t width, const std::string& iconName,
                    std::int32_t height) const override;
};
const TTheWebFrameClass& TheWebFrameClass();

class TCustomCategoryWebFrameClass : public TSearchFrameClass {
public:
    std::string ClassName() const override { return "TCustomCategoryWebFrm"; }
    std::unique_ptr<TSearchFrm> Create(vcl::TObject* owner) const override;
    void GetCategoryName(std::string& name) const override { name.clear(); }
    void GetTabCaption(std::string& caption) const override { caption.clear(); }
    std::int32_t GetTabOrder() const override { return 280; }
    bool GetTabVisible() const override { return true; }
    void SetTabVisible(bool) const override {}
    bool IsStandardFrame() const override { return false; }
    void ResetTabVisible() const override {}
    bool SearchesIndex() const override { return false; }
    // The branding's "<iconName>.ico" (file, else resource) when there is one, else the web icon.
    bool GetTabIcon(gui::TIcon& icon, std::int32_t width, const std::string& iconName,
                    std::int32_t height) const override;
};
const TCustomCategoryWebFrameClass& CustomCategoryWebFrameClass();

// "CWeb" + name under the program's key of the current user; true when the key or the value
// is missing. The setter writes only into an existing key.
bool GetCustomWebCategoryVisible(const std::string& name);
void SetCustomWebCategoryVisible(const std::string& name, bool visible);

// One custom web category per usable line (more than five "|" fields) of the branding
// section "CustomWebSearchCategories", in order; without the section the standard web
// category.
void RegisterWebSearchCategories(std::int32_t group);

}  // namespace search
