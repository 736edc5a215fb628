/*
 * Supplies search frames that keep one query and one result list in memory, and a factory that
 * builds such a frame for an identifier. Submitting a query runs one search function shared by all
 * frames, and the hits become the entries that the list and visit methods read back. That function
 * is looked up at each search, so setting it also affects frames that exist already.
 */
#include "PlaceholderFrames.h"

#include <memory>

namespace App::testing {
namespace {

TIndexSearch g_indexSearch;

constexpr std::size_t kPlaceholderLimit = 500;

class TPlaceholderFrame : public ISearchFrame {
public:
    explicit TPlaceholderFrame(std::string identifier) : m_identifier(std::move(identifier)) {}

    std::string Identifier() const override { return m_identifier; }
    std::string Caption() const override { return CategoryCaption(m_identifier); }
    bool ListsResults() const override { return m_identifier != "theweb"; }
    // Keeps the text without searching, so the entries of the previous query stay until the next
    // search or reset.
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
            // The visitor ends the walk by returning false; later entries are then not visited.
            if (!visit(entry)) {
                return;
            }
        }
    }

private:
    void Search() {
        // Cleared before the checks, so an empty query or an unset search function leaves an empty
        // list and not the old hits.
        m_results.clear();
        // Only the files category lists what the search finds.
        if (m_identifier != "files" || !g_indexSearch || m_query.empty()) {
            return;
        }
        // Each pair has the location first: ("/a.txt", "A") is listed by ResultLines as "A  -
        // /a.txt".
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

void SetPlaceholderIndexSearch(TIndexSearch search) {
    g_indexSearch = std::move(search);
}

void InstallPlaceholderFrames() {
    SetSearchFrameFactory([](const std::string& identifier) -> std::unique_ptr<ISearchFrame> {
        return std::make_unique<TPlaceholderFrame>(identifier);
    });
}

}  // namespace App::testing
