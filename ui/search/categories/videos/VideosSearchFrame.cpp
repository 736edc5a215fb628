/*
 * Gives the desktop search its video results: an item that shows one video, a details panel for
 * it, and the search frame that queries and arranges such items. The frame composes a query from
 * the search text, the video topic, and the date and size controls, and registers the item class
 * used for that topic. An item reads its index fields when a getter first needs them, then formats
 * them as text. The rows and the tip are table mark-up that names the item's published properties,
 * so the mark-up strings and the property table must agree.
 */
#include "search/categories/videos/VideosSearchFrame.h"

#include <cmath>
#include <cstdio>

#include "Zem/DateTimeHelpers.h"
#include "Zem/FileHelpers.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "toolkit/images/ShellIcons.h"

namespace search::videos {
namespace {

constexpr std::int32_t kWidthField = IndexEngine::Fields::kVideoWidth;
constexpr std::int32_t kHeightField = IndexEngine::Fields::kVideoHeight;
constexpr std::int32_t kDurationField = IndexEngine::Fields::kVideoDuration;
constexpr std::int32_t kVideoFoldersMask = 4;
const char kNotAvailable[] = "n/a";

// The icon cell spans 7 rows: the name, then type, duration, dimensions, size, date and folder.
// Adding or removing a row means changing that rowspan too. The name spans 2 columns because the
// rows below it hold a label and a value.
const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=70><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=7 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 style=[fsBold] color=clInfoText><property name=VideoName>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Type:<td color=clInfoText><property name=VideoType>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Duration:<td color=clInfoText><property "
    "name=Duration>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Dimensions:<td color=clInfoText><property "
    "name=Dimensions>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Size:<td color=clInfoText><property name=VideoSize>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Date:<td color=clInfoText><property "
    "name=DateModified>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Folder:<td color=clInfoText><property name=Folder>\r\n"
    "</table>";

// Field values are variants; testing the held type first keeps std::get from throwing when the
// index stored something other than an integer.
std::int32_t IntegerOf(const IndexEngine::TFieldValue& value, std::int32_t otherwise) {
    return std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : otherwise;
}

}  // namespace

// Below an hour the minutes lead without padding: 75 gives 1:15 and 0 gives 0:00. From 3600 on,
// hours lead and minutes wrap at 60: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so
// 1:02:05. A negative length means unknown.
std::string FormatVideoDuration(std::int32_t seconds) {
    if (seconds < 0) {
        return kNotAvailable;
    }
    // Ample room: the largest 32-bit value formats as 596523:14:07, 12 characters and the
    // terminator.
    char text[48];
    if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    }
    return text;
}

// One missing side makes the pair meaningless, so 1920 by 0 gives n/a, not 1920x0.
std::string FormatVideoDimensions(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        return kNotAvailable;
    }
    return std::to_string(width) + "x" + std::to_string(height);
}

// ---- TVideosViewItem ----

vcl::TClass TVideosViewItem::StaticClass() {
    // These strings are what the tip and row mark-up look up as property names. A getter renamed
    // here must be renamed in kTipDefinition and GetLayoutTableDefinition as well.
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TVideosViewItem>("VideoName", &TVideosViewItem::VideoName, nullptr),
        vcl::StringProperty<TVideosViewItem>("Folder", &TVideosViewItem::Folder, nullptr),
        vcl::StringProperty<TVideosViewItem>("ShortFolder", &TVideosViewItem::ShortFolder, nullptr),
        vcl::StringProperty<TVideosViewItem>("VideoSize", &TVideosViewItem::VideoSize, nullptr),
        vcl::StringProperty<TVideosViewItem>("VideoType", &TVideosViewItem::VideoType, nullptr),
        vcl::StringProperty<TVideosViewItem>("DateModified", &TVideosViewItem::DateModified,
                                             nullptr),
        vcl::StringProperty<TVideosViewItem>("Duration", &TVideosViewItem::Duration, nullptr),
        vcl::StringProperty<TVideosViewItem>("Dimensions", &TVideosViewItem::Dimensions, nullptr),
        vcl::StringProperty<TVideosViewItem>("SizeAndDimensions",
                                             &TVideosViewItem::SizeAndDimensions, nullptr),
    }};
    static const vcl::TClassInfo info{"TVideosViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TVideosViewItem>, &props};
    return &info;
}

// The commander keeps a reference to this item, not a copy, so it must not outlive the item.
std::unique_ptr<TViewItemCommander> TVideosViewItem::CreateCommander() {
    return std::make_unique<TVideosViewItemCommander>(*this);
}

// Runs through EnsureLoaded when a getter first needs a field. The inherited call comes first and
// sets the loaded flag, so a getter used during the load does not start a second one. It also
// means that a document that cannot be read is not tried again by the getters: the members keep
// the values they had.
void TVideosViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string path;
    if (!files::LoadItemDocument(*this, fields, path)) {
        return;
    }
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const IndexEngine::TDesktopIndexCustomFieldInfo& field = fields.GetItem(i);
        // File fields common to other categories are taken here, and a field consumed this way
        // never reaches the switch.
        if (files::ReadFileField(field, path, m_folder, m_size, m_modified)) {
            continue;
        }
        switch (field.fieldID) {
            case kDurationField:
                m_duration = std::max(0, IntegerOf(field.value, -1));
                break;
            case kWidthField:
                // A width or height that is not an integer becomes 0, which FormatVideoDimensions
                // shows as n/a.
                m_width = IntegerOf(field.value, 0);
                break;
            case kHeightField:
                m_height = IntegerOf(field.value, 0);
                break;
            default:
                break;
        }
    }
}

std::string TVideosViewItem::VideoName() const {
    EnsureLoaded();
    // The name comes from the item's URL, not from an index field. URL() is not const, hence the
    // cast.
    return files::FileNameOf(const_cast<TVideosViewItem*>(this)->URL());
}

std::string TVideosViewItem::Folder() const {
    EnsureLoaded();
    return m_folder;
}

std::string TVideosViewItem::ShortFolder() const {
    // Folder() already makes sure the fields are loaded, so no separate EnsureLoaded is needed.
    return files::ShortFolderOf(Folder());
}

std::string TVideosViewItem::VideoSize() const {
    EnsureLoaded();
    return Zem::FormatFileSize(m_size);
}

std::string TVideosViewItem::VideoType() const {
    return files::FileTypeName(VideoName());
}

std::string TVideosViewItem::DateModified() const {
    EnsureLoaded();
    return files::FormatFileDate(m_modified);
}

std::string TVideosViewItem::Duration() const {
    EnsureLoaded();
    return FormatVideoDuration(m_duration);
}

std::string TVideosViewItem::Dimensions() const {
    EnsureLoaded();
    return FormatVideoDimensions(m_width, m_height);
}

std::string TVideosViewItem::SizeAndDimensions() const {
    return Dimensions() + " - " + VideoSize();
}

// The list keeps insertion order and AddProperty does not look for duplicates, so Type stands
// ahead of whatever the inherited call adds. The getters load the fields if that has not happened
// yet.
void TVideosViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "videos");
    TViewItem::GetProperties(list);
    AddProperty(list, "VideoName", VideoName());
    AddProperty(list, "Folder", Folder());
    AddProperty(list, "ShortFolder", ShortFolder());
    AddProperty(list, "VideoSize", VideoSize());
    AddProperty(list, "VideoType", VideoType());
    AddProperty(list, "DateModified", DateModified());
    AddProperty(list, "Duration", Duration());
    AddProperty(list, "Dimensions", Dimensions());
}

void TVideosViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

void TVideosViewItem::GetActions(TContextualCommanderOperationList& list) {
    files::AddFileActions(list, "Play");
}

// ---- TVideoDetailsFrm ----

TVideoDetailsFrm::TVideoDetailsFrm()
    : TPanelDetailsFrm({"", "Modified:"}, {"Duration:", "Dimensions:"}) {}

// An item of another class blanks all four fields, so details of the video shown before do not
// stay on the panel.
void TVideoDetailsFrm::ShowItem(TViewItem& item) {
    auto* video = dynamic_cast<TVideosViewItem*>(&item);
    ShowDetailText(TypeEdt(), video != nullptr ? video->VideoType() : std::string());
    ShowDetailText(ModifiedEdt(), video != nullptr ? video->DateModified() : std::string());
    ShowDetailText(DurationEdt(), video != nullptr ? video->Duration() : std::string());
    ShowDetailText(DimensionsEdt(), video != nullptr ? video->Dimensions() : std::string());
}

// ---- TVideosSearchFrm ----

TVideosSearchFrm::TVideosSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment) {
    // With no class registered for the topic, CreateViewItemForTopic would make plain TViewItem
    // objects, without the video properties that the rows name.
    RegisterVideosViewItem();
    // Virtual calls made while the base constructor runs do not reach this class, so the override
    // is called here.
    LoadSearchButton();
}

const TSearchFrameClass& TVideosSearchFrm::FrameClass() const {
    return VideosSearchFrameClass();
}

void TVideosSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    RegisterSearchControl(m_dateSearchFrm);
    RegisterSearchControl(m_fileSizeSearchFrm);
    // Read once, so both arguments below carry the same moment.
    const double now = Zem::NowLocal();
    m_dateSearchFrm.SetRange(2, 2958446, now, now);
    ArrangeGroupBoxes();
    m_optionsLink.ShowAsStored();
}

void TVideosSearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kVideosTopic);
}

bool TVideosSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kVideosTopic);
    return true;
}

// Replaces whatever the caller passed in. The topic term limits the matches to videos; then each
// control receives the query built so far and returns the one to carry on with, so the result must
// be assigned back at every step.
void TVideosSearchFrm::BuildIndexQuery(std::string& query) {
    query = IndexEngine::ComposeQuery(
        QuerySearchListFrm().GetText(),
        {{IndexEngine::FieldNames::kTopic, std::to_string(kVideosTopic), false, false, false}});
    query = m_dateSearchFrm.AppendClause(query, IndexEngine::FieldNames::kFileDate);
    query = m_fileSizeSearchFrm.AppendClause(query, IndexEngine::FieldNames::kFileSize);
}

// Grouped rows need an extra leading column for the indent, and its width and its cell must be
// added together. Standard layout then has 5 columns and 5 cells, against 4 and 4 when ungrouped.
// In the detailed layout the indent, icon and gap cells span both rows, so the second row lists
// just two cells: the folder, and the size with dimensions.
void TVideosSearchFrm::GetLayoutTableDefinition(std::string& text) {
    const bool grouped =
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EnableResultGrouping);
    text = grouped ? "<table border=4 cellspacing=0>\r\n<col width=14>"
                   : "<table border=2 cellspacing=0>\r\n";
    const std::string indent = grouped ? "<td rowspan=2>" : "";
    if (LayoutType() == TLayoutType::ltStandard) {
        text += "<col width=20><col width=*><col width=10><col width=*>\r\n<tr>" + indent +
                "<td rowspan=2 align=center><itemicon transparent><td><property name=VideoName><td>"
                "<td color=clGray><property name=ShortFolder>\r\n</table>";
    } else {
        text += "<col width=20><col width=2*><col width=10><col width=*>\r\n<tr>" + indent +
                "<td rowspan=2 align=center><itemicon transparent><td style=[fsBold]><property "
                "name=VideoName>"
                "<td rowspan=2><td color=clGray align=right><property name=DateModified>\r\n<tr>"
                "<td color=clGray><property name=ShortFolder><td color=clGray align=right>"
                "<property name=SizeAndDimensions>\r\n</table>";
    }
}

toolkit::TZemCustomViewTableBuilderClass TVideosSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TVideosTableBuilder>();
}

const void* TVideosSearchFrm::GetTableBuilderIdentity() const {
    // Only the address matters: it is the same for every frame of this class and differs from that
    // of any other object.
    static const char identity = 0;
    return &identity;
}

void TVideosSearchFrm::ResetSearchControls() {
    TBaseResultSearchFrm::ResetSearchControls();
    // Positions are set before the options are shown, the same order as in InitializeFrame.
    if (m_optionsLink.Stored()) {
        ArrangeGroupBoxes();
        m_optionsLink.Show(true);
    }
}

// Codes other than the three offered by AddArrangeByItems fall back to folder, as the default of
// ArrangeByWord does. A new arrangement has to be added in all three methods.
std::int32_t TVideosSearchFrm::SetArrangeBy(std::int32_t code) {
    if (code != kArrangeByFolder && code != kArrangeByDate && code != kArrangeBySize) {
        code = kArrangeByFolder;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

void TVideosSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Folder", kArrangeByFolder);
    AddArrangeByItem("&Date", kArrangeByDate);
    AddArrangeByItem("&Size", kArrangeBySize);
}

std::string TVideosSearchFrm::ArrangeByWord(std::int32_t code) {
    switch (code) {
        case kArrangeByDate:
            return "date";
        case kArrangeBySize:
            return "size";
        default:
            return "folder";
    }
}

// Sends a single item through the batch method as a list of one, so both ways arrange items by the
// same rule.
void TVideosSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    LoadItemsFields({&item});
}

void TVideosSearchFrm::LoadItemsFields(const std::vector<TViewItem*>& items) {
    IndexEngine::TDesktopIndex* index = Environment().Index();
    // Without an index the items keep the group and sort keys they already have.
    if (index == nullptr) {
        return;
    }
    files::ForEachItemLocation(*index, items,
                               [this](TViewItem& item, const std::string& uri, double date) {
                                   ArrangeItem(item, uri, date);
                               });
}

void TVideosSearchFrm::ArrangeItem(TViewItem& item, const std::string& uri, double date) {
    // Uses the arrangement in force at the time of the call, so items must be loaded again after
    // it changes.
    files::ArrangeFileItem(item, ArrangeBy(), uri, date, Environment().NowLocal());
}

bool TVideosSearchFrm::IsIndexingDisabled() {
    return files::NoFolderIndexedFor(kVideoFoldersMask);
}

void TVideosSearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    // The cast gives null both for no selection and for an item of another class; the text,
    // cleared above, then stays empty.
    auto* item = dynamic_cast<TVideosViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    text = item->VideoName() + " in " + item->ShortFolder() + "; " + item->VideoType();
    if (LayoutType() == TLayoutType::ltDetailed) {
        text += ", modified " + item->DateModified() + ", " + item->VideoSize();
    }
}

// Order matters: the date place moves first because the box height is measured from its new
// bottom, and the inherited arrangement runs last, with that height set. If the size place ends at
// 60, the date place starts at 64; with a height of 20 it ends at 84 and the box becomes 94 high.
void TVideosSearchFrm::ArrangeGroupBoxes() {
    m_datePlace.top = m_sizePlace.Bottom() + 4;
    FindGroupBox().height = m_datePlace.Bottom() + 10;
    TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TVideosSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    // Follows the inherited call so that the videos icon is the one left in the header.
    toolkit::LoadApplicationIcon(FindGroupBox().headerIcon, kVideosIcon, 16, 16);
}

// ---- the class ----

constexpr TCategoryFrameRow kVideosFrameRow{
    .topic = kVideosTopic,
    .className = "TVideosSearchFrm",
    .categoryName = "videos",
    .tabCaption = "&Videos",
    .tabOrder = 270,
    .showTabKey = App::UserKeys::ShowTabVideos,
    .create = &files::CreateOverDefaultEnvironment<TVideosSearchFrm>};

// Built on the first call and shared from then on, so callers may keep the reference and compare
// its address.
const TCategoryFrameClass& VideosSearchFrameClass() {
    static const TCategoryFrameClass cls(kVideosFrameRow);
    return cls;
}

void RegisterVideosViewItem() {
    files::RegisterViewItemOnce<TVideosViewItem>(kVideosTopic);
}

}  // namespace search::videos
