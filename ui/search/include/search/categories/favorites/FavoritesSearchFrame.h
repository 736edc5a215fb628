// The favorites category: the tab that searches the browsers' favorites and bookmarks (topic 4)
// by their title, address and folder, its result items, arrangement by folder or site, the
// preview that loads the page itself, the details with the address as a link, and the commander
// that opens a page in the user's browser and copies its address. UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "search/DetailsFrame.h"
#include "search/ItemTableBuilder.h"
#include "search/PreviewFrame.h"
#include "search/ResultSearchFrame.h"
#include "search/WebPageActions.h"

namespace search::favorites {

inline constexpr std::int32_t kFavoritesTopic = 4;
// The page of the options dialog with the favorites and history sources.
inline constexpr std::int32_t kFavoritesOptionsPage = 3;
enum : std::int32_t { kArrangeByFolder = 0, kArrangeBySite = 13 };

class TFavoritesViewItem : public TWebPageViewItem {
public:
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    void GetTitle(std::string& text) override { text = FavoriteName(); }
    void GetDetails1(std::string& text) override { text = Folder(); }
    void GetDetails2(std::string& text) override { text = FavoriteURL(); }
    // The document's title, address and folder; the item's URL becomes the address.
    void LoadFields() override;
    void GetProperties(TItemPropertyList& list) override;
    const TPreviewFrameClass* GetPreviewFrameClass() override;
    const TDetailsFrameClass* GetDetailsFrameClass() override;
    void GetTableDefinition(std::string& text) override;
    std::string PageName() const override { return FavoriteName(); }
    std::string PageAddress() const override { return FavoriteURL(); }
    std::int32_t IconIndex() const override;

    std::string FavoriteName() const;
    std::string FavoriteURL() const;
    std::string Folder() const;

private:
    std::string m_name;
    std::string m_address;
    std::string m_folder;
};

// 1 opens the page in the user's browser (web addresses only), 3 copies the address.
using TFavoritesViewItemCommander = TWebPageCommander;

// The page loaded live from its site; an address that is not a web page's gets the page that
// it cannot be previewed.
class TFavoritesPreviewFrm : public TWebPagePreviewFrm {
public:
    using TWebPagePreviewFrm::TWebPagePreviewFrm;
    std::string PreviewTarget(TWebPageViewItem& item) override { return item.PageAddress(); }
    std::string ItemNoun() const override { return "favorite"; }
};

// One line: the address as a link at the top left.
class TFavoriteDetailsFrm : public TWebPageDetailsFrm {
public:
    TFavoriteDetailsFrm() : TWebPageDetailsFrm(0) {}
    void FavoriteUrlHLClick() { UrlLinkClick(); }
    const TUrlLink& FavoriteUrlHL() const { return UrlLink(); }
};

using TFavoritesTableBuilder = TItemTableBuilder<TFavoritesViewItem>;

class TFavoritesSearchFrm : public TBaseResultSearchFrm {
public:
    TFavoritesSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment);

    const TSearchFrameClass& FrameClass() const override;
    void InitializeFrame() override;
    void Activate(TSearchFrm* previousFrame) override;
    bool RefreshResults() override;
    void BuildIndexQuery(std::string& query) override;
    void GetLayoutTableDefinition(std::string& text) override;
    toolkit::TZemCustomViewTableBuilderClass GetTableBuilderClass() override;
    const void* GetTableBuilderIdentity() const override;
    std::int32_t SetArrangeBy(std::int32_t code) override;
    void AddArrangeByItems() override;
    std::string ArrangeByWord(std::int32_t code) override;
    void LoadItemFields(TViewItem& item) override;
    // The bookmark wording when the setting IndexBrowser is not 0, else the favorites wording.
    bool BookmarkWording() const;
    void GetDefaultSortField(std::string& name) override { name = "FavoriteName"; }
    void GetMatchCountFormat(std::string& format) override;
    void GetMatchCountFormat2(std::string& format) override;
    void GetAllItemsCaption(std::string& text) override;
    void GetItemsCaption(std::string& text) override;
    void GetIndexingDisabledText(std::string& text) override;
    void GetChangeSettingsText(std::string& text) override;
    // None of the four favorites sources is indexed.
    bool IsIndexingDisabled() override;
    void ShowCategoryOptions() override { ShowOptionsPage(kFavoritesOptionsPage); }
    void GetSelectionStatusText(std::string& text) override;
    void LoadSearchButton() override;
};

class TFavoritesSearchFrameClass : public TCategoryFrameClass {
public:
    TFavoritesSearchFrameClass();
    // "F&avorites", or "B&ookmarks" when the browser setting asks for that wording.
    void GetTabCaption(std::string& caption) const override;
};
const TFavoritesSearchFrameClass& FavoritesSearchFrameClass();

// Registers the favorites result item for topic 4 (once, at start-up).
void RegisterFavoritesViewItem();

}  // namespace search::favorites
