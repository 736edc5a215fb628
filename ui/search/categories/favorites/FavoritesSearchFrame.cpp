/*
 * Provides the favorites category: the result item with its published properties, and the search
 * frame that queries, groups, sorts and draws such items. An item reads its name, address and
 * folder from the index and hands them to the tip and row tables by property name. The frame
 * limits its query to the favorites topic and arranges results by folder or by site, giving each
 * item a group caption and a sort text. Many captions come in two wordings, favorites or
 * bookmarks, chosen by a user setting at the time they are asked for.
 */
#include "search/categories/favorites/FavoritesSearchFrame.h"

#include "appconfig/AppConfig.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "toolkit/images/ShellIcons.h"

namespace search::favorites {
namespace {

namespace Fields = IndexEngine::Fields;
namespace FieldNames = IndexEngine::FieldNames;

constexpr std::int32_t kFavoritesIcon = 4;

// The icon cell spans three rows: name, address and folder. The property names must match those
// published in StaticClass.
const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=55><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=3 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 style=[fsBold] color=clInfoText><property name=FavoriteName>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Address:\r\n"
    "  <td color=[clHyperlink,clInfoText] visitedcolor=[clHyperLinkVisited,clInfoText] "
    "hotstyle=[fsUnderline]>"
    "<property name=FavoriteURL>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Folder:\r\n  <td color=clInfoText><property "
    "name=Folder>\r\n"
    "</table>";

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

// The wording of a text: the bookmark one when the browser setting asks for it.
const char* Worded(const char* favorites, const char* bookmarks) {
    // The setting is read at each call, so a change shows up the next time a text is asked for.
    return User().GetInteger(App::UserKeys::IndexBrowser) != 0 ? bookmarks : favorites;
}

// Drops the text up to and including its last "/" (the file-name part of a location).
std::string NamePartOf(const std::string& location) {
    const std::size_t slash = location.rfind('/');
    return slash == std::string::npos ? location : location.substr(slash + 1);
}

}  // namespace

// ---- TFavoritesViewItem ----

vcl::TClass TFavoritesViewItem::StaticClass() {
    // The table definitions refer to these names, so renaming one here means changing them as
    // well. The table is static because the class info below keeps its address.
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TFavoritesViewItem>("FavoriteName", &TFavoritesViewItem::FavoriteName,
                                                nullptr),
        vcl::StringProperty<TFavoritesViewItem>("FavoriteURL", &TFavoritesViewItem::FavoriteURL,
                                                nullptr),
        vcl::StringProperty<TFavoritesViewItem>("Folder", &TFavoritesViewItem::Folder, nullptr),
    }};
    static const vcl::TClassInfo info{"TFavoritesViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TFavoritesViewItem>, &props};
    return &info;
}

// Fills the three texts from the index. Without an index, or when the document cannot be read, the
// members and the URL stay as they were.
void TFavoritesViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndex* index = files::IndexOfItem(*this);
    std::vector<std::string> texts;
    std::string uri;
    if (index == nullptr ||
        !ReadDocumentTexts(*index, DocumentId(),
                           {Fields::kFavoriteHistoryPageTitle, Fields::kFavoriteHistoryURL,
                            Fields::kDisplayFolder},
                           texts, uri)) {
        return;
    }
    // The texts come back in the order the fields were requested above: title, address, folder. A
    // change to that list must be matched here.
    m_name = texts[0];
    m_address = texts[1];
    m_folder = texts[2];
    // The item's URL becomes the stored web address, not the document location that was read into
    // uri.
    SetURL(m_address);
}

// This getter and the two after it call EnsureLoaded before reading their member, so callers need
// not load the item themselves.
std::string TFavoritesViewItem::FavoriteName() const {
    EnsureLoaded();
    return m_name;
}

std::string TFavoritesViewItem::FavoriteURL() const {
    EnsureLoaded();
    return m_address;
}

std::string TFavoritesViewItem::Folder() const {
    EnsureLoaded();
    return m_folder;
}

// The category type goes in first, then the base class's properties, then those of a favorite.
void TFavoritesViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "favorites");
    TViewItem::GetProperties(list);
    AddProperty(list, "FavoriteName", FavoriteName());
    AddProperty(list, "FavoriteURL", FavoriteURL());
    AddProperty(list, "Folder", Folder());
}

// The same icon serves each favorite, whatever its address.
std::int32_t TFavoritesViewItem::IconIndex() const {
    return kFavoritesIcon;
}

// The descriptor is a function-local static, made at the first call, so its address stays valid
// and is the same for all items.
const TPreviewFrameClass* TFavoritesViewItem::GetPreviewFrameClass() {
    static const TPreviewFrameClassOf<TFavoritesPreviewFrm> cls;
    return &cls;
}

const TDetailsFrameClass* TFavoritesViewItem::GetDetailsFrameClass() {
    static const TDetailsFrameClassOf<TFavoriteDetailsFrm> cls;
    return &cls;
}

void TFavoritesViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

// ---- TFavoritesSearchFrm ----

TFavoritesSearchFrm::TFavoritesSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment) {
    RegisterFavoritesViewItem();
    // This frame adds no search fields of its own, so the box for them is hidden.
    FindGroupBox().visible = false;
    // While the base constructor runs, a virtual call cannot reach this class's override, so the
    // header icon has to be loaded here.
    LoadSearchButton();
}

const TSearchFrameClass& TFavoritesSearchFrm::FrameClass() const {
    return FavoritesSearchFrameClass();
}

void TFavoritesSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    // Hidden again after the base has set up its controls; the boxes are then laid out without it.
    FindGroupBox().visible = false;
    ArrangeGroupBoxes();
}

void TFavoritesSearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kFavoritesTopic);
}

bool TFavoritesSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kFavoritesTopic);
    return true;
}

// The topic is the only criterion beside the typed text, and it keeps results of other categories
// out.
void TFavoritesSearchFrm::BuildIndexQuery(std::string& query) {
    query = IndexEngine::ComposeQuery(
        QuerySearchListFrm().GetText(),
        {{FieldNames::kTopic, std::to_string(kFavoritesTopic), false, false, false}});
}

// With grouping on, each row is indented by an extra first column and an empty cell. The two must
// be switched together, because a column without its cell would shift the icon and texts one place
// to the left.
void TFavoritesSearchFrm::GetLayoutTableDefinition(std::string& text) {
    const bool grouped = User().GetBoolean(App::UserKeys::EnableResultGrouping);
    const std::string indentColumn = grouped ? "<col width=14 scaled>" : "";
    const std::string indent = grouped ? "  <td>\r\n" : "";
    if (LayoutType() == TLayoutType::ltStandard) {
        text = "<table border=2 cellspacing=0>\r\n" + indentColumn +
               "<col width=20 scaled><col width=2*><col width=*>\r\n<tr>\r\n" + indent +
               "  <td><itemicon transparent>\r\n  <td><property name=FavoriteName>\r\n"
               "  <td color=clGray align=\"right\"><property name=Folder>\r\n</table>";
    } else {
        // In the detailed layout the icon spans both rows, so the second row starts in the name
        // column and its address spans the two text columns.
        text = "<table border=4 cellspacing=0>\r\n" + indentColumn +
               "<col width=20 scaled><col width=2*><col width=*>\r\n<tr>\r\n" + indent +
               "  <td rowspan=\"2\"><itemicon transparent>\r\n  <td style=[fsBold]><property "
               "name=FavoriteName>\r\n"
               "  <td color=clGray align=\"right\"><property name=Folder>\r\n<tr>\r\n" +
               indent + "  <td color=clHyperlink colspan=2><property name=FavoriteURL>\r\n</table>";
    }
}

toolkit::TZemCustomViewTableBuilderClass TFavoritesSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TFavoritesTableBuilder>();
}

// The address of the static serves as the identity; its value has no meaning. The static belongs
// to this function alone, so its address differs from that of other objects.
const void* TFavoritesSearchFrm::GetTableBuilderIdentity() const {
    static const char identity = 0;
    return &identity;
}

// Only folder and site make sense here. Another code, perhaps one carried over from another
// category, falls back to folder before the base sees it.
std::int32_t TFavoritesSearchFrm::SetArrangeBy(std::int32_t code) {
    if (code != kArrangeByFolder && code != kArrangeBySite) {
        code = kArrangeByFolder;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

void TFavoritesSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Folder", kArrangeByFolder);
    AddArrangeByItem("&Site", kArrangeBySite);
}

std::string TFavoritesSearchFrm::ArrangeByWord(std::int32_t code) {
    return code == kArrangeBySite ? "site" : "folder";
}

// Gives an item the group caption and sort text of the current arrangement. If the index or the
// document cannot be read, both stay as the base left them.
void TFavoritesSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    std::vector<std::string> texts;
    std::string uri;
    if (ArrangeBy() == kArrangeBySite) {
        if (!ReadDocumentTexts(*index, item.DocumentId(), {Fields::kFavoriteHistoryURL}, texts,
                               uri)) {
            return;
        }
        const std::string site = SiteOfAddress(texts[0]);
        item.SetGroupIdentifier("Site: " + site);
        // Site S and address A give the key "S A". With the site in front, sorting keeps one group
        // together and orders it by address.
        item.sortedFieldText = site + " " + texts[0];
        return;
    }
    if (!ReadDocumentTexts(*index, item.DocumentId(), {Fields::kDocLocation}, texts, uri)) {
        return;
    }
    item.SetGroupIdentifier("Folder: " + texts[0]);
    // Folder text "News" and location "/x/y" give the group "Folder: News" and the key "News y".
    item.sortedFieldText = texts[0] + " " + NamePartOf(uri);
}

bool TFavoritesSearchFrm::BookmarkWording() const {
    return User().GetInteger(App::UserKeys::IndexBrowser) != 0;
}

// Singular form of the count line; GetMatchCountFormat2 has the plural. "%.0n" prints a number
// with thousands separators and no decimals.
void TFavoritesSearchFrm::GetMatchCountFormat(std::string& format) {
    format = Worded("%.0n matching favorite", "%.0n matching bookmark");
}

void TFavoritesSearchFrm::GetMatchCountFormat2(std::string& format) {
    format = Worded("%.0n matching favorites", "%.0n matching bookmarks");
}

void TFavoritesSearchFrm::GetAllItemsCaption(std::string& text) {
    text = Worded("All favorites", "All bookmarks");
}

void TFavoritesSearchFrm::GetItemsCaption(std::string& text) {
    text = Worded("Favorites", "Bookmarks");
}

void TFavoritesSearchFrm::GetIndexingDisabledText(std::string& text) {
    text = Worded("Favorites indexing is switched off.", "Bookmark indexing is switched off.");
}

void TFavoritesSearchFrm::GetChangeSettingsText(std::string& text) {
    text = Worded("Click here to change the favorites indexing settings.",
                  "Click here to change the bookmark indexing settings.");
}

// Indexing counts as off only when all four browser settings are off; a single one switched on is
// enough to return false.
bool TFavoritesSearchFrm::IsIndexingDisabled() {
    for (auto key : {App::UserKeys::IndexFavoritesIE, App::UserKeys::IndexFavoritesNetscape,
                     App::UserKeys::IndexFavoritesMozilla, App::UserKeys::IndexFavoritesFirefox}) {
        if (User().GetBoolean(key)) {
            return false;
        }
    }
    return true;
}

void TFavoritesSearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    // The cast gives null both for no selection and for an item of another class, and the status
    // text then stays empty.
    auto* item = dynamic_cast<TFavoritesViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    // The detailed layout gives "Name (address) in Folder", the other one "Name in Folder".
    if (LayoutType() == TLayoutType::ltDetailed) {
        text = item->FavoriteName() + " (" + item->FavoriteURL() + ") in " + item->Folder();
    } else {
        text = item->FavoriteName() + " in " + item->Folder();
    }
}

// The base loads its own images first; the favorites icon then goes into the search box header,
// since the find box is hidden in this frame.
void TFavoritesSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(SearchGroupBox().headerIcon, kFavoritesIcon, 16, 16);
}

// ---- the class ----

constexpr TCategoryFrameRow kFavoritesFrameRow{
    .topic = kFavoritesTopic,
    .className = "TFavoritesSearchFrm",
    .categoryName = "favorites",
    .tabCaption = "F&avorites",
    .tabOrder = 170,
    .showTabKey = App::UserKeys::ShowTabFavorites,
    .create = &files::CreateOverDefaultEnvironment<TFavoritesSearchFrm>};

TFavoritesSearchFrameClass::TFavoritesSearchFrameClass()
    : TCategoryFrameClass(kFavoritesFrameRow) {}

// The row above holds a fixed caption. This override replaces it with the wording the setting asks
// for, with a different shortcut letter.
void TFavoritesSearchFrameClass::GetTabCaption(std::string& caption) const {
    caption = Worded("F&avorites", "B&ookmarks");
}

const TFavoritesSearchFrameClass& FavoritesSearchFrameClass() {
    static const TFavoritesSearchFrameClass cls;
    return cls;
}

// Ties the item class to the favorites topic; the frame's constructor calls it before any results
// are shown.
void RegisterFavoritesViewItem() {
    files::RegisterViewItemOnce<TFavoritesViewItem>(kFavoritesTopic);
}

}  // namespace search::favorites
