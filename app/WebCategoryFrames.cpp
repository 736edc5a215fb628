// The web categories seen through the main window's frame seam: each registered web frame
// (the standard one or a brand's custom ones) behind one adapter; their pages go to the web
// page host, which the main window points at its hosted browser view.
#include <memory>

#include "app/SearchFrames.h"
#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "appconfig/VersionInfo.h"
#include "appconfig/WebSearchUrl.h"
#include "search/RegisteredSearchFrames.h"
#include "search/SearchEnvironment.h"
#include "search/WebSearchFrames.h"
#include "services/ExternalBrowsers.h"
#include "vcl/StringCompare.h"

namespace App {

namespace {

TWebPageHost& PageHost() {
    static TWebPageHost host;
    return host;
}

TWebNoticeHost& NoticeHost() {
    static TWebNoticeHost host;
    return host;
}

// The environment the web frames are made with: a page opens where the host shows it, else in
// the user's browser; addresses other programs must not get are dropped.
class TWebPageEnvironment : public search::TGuiSearchEnvironment {
public:
    TWebPageEnvironment() : search::TGuiSearchEnvironment(nullptr) {}
    void OpenURLInBrowser(const std::string& url) override {
        if (PageHost()) {
            PageHost()(url);
        } else if (Services::IsLaunchableURL(url)) {
            Services::OpenURLInBrowser(url);
        }
    }
    void ShowWebNotice(const std::string& text) override {
        if (NoticeHost()) {
            NoticeHost()(text);
        }
    }
};

TWebPageEnvironment& WebPageEnvironment() {
    static TWebPageEnvironment environment;
    return environment;
}

class TWebCategoryFrame : public ISearchFrame {
public:
    explicit TWebCategoryFrame(search::TRegisteredSearchFrame& entry)
        : m_entry(entry), m_frame(dynamic_cast<search::TWebSearchFrm*>(entry.GetFrame())) {}

    std::string Identifier() const override {
        std::string name;
        m_entry.FrameClass().GetCategoryName(name);
        return name.empty() ? m_entry.CategoryName : name;
    }
    std::string Caption() const override { return m_entry.GetCaption(); }
    bool ListsResults() const override { return false; }
    // A web frame keeps no query of its own.
    void SetQueryText(const std::string&) override {}
    void SetEncodedQueryText(const std::string&) override {}
    std::string QueryText() const override { return std::string(); }
    std::vector<std::string> ResultLines() override { return {}; }
    void ForEachResult(const std::function<bool(const TResultEntry&)>&) override {}

    bool Standard() const override { return m_entry.Standard; }
    bool TabVisible() const override { return m_entry.GetVisible(); }
    void TabIcon(gui::TIcon& icon, std::int32_t size) const override {
        m_entry.FrameClass().GetTabIcon(icon, size, m_entry.IconName, size);
    }
    void TakeOverQuery(const std::string& activeQuery) override {
        if (m_frame == nullptr) {
            return;
        }
        // The active category is the window's, not one of the search frames' list: its query
        // is handed over as the query the frame would have found there.
        if (m_frame->PendingQuery.empty() && GetBrandingUseLastQueryForWebSearch() &&
            GetAppConfig().UserSection().GetBoolean(UserKeys::KeepKeywordsInTabs)) {
            m_frame->PendingQuery = activeQuery;
        }
        m_frame->TakeOverQuery();
    }
    std::string ReportName() const override {
        const auto* custom = dynamic_cast<const search::TCustomCategoryWebFrm*>(m_frame);
        return custom != nullptr ? custom->ReportName : std::string();
    }
    std::int32_t WebTabIndex() const override {
        const auto* custom = dynamic_cast<const search::TCustomCategoryWebFrm*>(m_frame);
        return custom != nullptr ? custom->CategoryIndex : -1;
    }
    void SetPendingQuery(const std::string& query) override {
        if (m_frame != nullptr) {
            m_frame->PendingQuery = query;
        }
    }

private:
    search::TRegisteredSearchFrame& m_entry;
    search::TWebSearchFrm* m_frame;
};

// The program's expansion of a web category's template for a query: the language of the
// version information and the brand's edition.
std::string ExpandForQuery(const std::string& query, const std::string& urlTemplate) {
    std::string language;
    try {
        language = TTalvorenVersionInfo().Language;
    } catch (const std::exception&) {
        language.clear();
    }
    return ExpandWebSearchURL(query, urlTemplate, language,
                              GetBrandingConfigLine(kBrandingShortName, std::string()));
}

}  // namespace

void SetWebPageHost(TWebPageHost host) {
    PageHost() = std::move(host);
}

void SetWebNoticeHost(TWebNoticeHost host) {
    NoticeHost() = std::move(host);
}

std::vector<std::unique_ptr<ISearchFrame>> CreateWebSearchFrames(std::int32_t position) {
    search::SetWebSearchRequestBuilder(ExpandForQuery);
    search::TRegisteredSearchFrameList& list = search::GetRegisteredSearchFrames();
    const std::int32_t first = list.Count();
    // The web frames take the environment that is the default while they are made.
    search::TSearchEnvironment* previous = search::DefaultSearchEnvironment();
    search::SetDefaultSearchEnvironment(&WebPageEnvironment());
    search::RegisterWebSearchCategories(position);
    std::vector<std::unique_ptr<ISearchFrame>> frames;
    for (std::int32_t i = first; i < list.Count(); ++i) {
        frames.push_back(std::make_unique<TWebCategoryFrame>(list.GetItem(i)));
    }
    search::SetDefaultSearchEnvironment(previous);
    return frames;
}

void ClearWebSearchFrames() {
    search::ClearRegisteredSearchFrames();
}

}  // namespace App
