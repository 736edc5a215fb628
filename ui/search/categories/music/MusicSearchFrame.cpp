#include "search/categories/music/MusicSearchFrame.h"

#include <cstdio>

#include "Zem/DateTimeHelpers.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "index/QueryTokenizer.h"
#include "platform/Utf16.h"
#include "readers/extractors/CommaText.h"
#include "search/ShellOpen.h"
#include "toolkit/images/ShellIcons.h"

namespace search::music {
namespace {

constexpr std::int32_t kDisplayFolderField = IndexEngine::Fields::kDisplayFolder;
constexpr std::int32_t kTitleField = IndexEngine::Fields::kMusicTitle;
constexpr std::int32_t kArtistField = IndexEngine::Fields::kMusicArtist;
constexpr std::int32_t kAlbumField = IndexEngine::Fields::kMusicAlbum;
constexpr std::int32_t kGenreField = IndexEngine::Fields::kMusicGenre;
constexpr std::int32_t kDurationField = IndexEngine::Fields::kMusicDuration;
constexpr std::int32_t kMusicFoldersMask = 1;

const char kArtistLabel[] = "Artist: ";
const char kAlbumLabel[] = "Album: ";
const char kGenreLabel[] = "Genre: ";
const char kUnknownValue[] = "Unknown";
const char kUnknownDuration[] = "?:??";

const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=50><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=6 valign=top><itemicon transparent>\r\n"
    "  <td color=[clGrayText,clInfoText]>Title:<td style=[fsBold] color=clInfoText "
    "maxwidth=400><property name=Song>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Album:<td color=clInfoText><property name=Album>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Artist:<td color=clInfoText><property name=Artist>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Genre:<td color=clInfoText><property name=Genre>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Duration:<td color=clInfoText><property "
    "name=Duration>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Folder:<td color=clInfoText><property name=Folder>\r\n"
    "</table>";

std::string TextOf(const IndexEngine::TFieldValue& value) {
    std::u16string text;
    return IndexEngine::GetStoredText(value, text) ? platform::Utf16ToUtf8(text) : std::string();
}

// The field and the group label of an arrange-by code by tag; false for the other codes.
bool TagOfArrangeBy(std::int32_t code, std::int32_t& field, const char*& label) {
    switch (code) {
        case kArrangeByArtist:
            field = kArtistField;
            label = kArtistLabel;
            return true;
        case kArrangeByAlbum:
            field = kAlbumField;
            label = kAlbumLabel;
            return true;
        case kArrangeByGenre:
            field = kGenreField;
            label = kGenreLabel;
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string FormatMusicDuration(std::int32_t seconds) {
    if (seconds < 0) {
        return kUnknownDuration;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// ---- TMusicViewItem ----

vcl::TClass TMusicViewItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TMusicViewItem>("Song", &TMusicViewItem::Song, nullptr),
        vcl::StringProperty<TMusicViewItem>("Artist", &TMusicViewItem::Artist, nullptr),
        vcl::StringProperty<TMusicViewItem>("Album", &TMusicViewItem::Album, nullptr),
        vcl::StringProperty<TMusicViewItem>("Genre", &TMusicViewItem::Genre, nullptr),
        vcl::StringProperty<TMusicViewItem>("Duration", &TMusicViewItem::Duration, nullptr),
        vcl::StringProperty<TMusicViewItem>("Folder", &TMusicViewItem::Folder, nullptr),
    }};
    static const vcl::TClassInfo info{"TMusicViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TMusicViewItem>, &props};
    return &info;
}

std::unique_ptr<TViewItemCommander> TMusicViewItem::CreateCommander() {
    return std::make_unique<TMusicViewItemCommander>(*this);
}

void TMusicViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string path;
    if (!files::LoadItemDocument(*this, fields, path)) {
        return;
    }
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const IndexEngine::TDesktopIndexCustomFieldInfo& field = fields.GetItem(i);
        switch (field.fieldID) {
            case kDisplayFolderField:
                m_folder = TextOf(field.value);
                break;
            case kTitleField:
                m_title = TextOf(field.value);
                break;
            case kArtistField:
                m_artist = TextOf(field.value);
                break;
            case kAlbumField:
                m_album = TextOf(field.value);
                break;
            case kGenreField:
                m_genre = TextOf(field.value);
                break;
            case kDurationField:
                if (std::holds_alternative<std::int32_t>(field.value)) {
                    m_duration = std::max(0, std::get<std::int32_t>(field.value));
                }
                break;
            default:
                break;
        }
    }
}

std::string TMusicViewItem::Song() const {
    EnsureLoaded();
    return m_title.empty() ? files::FileNameOf(const_cast<TMusicViewItem*>(this)->URL()) : m_title;
}

std::string TMusicViewItem::Artist() const {
    EnsureLoaded();
    return m_artist;
}

std::string TMusicViewItem::Album() const {
    EnsureLoaded();
    return m_album;
}

std::string TMusicViewItem::Genre() const {
    EnsureLoaded();
    return m_genre;
}

std::string TMusicViewItem::Duration() const {
    return FormatMusicDuration(DurationSeconds());
}

std::int32_t TMusicViewItem::DurationSeconds() const {
    EnsureLoaded();
    return m_duration;
}

std::string TMusicViewItem::Folder() const {
    EnsureLoaded();
    return m_folder;
}

void TMusicViewItem::GetDetails1(std::string& text) {
    text = kArtistLabel + Artist();
}

void TMusicViewItem::GetDetails2(std::string& text) {
    text = kAlbumLabel + Album();
}

void TMusicViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "music");
    TViewItem::GetProperties(list);
    AddProperty(list, "Song", Song());
    AddProperty(list, "Album", Album());
    AddProperty(list, "Artist", Artist());
    AddProperty(list, "Genre", Genre());
    AddProperty(list, "Duration", Duration());
    AddProperty(list, "Folder", Folder());
}

void TMusicViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

void TMusicViewItem::GetActions(TContextualCommanderOperationList& list) {
    files::AddFileActions(list, "Play");
}

// ---- TMusicDetailsFrm ----

TMusicDetailsFrm::TMusicDetailsFrm()
    : TPanelDetailsFrm({"Artist:", "Album:"}, {"Genre:", "Duration:", "Folder:"}) {}

void TMusicDetailsFrm::ShowItem(TViewItem& item) {
    auto* track = dynamic_cast<TMusicViewItem*>(&item);
    ShowDetailText(ArtistEdt(), track != nullptr ? track->Artist() : std::string());
    ShowDetailText(AlbumEdt(), track != nullptr ? track->Album() : std::string());
    ShowDetailText(GenreEdt(), track != nullptr ? track->Genre() : std::string());
    ShowDetailText(DurationEdt(), track != nullptr ? track->Duration() : std::string());
    ShowDetailText(FolderEdt(), track != nullptr ? track->Folder() : std::string());
}

// ---- TMusicSearchFrm ----

TMusicSearchFrm::TMusicSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment) {
    RegisterMusicViewItem();
    LoadSearchButton();
}

const TSearchFrameClass& TMusicSearchFrm::FrameClass() const {
    return MusicSearchFrameClass();
}

void TMusicSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    RegisterSearchControl(m_titleSearchListFrm);
    RegisterSearchControl(m_artistSearchListFrm);
    RegisterSearchControl(m_albumSearchListFrm);
    RegisterSearchControl(m_genreSearchListFrm);
    RegisterSearchControl(m_dateSearchFrm);
    const double now = Zem::NowLocal();
    m_dateSearchFrm.SetRange(2, 2958446, now, now);
    ArrangeGroupBoxes();
    m_optionsLink.ShowAsStored();
    SetHighlightCustomFieldNames(
        {IndexEngine::FieldNames::kMusicTitle, IndexEngine::FieldNames::kMusicArtist,
         IndexEngine::FieldNames::kMusicAlbum, IndexEngine::FieldNames::kMusicGenre});
    FillGenres();
}

void TMusicSearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kMusicTopic);
}

bool TMusicSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kMusicTopic);
    return true;
}

void TMusicSearchFrm::BuildIndexQuery(std::string& query) {
    std::vector<IndexEngine::TQueryCriterion> criteria;
    criteria.push_back(
        {IndexEngine::FieldNames::kTopic, std::to_string(kMusicTopic), false, false, false});
    criteria.push_back(
        {IndexEngine::FieldNames::kMusicTitle, m_titleSearchListFrm.GetText(), true, true, false});
    criteria.push_back({IndexEngine::FieldNames::kMusicArtist, m_artistSearchListFrm.GetText(),
                        true, true, false});
    criteria.push_back(
        {IndexEngine::FieldNames::kMusicAlbum, m_albumSearchListFrm.GetText(), true, true, false});
    criteria.push_back(
        {IndexEngine::FieldNames::kMusicGenre, m_genreSearchListFrm.GetText(), true, true, false});
    query = IndexEngine::ComposeQuery(QuerySearchListFrm().GetText(), criteria);
    query = m_dateSearchFrm.AppendClause(query, IndexEngine::FieldNames::kFileDate);
}

void TMusicSearchFrm::GetLayoutTableDefinition(std::string& text) {
    const bool grouped =
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EnableResultGrouping);
    const std::string indentColumn = grouped ? "<col width=14>" : "";
    if (LayoutType() == TLayoutType::ltStandard) {
        text = "<table border=2 cellspacing=0>\r\n" + indentColumn +
               "<col width=20><col width=2*><col width=10><col width=*>\r\n<tr>" +
               (grouped ? "<td>" : "") +
               "<td align=center><itemicon transparent><td><property name=song><td>"
               "<td color=clGray>Artist: <property name=Artist>\r\n</table>";
    } else {
        text = "<table border=4 cellspacing=0>\r\n" + indentColumn +
               "<col width=20><col width=3*><col width=10><col width=*>\r\n<tr>" +
               (grouped ? "<td rowspan=2>" : "") + "<td rowspan=" + (grouped ? "2" : "\"2\"") +
               " align=center><itemicon transparent><td style=[fsBold]><property name=song><td "
               "rowspan=2>"
               "<td color=clGray align=right>Album: <property name=Album>\r\n<tr>"
               "<td color=clGray>Artist: <property name=Artist><td color=clGray "
               "align=\"right\">Genre: "
               "<property name=Genre> - <property name=Duration>\r\n</table>";
    }
}

toolkit::TZemCustomViewTableBuilderClass TMusicSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TMusicTableBuilder>();
}

const void* TMusicSearchFrm::GetTableBuilderIdentity() const {
    static const char identity = 0;
    return &identity;
}

void TMusicSearchFrm::ResetSearchControls() {
    TBaseResultSearchFrm::ResetSearchControls();
    if (m_optionsLink.Stored()) {
        ArrangeGroupBoxes();
        m_optionsLink.Show(true);
    }
}

std::int32_t TMusicSearchFrm::SetArrangeBy(std::int32_t code) {
    if (code != kArrangeByFolder && code != kArrangeByDate && code != kArrangeByArtist &&
        code != kArrangeByAlbum && code != kArrangeByGenre) {
        code = kArrangeByFolder;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

void TMusicSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Folder", kArrangeByFolder);
    AddArrangeByItem("&Artist", kArrangeByArtist);
    AddArrangeByItem("A&lbum", kArrangeByAlbum);
    AddArrangeByItem("&Genre", kArrangeByGenre);
    AddArrangeByItem("&Date", kArrangeByDate);
}

std::string TMusicSearchFrm::ArrangeByWord(std::int32_t code) {
    switch (code) {
        case kArrangeByDate:
            return "date";
        case kArrangeByArtist:
            return "artist";
        case kArrangeByAlbum:
            return "album";
        case kArrangeByGenre:
            return "genre";
        default:
            return "folder";
    }
}

void TMusicSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    std::int32_t field = 0;
    const char* label = nullptr;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!TagOfArrangeBy(ArrangeBy(), field, label)) {
        if (index->GetDocument(item.DocumentId(), true, nullptr, data, false, date, uri)) {
            ArrangeItem(item, platform::Utf16ToPath(uri), date);
        }
        return;
    }
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    if (!index->GetDocumentFields(item.DocumentId(), true, values, {field}, data, false, date,
                                  uri)) {
        return;
    }
    std::string value;
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& info : values) {
        if (info.fieldID == field) {
            value = TextOf(info.value);
        }
    }
    const std::string name = files::FileNameOf(platform::Utf16ToPath(uri));
    if (IndexEngine::TrimText(value).empty()) {
        item.SetGroupIdentifier(std::string(label) + kUnknownValue);
        item.sortedFieldText = std::string(kUnknownValue) + " " + name;
        item.sortedFieldInt = -1;
    } else {
        item.SetGroupIdentifier(label + value);
        item.sortedFieldText = value + " " + name;
    }
}

void TMusicSearchFrm::LoadItemsFields(const std::vector<TViewItem*>& items) {
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    std::int32_t field = 0;
    const char* label = nullptr;
    if (TagOfArrangeBy(ArrangeBy(), field, label)) {
        for (TViewItem* item : items) {
            LoadItemFields(*item);
        }
        return;
    }
    files::ForEachItemLocation(*index, items,
                               [this](TViewItem& item, const std::string& uri, double date) {
                                   ArrangeItem(item, uri, date);
                               });
}

void TMusicSearchFrm::ArrangeItem(TViewItem& item, const std::string& uri, double date) {
    files::ArrangeFileItem(item, ArrangeBy(), uri, date, Environment().NowLocal());
}

bool TMusicSearchFrm::IsIndexingDisabled() {
    return files::NoFolderIndexedFor(kMusicFoldersMask);
}

void TMusicSearchFrm::FillGenres() {
    m_genreSearchListFrm.SetItems(
        Readers::SplitCommaText(Crawlers::GetFileIndexingCtrl().GetMusicGenresText()));
}

void TMusicSearchFrm::LoadSearchHistory() {
    TBaseResultSearchFrm::LoadSearchHistory();
    FillGenres();
}

void TMusicSearchFrm::SaveSearchHistory() {
    TBaseResultSearchFrm::SaveSearchHistory();
    FillGenres();
}

void TMusicSearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    auto* item = dynamic_cast<TMusicViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    if (LayoutType() == TLayoutType::ltStandard) {
        text = item->Song() + " by " + item->Artist();
    } else {
        text = item->Song() + " by " + item->Artist() + "; " + item->Album() + ", " +
               item->Genre() + ", " + item->Duration() + " in " + item->Folder();
    }
}

void TMusicSearchFrm::ArrangeGroupBoxes() {
    FindGroupBox().height = m_dateTop + m_dateHeight + 10;
    TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TMusicSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(FindGroupBox().headerIcon, kMusicIcon, 16, 16);
}

// ---- the class ----

constexpr TCategoryFrameRow kMusicFrameRow{
    .topic = kMusicTopic,
    .className = "TMusicSearchFrm",
    .categoryName = "music",
    .tabCaption = "&Music",
    .tabOrder = 140,
    .showTabKey = App::UserKeys::ShowTabMusic,
    .create = &files::CreateOverDefaultEnvironment<TMusicSearchFrm>};

const TCategoryFrameClass& MusicSearchFrameClass() {
    static const TCategoryFrameClass cls(kMusicFrameRow);
    return cls;
}

void RegisterMusicViewItem() {
    files::RegisterViewItemOnce<TMusicViewItem>(kMusicTopic);
}

}  // namespace search::music
