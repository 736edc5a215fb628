#include "app/SearchFrames.h"

#include <algorithm>
#include <cstdlib>

#include "appconfig/AppConfig.h"
#include "appconfig/Branding.h"
#include "toolkit/images/ShellIcons.h"
#include "vcl/StringCompare.h"

namespace App {

namespace {

TSearchFrameFactory g_factory;
TIndexSearch g_indexSearch;

constexpr std::size_t kPlaceholderLimit = 500;

// What the window knows of each category: its caption, its ShowTab... key, its picture and
// its help context (the web's frame has none of its own).
struct TCategoryFacts {
    const char* identifier;
    const char* caption;
    std::int32_t showTabKey;
    std::int32_t icon;
    std::int32_t helpContext;
};

const TCategoryFacts kCategories[] = {
    {"theweb", "The Web", UserKeys::ShowTabWeb, toolkit::kIconTheWeb, 0},
    {"files", "Files", UserKeys::ShowTabFiles, toolkit::kIconMyFiles, 180},
    {"music", "Music", UserKeys::ShowTabMusic, toolkit::kIconMyMusic, 140},
    {"pictures", "Pictures", UserKeys::ShowTabPictures, toolkit::kIconMyPictures, 260},
    {"videos", "Videos", UserKeys::ShowTabVideos, toolkit::kIconMyVideos, 270},
    {"emails", "E-mails", UserKeys::ShowTabEmails, toolkit::kIconMyEmails, 160},
    {"contacts", "Contacts", UserKeys::ShowTabContacts, toolkit::kIconMyContacts, 150},
    {"favorites", "Favorites", UserKeys::ShowTabFavorites, toolkit::kIconMyFavorites, 170},
    {"history", "History", UserKeys::ShowTabHistory, toolkit::kIconMyHistory, 190},
};

const TCategoryFacts* FactsOf(const std::string& identifier) {
    for (const TCategoryFacts& facts : kCategories) {
        if (identifier == facts.identifier) {
            return &facts;
        }
    }
    return nullptr;
}

const char* CaptionOf(const std::string& identifier) {
    const TCategoryFacts* facts = FactsOf(identifier);
    return facts != nullptr ? facts->caption : "";
}

class TPlaceholderFrame : public ISearchFrame {
public:
    explicit TPlaceholderFrame(std::string identifier) : m_identifier(std::move(identifier)) {}

    std::string Identifier() const override { return m_identifier; }
    std::string Caption() const override { return CaptionOf(m_identifier); }
    bool ListsResults() const override { return m_identifier != "theweb"; }
    void SetQueryText(const std::string& query) override { m_query = query; }
    void SetEncodedQueryText(const std::string& query) override {
        m_query = query;
        Search();
    }
    std::string SearchQueryText(const std::string& query) override {
        m_query = query;
        Search();
        return std::string();
    }
    std::string QueryText() const override { return m_query; }
    void ResetSearch() override {
        m_query.clear();
        m_results.clear();
    }

    std::vector<std::string> ResultLines() override {
        std::vector<std::string> lines;
        for (const TResultEntry& entry : m_results) {
            lines.push_back(entry.title + "  -  " + entry.location);
        }
        return lines;
    }

    void ForEachResult(const std::function<bool(const TResultEntry&)>& visit) override {
        for (const TResultEntry& entry : m_results) {
            if (!visit(entry)) {
                return;
            }
        }
    }

private:
    void Search() {
        m_results.clear();
        if (!ListsResults() || !g_indexSearch || m_query.empty()) {
            return;
        }
        // Only the files category lists what the index finds without a frame of its own.
        if (m_identifier != "files") {
            return;
        }
        for (const auto& [location, title] : g_indexSearch(m_query, kPlaceholderLimit)) {
            TResultEntry entry;
            entry.title = title;
            entry.location = location;
            entry.properties = {{"Title", title}, {"URL", location}};
            m_results.push_back(std::move(entry));
        }
    }

    std::string m_identifier;
    std::string m_query;
    std::vector<TResultEntry> m_results;
};

}  // namespace

bool ISearchFrame::TabVisible() const {
    const TCategoryFacts* facts = FactsOf(Identifier());
    return facts == nullptr || GetAppConfig().UserSection().GetBoolean(facts->showTabKey);
}

void ISearchFrame::TabIcon(gui::TIcon& icon, std::int32_t size) const {
    toolkit::LoadApplicationIcon(icon, CategoryIconIndex(Identifier()), size, size);
}

std::int32_t ISearchFrame::HelpContext() const {
    const TCategoryFacts* facts = FactsOf(Identifier());
    return facts != nullptr ? facts->helpContext : 0;
}

std::int32_t CategoryIconIndex(const std::string& identifier) {
    const TCategoryFacts* facts = FactsOf(identifier);
    return facts != nullptr ? facts->icon : -1;
}

void SetSearchFrameFactory(TSearchFrameFactory factory) {
    g_factory = std::move(factory);
}

void SetPlaceholderIndexSearch(TIndexSearch search) {
    g_indexSearch = std::move(search);
}

std::unique_ptr<ISearchFrame> CreateSearchFrame(const std::string& identifier) {
    if (g_factory) {
        if (auto frame = g_factory(identifier)) {
            return frame;
        }
    }
    return std::make_unique<TPlaceholderFrame>(identifier);
}

std::vector<std::pair<std::string, std::int32_t>> SearchFramePositions() {
    std::vector<std::string> lines;
    if (ReadCategoriesOrder(lines)) {
        std::vector<std::pair<std::string, std::int32_t>> positioned;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t equals = lines[i].find('=');
            const std::string id = vcl::AsciiLowerCase(lines[i].substr(0, equals));
            const std::int32_t position =
                equals == std::string::npos ? 0 : std::atoi(lines[i].c_str() + equals + 1);
            positioned.emplace_back(id, position);
        }
        std::stable_sort(positioned.begin(), positioned.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        return positioned;
    }
    return {{"theweb", 0}, {"emails", 1},   {"files", 1},     {"music", 1},  {"pictures", 1},
            {"videos", 1}, {"contacts", 2}, {"favorites", 2}, {"history", 2}};
}

std::string CategoryCaption(const std::string& identifier) {
    return CaptionOf(identifier);
}

std::int32_t CategoryShowTabKey(const std::string& identifier) {
    const TCategoryFacts* facts = FactsOf(identifier);
    return facts != nullptr ? facts->showTabKey : -1;
}

std::vector<std::string> SearchFramesInOrder() {
    std::vector<std::string> order;
    for (const auto& [id, position] : SearchFramePositions()) {
        order.push_back(id);
    }
    return order;
}

}  // namespace App
