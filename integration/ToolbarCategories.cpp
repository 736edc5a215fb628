#include "integration/ToolbarCategories.h"

#include <algorithm>
#include <cstring>

#include "Zem/ModuleResource.h"
#include "Zem/StringHelpers.h"
#include "Zem/ZemRegistry.h"
#include "appconfig/BrandedResources.h"
#include "appconfig/Branding.h"
#include "appconfig/ToolbarConfig.h"
#include "appconfig/WebSearchUrl.h"
#include "integration/OwnPictures.h"
#include "integration/ProgramTabs.h"
#include "platform/RegistryStore.h"
#include "vcl/Exception.h"
#include "vcl/Stream.h"
#include "vcl/StringCompare.h"
#include "vcl/Strings.h"

namespace Integration {

namespace {

namespace reg = platform::registry;

constexpr char kStandardKey[] = "Categories";
constexpr char kCustomKey[] = "CustomCategories";
constexpr char kDefaultEngineIcon[] = "DEFAULT_ENGINE_ICON";

std::function<void()>& ResetHook() {
    static std::function<void()> hook;
    return hook;
}

std::vector<std::string> SplitFlagWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Display index, then the names in the locale's order, letter case counting.
bool ByDisplayIndex(const TCategoryPtr& a, const TCategoryPtr& b) {
    if (a->DisplayIndex() != b->DisplayIndex()) {
        return a->DisplayIndex() < b->DisplayIndex();
    }
    return vcl::AnsiCompareStr(a->CatName(), b->CatName()) < 0;
}

bool StandardFirst(const TCategoryPtr& a, const TCategoryPtr& b) {
    if (a->IsCustom() != b->IsCustom()) {
        return !a->IsCustom();
    }
    return ByDisplayIndex(a, b);
}

TCategoryPtr FindIn(const TCategoryList& list,
                    const std::function<bool(const TCategoryPtr&)>& match) {
    const auto it = std::find_if(list.begin(), list.end(), match);
    return it == list.end() ? nullptr : *it;
}

struct TDesktopCategory {
    const char* key;
    const char* caption;
    std::uint16_t tab;
    std::int32_t fixedIndex;
};

constexpr TDesktopCategory kDesktopCategories[] = {
    {"emails", "E-mails", kTabEmails, 1},
    {"files", "Files", kTabFiles, 2},
    {"music", "Music", kTabMusic, 3},
    {"pictures", "Pictures", kTabPictures, 4},
    {"videos", "Videos", kTabVideos, 5},
    {"contacts", "Contacts", kTabContacts, 6},
    {"favorites", "Favorites", kTabFavorites, 7},
    {"history", "History", kTabHistory, 8},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// One category

std::string LoadBrandedBytes(const std::string& name, const char* extension,
                             const char* resourceType) {
    RegisterOwnPictures();
    vcl::TMemoryStream stream;
    std::string bytes;
    if (App::LoadBrandedStream(stream, name + extension) && stream.GetSize() > 0) {
        bytes.resize(static_cast<std::size_t>(stream.GetSize()));
        stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return bytes;
    }
    Zem::FindModuleResource(resourceType, name, bytes);
    return bytes;
}

std::string LoadOwnPicture(const char* type, const std::string& name) {
    RegisterOwnPictures();
    std::string bytes;
    Zem::FindModuleResource(type, name, bytes);
    return bytes;
}

std::string LoadCategoryIcon(const std::string& name) {
    return LoadBrandedBytes(name.empty() ? std::string(kDefaultEngineIcon) : name, ".ico", "ICON");
}

TTalvorenToolbarCategory::TTalvorenToolbarCategory(TFields fields)
    : m_name(std::move(fields.name)),
      m_url(std::move(fields.url)),
      m_isCustom(fields.isCustom),
      m_shortDescription(std::move(fields.shortDescription)),
      m_longDescription(std::move(fields.longDescription)),
      m_displayIndex(fields.displayIndex),
      m_icon(fields.icon.empty() ? LoadCategoryIcon(fields.iconResource) : std::move(fields.icon)),
      m_enabled(fields.enabled),
      m_flags(SplitFlagWords(fields.flags)),
      m_shortcutKey(Zem::Trim(fields.shortcutKey)),
      m_shortcutPrefix(Zem::Trim(fields.shortcutPrefix)),
      m_postParams(std::move(fields.postParams)),
      m_postParamsContentType(std::move(fields.postParamsContentType)) {}

std::string TTalvorenToolbarCategory::GetURLQuery(const std::string& query) const {
    return App::BuildWebSearchRequest(query, m_url, "", std::nullopt, m_isCustom,
                                      ToolbarWebSearchSettings())
        .url;
}

App::TWebSearchSettings ToolbarWebSearchSettings() {
    auto& config = GetToolbarConfig();
    App::TWebSearchSettings settings;
    settings.country = config.GetString(ToolbarKeys::Country);
    settings.zipCode = config.GetString(ToolbarKeys::ZipCode);
    settings.resultsPerPage = config.GetInteger(ToolbarKeys::ResultsPerPage);
    return settings;
}

std::string TTalvorenToolbarCategory::ShortDescription() const {
    return Zem::Trim(m_shortDescription).empty() ? m_name : m_shortDescription;
}

std::string TTalvorenToolbarCategory::LongDescription() const {
    return Zem::Trim(m_longDescription).empty() ? ShortDescription() : m_longDescription;
}

std::string TTalvorenToolbarCategory::Flags() const {
    std::string text;
    for (const std::string& word : m_flags) {
        text += (text.empty() ? "" : "\r\n") + word;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// The list

TTalvorenToolbarCategories::TTalvorenToolbarCategories() = default;

void TTalvorenToolbarCategories::SetResetForTesting(std::function<void()> reset) {
    ResetHook() = std::move(reset);
}

void TTalvorenToolbarCategories::Load() {
    ReloadFromRegistry();
    m_loaded = true;
    if (FindCategoryByName("TheWeb", false) == nullptr) {
        if (ResetHook()) {
            ResetHook()();
        }
        LoadCategoriesFromRegistry(kStandardKey, m_standard, false);
    }
    RebuildDesktopSearchCategories();
    m_loaded = !m_standard.empty() || !m_custom.empty();
}

void TTalvorenToolbarCategories::ReloadFromRegistry() {
    LoadCategoriesFromRegistry(kStandardKey, m_standard, false);
    LoadCategoriesFromRegistry(kCustomKey, m_custom, true);
}

void TTalvorenToolbarCategories::LoadCategoriesFromRegistry(const std::string& subKey,
                                                            TCategoryList& list, bool custom) {
    list.clear();
    const std::string key = App::GetQuorRegistryKey() + subKey;
    vcl::TStringList names;
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
        if (!registry.TryOpenKey(key) || !registry.HasSubKeys()) {
            return;
        }
        registry.GetKeyNames(names);
    } catch (const vcl::Exception&) {
        return;
    }
    for (std::int32_t i = 0; i < names.GetCount(); ++i) {
        const std::string name = names.Get(i);
        TTalvorenToolbarCategory::TFields fields;
        try {
            Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_READ);
            if (!registry.TryOpenKey(key + "\\" + name)) {
                continue;
            }
            fields.name = name;
            fields.isCustom = custom;
            fields.url = registry.ReadString("url");
            fields.shortDescription = registry.ReadStringDef("ShortDescription", "");
            fields.longDescription = registry.ReadStringDef("LongDescription", "");
            fields.displayIndex =
                registry.ReadIntegerDef("DisplayIndex", static_cast<std::int32_t>(list.size()));
            fields.enabled = registry.ReadIntegerDef("Enabled", 1) != 0;
            fields.flags = registry.ReadStringDef("Flags", "");
            fields.shortcutKey = registry.ReadStringDef("Shortcut", "");
            fields.shortcutPrefix = registry.ReadStringDef("Prefix", "");
            fields.postParams = registry.ReadStringDef("POSTParams", "");
            fields.postParamsContentType = registry.ReadStringDef("POSTParamsContentType", "");
            try {
                vcl::TMemoryStream icon;
                if (registry.TryReadBinaryStream("IconData", icon) && icon.GetSize() > 0) {
                    fields.icon.resize(static_cast<std::size_t>(icon.GetSize()));
                    icon.SetPosition(0);
                    icon.ReadBuffer(fields.icon.data(),
                                    static_cast<std::int32_t>(fields.icon.size()));
                }
            } catch (const vcl::Exception&) {
                fields.icon.clear();  // only the icon is lost
            }
        } catch (const vcl::Exception&) {
            continue;  // a category that cannot be read is dropped
        }
        auto category = std::make_shared<TTalvorenToolbarCategory>(std::move(fields));
        if (ValidateCategory(*category)) {
            list.push_back(std::move(category));
        }
    }
    std::stable_sort(list.begin(), list.end(), ByDisplayIndex);
}

platform::HRESULT TTalvorenToolbarCategories::SaveCategoriesToRegistry(const std::string& subKey,
                                                                       const TCategoryList& list) {
    const std::string key = App::GetQuorRegistryKey() + subKey;
    try {
        Zem::TZemRegistry registry(reg::HKEY_CURRENT_USER, reg::KEY_ALL_ACCESS);
        try {
            registry.DeleteKey(key);
        } catch (const vcl::Exception&) {
        }
        for (const TCategoryPtr& category : list) {
            registry.CloseKey();
            registry.OpenKey(key + "\\" + category->CatName(), true);
            registry.WriteString("url", category->Url());
            registry.WriteString("LongDescription", category->LongDescription());
            registry.WriteString("ShortDescription", category->ShortDescription());
            registry.WriteInteger("DisplayIndex", category->DisplayIndex());
            registry.WriteInteger("Enabled", category->Enabled() ? 1 : 0);
            vcl::TMemoryStream icon;
            if (!category->Icon().empty()) {
                icon.WriteBuffer(category->Icon().data(),
                                 static_cast<std::int32_t>(category->Icon().size()));
            }
            registry.WriteBinaryStream("IconData", icon, false);
            registry.WriteString("Flags", category->Flags());
            registry.WriteString("Shortcut", category->ShortcutKey());
            registry.WriteString("Prefix", category->ShortcutPrefix());
            registry.WriteString("POSTParams", category->POSTParams());
            registry.WriteString("POSTParamsContentType", category->POSTParamsContentType());
        }
    } catch (const Zem::EZemRegistryWindowsError& error) {
        return static_cast<platform::HRESULT>(0x80070000u | (error.ErrorCode() & 0xFFFFu));
    } catch (const vcl::Exception&) {
        return platform::E_FAIL;
    }
    return platform::S_OK;
}

platform::HRESULT TTalvorenToolbarCategories::Save() {
    platform::HRESULT result = SaveCategoriesToRegistry(kStandardKey, m_standard);
    if (platform::Succeeded(result)) {
        result = SaveCategoriesToRegistry(kCustomKey, m_custom);
    }
    if (platform::Succeeded(result) && OnChange) {
        OnChange(*this);
    }
    return result;
}

platform::HRESULT TTalvorenToolbarCategories::AddCategory(const TCategoryPtr& category) {
    if (category == nullptr) {
        return platform::E_INVALIDARG;
    }
    (category->IsCustom() ? m_custom : m_standard).push_back(category);
    return platform::S_OK;
}

void TTalvorenToolbarCategories::RemoveCategory(const TCategoryPtr& category) {
    const auto remove = [&](TCategoryList& list) {
        const auto it = std::find(list.begin(), list.end(), category);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    };
    if (category != nullptr && category->IsCustom() && remove(m_custom)) {
        return;
    }
    remove(m_standard);
}

bool TTalvorenToolbarCategories::ValidateCategory(const TTalvorenToolbarCategory& category) {
    const std::string url = vcl::AsciiLowerCase(Zem::Trim(category.Url()));
    const std::string& name = category.CatName();
    bool valid =
        !name.empty() && name.find('\\') == std::string::npos && name.size() <= 32 &&
        category.LongDescription().size() <= 255 && category.ShortDescription().size() <= 100 &&
        !url.empty() &&
        (StartsWith(url, "http://") || (category.IsCustom() && StartsWith(url, "https://")) ||
         StartsWith(url, "talvorenoskelsearch") || StartsWith(url, "talvorendesktopsearch"));
    if (valid && !category.IsCustom() && !StartsWith(url, "talvorenoskelsearch")) {
        valid = url.find("http://") != std::string::npos &&
                url.find("javascript:") == std::string::npos;
    }
    return valid;
}

TCategoryPtr TTalvorenToolbarCategories::FindCategoryByUrl(const std::string& url) {
    if (!m_loaded) {
        Load();
    }
    const auto match = [&](const TCategoryPtr& c) { return vcl::SameText(c->Url(), url); };
    for (const TCategoryList* list : {&m_standard, &m_custom, &m_desktop}) {
        if (TCategoryPtr found = FindIn(*list, match)) {
            return found;
        }
    }
    return nullptr;
}

TCategoryPtr TTalvorenToolbarCategories::FindCategoryByName(const std::string& name,
                                                            bool searchCustom) {
    if (!m_loaded) {
        Load();
    }
    const auto match = [&](const TCategoryPtr& c) { return vcl::SameText(c->CatName(), name); };
    if (TCategoryPtr found = FindIn(m_standard, match)) {
        return found;
    }
    return searchCustom ? FindIn(m_custom, match) : nullptr;
}

TCategoryList TTalvorenToolbarCategories::GetCategoryIterator(bool standard, bool custom,
                                                              bool desktop) {
    if (!m_loaded) {
        Load();
    }
    TCategoryList all;
    if (standard) {
        all.insert(all.end(), m_standard.begin(), m_standard.end());
    }
    if (custom) {
        all.insert(all.end(), m_custom.begin(), m_custom.end());
    }
    if (desktop) {
        all.insert(all.end(), m_desktop.begin(), m_desktop.end());
    }
    std::stable_sort(all.begin(), all.end(), StandardFirst);
    return all;
}

std::shared_ptr<TTalvorenToolbarCategoriesCollection> TTalvorenToolbarCategories::Items() {
    return std::make_shared<TTalvorenToolbarCategoriesCollection>(*this, m_filter);
}

void TTalvorenToolbarCategories::RebuildDesktopSearchCategories() {
    m_desktop.clear();
    std::vector<std::string> order;
    const bool branded = App::ReadCategoriesOrder(order);
    const std::uint16_t visible = GetVisibleTabs();
    for (const TDesktopCategory& desktop : kDesktopCategories) {
        if ((visible & desktop.tab) == 0) {
            continue;
        }
        std::int32_t index = desktop.fixedIndex;
        if (branded) {
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::string key = vcl::AsciiLowerCase(order[i].substr(0, order[i].find('=')));
                if (key == desktop.key) {
                    index = static_cast<std::int32_t>(i);
                }
            }
        }
        const std::string caption =
            std::strcmp(desktop.key, "favorites") == 0 && !IsFavoritesFromIE()
                ? std::string("Bookmarks")
                : std::string(desktop.caption);
        TTalvorenToolbarCategory::TFields fields;
        fields.name = caption;
        fields.shortDescription = caption;
        fields.longDescription = caption;
        fields.url = desktop.key;
        fields.flags = "quordesktopsearch";
        fields.displayIndex = index;
        fields.iconResource = "MY" + vcl::AnsiUpperCase(desktop.key) + "ICON";
        m_desktop.push_back(std::make_shared<TTalvorenToolbarCategory>(std::move(fields)));
    }
    std::stable_sort(m_desktop.begin(), m_desktop.end(), ByDisplayIndex);
}

// ---------------------------------------------------------------------------------------------
// Filters and the collection

bool CategoryFlagsAllow(const TTalvorenToolbarCategory& category) {
    auto& config = GetToolbarConfig();
    for (const std::string& word : category.FlagWords()) {
        if (StartsWith(word, "l=")) {
            if (word.substr(2) != config.GetString(ToolbarKeys::Language)) {
                return false;
            }
        } else if (StartsWith(word, "c=")) {
            if (word.substr(2) != config.GetString(ToolbarKeys::Country)) {
                return false;
            }
        } else if (StartsWith(word, "z=")) {
            if (word.substr(2) != config.GetString(ToolbarKeys::ZipCode)) {
                return false;
            }
        } else if (word == "link" || word == "indexedsource") {
            return false;
        } else if (word == "quordesktopsearch") {
            // The caption of a tab the user shows, tested in this order.
            struct TCaption {
                const char* caption;
                std::uint16_t tab;
            };
            static constexpr TCaption kCaptions[] = {
                {"The Web", kTabWeb},         {"Music", kTabMusic},
                {"Pictures", kTabPictures},   {"Videos", kTabVideos},
                {"Files", kTabFiles},         {"Favorites", kTabFavorites},
                {"Bookmarks", kTabFavorites}, {"History", kTabHistory},
                {"E-mails", kTabEmails},      {"Contacts", kTabContacts},
            };
            const std::uint16_t visible = GetVisibleTabs();
            for (const TCaption& caption : kCaptions) {
                if (category.CatName() == caption.caption && (visible & caption.tab) != 0) {
                    return true;
                }
            }
            return false;
        }
    }
    return true;
}

bool DefaultCategoryFilterAccepts(const TTalvorenToolbarCategory& category) {
    if (!category.Enabled()) {
        return false;
    }
    if (!category.FlagWords().empty() && !CategoryFlagsAllow(category)) {
        return false;
    }
    return !StartsWith(category.Url(), "talvorenoskelsearch");
}

TTalvorenToolbarCategoriesCollection::TTalvorenToolbarCategoriesCollection(
    TTalvorenToolbarCategories& list, TEnumFilters filter) {
    bool standard = false;
    bool custom = false;
    bool desktop = false;
    bool filtered = false;
    switch (filter) {
        case efAll:
        case efAllCustomAndStandard:
            standard = custom = true;
            break;
        case efStandardEnabled:
            standard = filtered = true;
            break;
        case efCustomEnabled:
            custom = filtered = true;
            break;
        case efCustomAll:
        case efIndexedSource:
            custom = true;
            break;
        case efStandardAll:
        case efLinks:
            standard = true;
            break;
        case efStandardAndCustomEnabled:
            standard = custom = filtered = true;
            break;
        case efQuorDesktopSearch:
            desktop = true;
            break;
        case efTalvorenOskel:
        case efQuorTalvorenOskel:
        default:
            return;  // no list: an empty collection
    }
    for (const TCategoryPtr& category : list.GetCategoryIterator(standard, custom, desktop)) {
        if (!filtered || DefaultCategoryFilterAccepts(*category)) {
            m_items.push_back(category);
        }
    }
}

platform::HRESULT TTalvorenToolbarCategoriesCollection::Item(const platform::VARIANT& index,
                                                             TCategoryPtr& item,
                                                             std::string& error) const {
    item = nullptr;
    double number = 0;
    switch (index.vt) {
        case platform::VT_I1:
            number = index.cVal;
            break;
        case platform::VT_UI1:
            number = index.bVal;
            break;
        case platform::VT_I2:
            number = index.iVal;
            break;
        case platform::VT_UI2:
            number = index.uiVal;
            break;
        case platform::VT_I4:
            number = index.lVal;
            break;
        case platform::VT_UI4:
            number = index.ulVal;
            break;
        case platform::VT_INT:
            number = index.intVal;
            break;
        case platform::VT_UINT:
            number = index.uintVal;
            break;
        case platform::VT_I8:
            number = static_cast<double>(index.llVal);
            break;
        case platform::VT_UI8:
            number = static_cast<double>(static_cast<std::uint64_t>(index.llVal));
            break;
        case platform::VT_BOOL:
            number = index.boolVal != 0 ? -1 : 0;
            break;
        case platform::VT_R4:
            number = index.fltVal;
            break;
        case platform::VT_R8:
            number = index.dblVal;
            break;
        default:
            error = "Invalid parameter.";
            return platform::E_INVALIDARG;
    }
    if (!(number >= 0) || number >= static_cast<double>(Count())) {
        error = "Index out of bounds.";
        return platform::E_INVALIDARG;
    }
    item = m_items[static_cast<std::size_t>(number)];
    return platform::S_OK;
}

platform::HRESULT TTalvorenToolbarCategoriesCollection::Next(std::uint32_t count,
                                                             TCategoryList& items) {
    items.clear();
    while (items.size() < count && m_position < Count()) {
        items.push_back(m_items[static_cast<std::size_t>(m_position++)]);
    }
    return items.size() == count ? platform::S_OK : platform::S_FALSE;
}

platform::HRESULT TTalvorenToolbarCategoriesCollection::Skip(std::uint32_t count) {
    const std::int64_t target = static_cast<std::int64_t>(m_position) + count;
    if (target > Count()) {
        m_position = Count();
        return platform::S_FALSE;
    }
    m_position = static_cast<std::int32_t>(target);
    return platform::S_OK;
}

}  // namespace Integration
