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

TSearchFrameFactory SetSearchFrameFactory(TSearchFrameFactory factory) {
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<ISearchFrame> CreateSearchFrame(const std::string& identifier) {
    return g_factory ? g_factory(identifier) : nullptr;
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
