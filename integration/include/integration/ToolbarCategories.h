// The search bands' categories: web searches (standard ones from the brand's category file,
// custom ones the user adds) and the program's desktop-search categories. Each category has a
// name (its key), a URL template, captions, an icon (.ico bytes), a position, an enabled flag,
// flag words and a keyboard shortcut. The list keeps the web categories in the user's registry
// (the toolbar key + "Categories" and + "CustomCategories", one sub-key per category), checks
// new ones, finds them by URL or name, and gives them out filtered (TCategoriesCollection).
// Thread-safe: none; a list and its categories belong to the band thread that made them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appconfig/WebSearchUrl.h"
#include "platform/Com.h"
#include "platform/Variant.h"

namespace Integration {

class TTalvorenToolbarCategory {
public:
    struct TFields {
        std::string name;
        std::string url;
        bool isCustom = false;
        std::string shortDescription;
        std::string longDescription;
        std::int32_t displayIndex = 0;
        std::string icon;          // .ico bytes; empty: loaded from iconResource
        std::string iconResource;  // empty: "DEFAULT_ENGINE_ICON"
        bool enabled = true;
        std::string flags;  // words apart by blanks or line breaks
        std::string shortcutKey;
        std::string shortcutPrefix;
        std::string postParams;
        std::string postParamsContentType;
    };
    explicit TTalvorenToolbarCategory(TFields fields);

    const std::string& Url() const { return m_url; }
    // The URL template filled for the query (custom categories never fill the personal
    // placeholders).
    std::string GetURLQuery(const std::string& query) const;
    std::string GetNavigateTo_Url(const std::string&) const { return m_url; }
    const std::string& CatName() const { return m_name; }
    // The name when the trimmed short description is empty.
    std::string ShortDescription() const;
    // The short description when the trimmed long description is empty.
    std::string LongDescription() const;
    std::int32_t DisplayIndex() const { return m_displayIndex; }
    bool IsCustom() const { return m_isCustom; }
    const std::string& Icon() const { return m_icon; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { m_enabled = value; }
    // The flag words, one a line.
    std::string Flags() const;
    const std::vector<std::string>& FlagWords() const { return m_flags; }
    const std::string& ShortcutKey() const { return m_shortcutKey; }
    void SetShortcutKey(const std::string& value) { m_shortcutKey = value; }
    const std::string& ShortcutPrefix() const { return m_shortcutPrefix; }
    void SetShortcutPrefix(const std::string& value) { m_shortcutPrefix = value; }
    const std::string& POSTParams() const { return m_postParams; }
    const std::string& POSTParamsContentType() const { return m_postParamsContentType; }

private:
    std::string m_name;
    std::string m_url;
    bool m_isCustom;
    std::string m_shortDescription;
    std::string m_longDescription;
    std::int32_t m_displayIndex;
    std::string m_icon;
    bool m_enabled;
    std::vector<std::string> m_flags;
    std::string m_shortcutKey;
    std::string m_shortcutPrefix;
    std::string m_postParams;
    std::string m_postParamsContentType;
};

using TCategoryPtr = std::shared_ptr<TTalvorenToolbarCategory>;
using TCategoryList = std::vector<TCategoryPtr>;

// The toolbar settings that fill a web search's personal placeholders.
App::TWebSearchSettings ToolbarWebSearchSettings();

// The icon of that name (empty: "DEFAULT_ENGINE_ICON"): the branding folder's "<name>.ico",
// else the library's icon resource; empty when neither exists.
std::string LoadCategoryIcon(const std::string& name);
// The bytes of a branded file "<name><extension>" of the branding folder, else of the library's
// resource of that type and name; empty when neither is there.
std::string LoadBrandedBytes(const std::string& name, const char* extension,
                             const char* resourceType);

// Which categories a collection gives.
enum TEnumFilters : std::int32_t {
    efAll = 0,
    efStandardEnabled = 1,
    efCustomEnabled = 2,
    efAllCustomAndStandard = 3,
    efCustomAll = 4,
    efStandardAll = 5,
    efLinks = 6,
    efIndexedSource = 7,
    efTalvorenOskel = 8,
    efQuorTalvorenOskel = 9,
    efStandardAndCustomEnabled = 10,
    efQuorDesktopSearch = 11,
};

class TTalvorenToolbarCategoriesCollection;

class TTalvorenToolbarCategories {
public:
    TTalvorenToolbarCategories();

    // Reads both web lists, restores the standard ones when "TheWeb" is missing (the category
    // reset), builds the desktop categories; Loaded when any web category is there.
    void Load();
    void ReloadFromRegistry();
    // Writes both web lists (each key replaced), then tells OnChange. S_OK, or the error of a
    // failed write.
    platform::HRESULT Save();
    platform::HRESULT AddCategory(const TCategoryPtr& category);
    void RemoveCategory(const TCategoryPtr& category);
    static bool ValidateCategory(const TTalvorenToolbarCategory& category);
    TCategoryPtr FindCategoryByUrl(const std::string& url);
    TCategoryPtr FindCategoryByName(const std::string& name, bool searchCustom);
    // The chosen lists, standard before custom, each by display index and then name.
    TCategoryList GetCategoryIterator(bool standard, bool custom, bool desktop);
    // A collection of the categories the current filter selects.
    std::shared_ptr<TTalvorenToolbarCategoriesCollection> Items();

    TEnumFilters Filter() const { return m_filter; }
    void SetFilter(TEnumFilters filter) { m_filter = filter; }
    bool IncludePOST() const { return m_includePOST; }
    void SetIncludePOST(bool value) { m_includePOST = value; }
    std::function<void(TTalvorenToolbarCategories&)> OnChange;
    bool Loaded() const { return m_loaded; }
    // A list that is filled by its user and then saved as the whole truth (the category reset)
    // must not read the stored lists on its first search.
    void MarkLoaded() { m_loaded = true; }

    const TCategoryList& StandardList() const { return m_standard; }
    const TCategoryList& CustomList() const { return m_custom; }
    const TCategoryList& DesktopList() const { return m_desktop; }

    // Reads one of the web lists ("Categories" or "CustomCategories" below the toolbar key).
    void LoadCategoriesFromRegistry(const std::string& subKey, TCategoryList& list, bool custom);
    // Reads the custom list alone.
    void ReloadCustomFromRegistry() {
        LoadCategoriesFromRegistry("CustomCategories", m_custom, true);
    }

    // The reset Load runs when no "TheWeb" category is stored (tests replace it).
    static void SetResetForTesting(std::function<void()> reset);

private:
    void RebuildDesktopSearchCategories();
    platform::HRESULT SaveCategoriesToRegistry(const std::string& subKey,
                                               const TCategoryList& list);

    bool m_loaded = false;
    TCategoryList m_standard;
    TCategoryList m_custom;
    TCategoryList m_desktop;
    TEnumFilters m_filter = efAll;
    bool m_includePOST = false;
};

// A disabled category, one whose flags forbid it (language, country, ZIP code, links, indexed
// sources, hidden desktop tabs) or one of the other search product's scheme is left out.
bool DefaultCategoryFilterAccepts(const TTalvorenToolbarCategory& category);
bool CategoryFlagsAllow(const TTalvorenToolbarCategory& category);

// The categories a filter selects, in display order, counted and indexed like a script
// collection (Item refuses non-numbers and indexes out of range with E_INVALIDARG).
class TTalvorenToolbarCategoriesCollection {
public:
    TTalvorenToolbarCategoriesCollection(TTalvorenToolbarCategories& list, TEnumFilters filter);

    std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }
    std::int32_t Length() const { return Count(); }
    // index: a number (integer, Boolean or floating point variant); the error text says why not.
    platform::HRESULT Item(const platform::VARIANT& index, TCategoryPtr& item,
                           std::string& error) const;
    // The enumeration: up to count items from the position; S_OK when all were given.
    platform::HRESULT Next(std::uint32_t count, TCategoryList& items);
    platform::HRESULT Skip(std::uint32_t count);
    void Reset() { m_position = 0; }
    std::int32_t Position() const { return m_position; }

private:
    TCategoryList m_items;
    std::int32_t m_position = 0;
};

}  // namespace Integration
