/*
 * Searches the desktop index for pictures and lists them by folder or date, as plain rows or with
 * thumbnails. The search frame builds the query from the typed text, the date range and the size
 * choice; TPictureViewItem reads one result's fields from the index and publishes them under the
 * names that the row and tooltip tables use. TPictureDetailsFrm shows the same values for a single
 * item. Thumbnails are made one at a time: a timer tick starts the extractor for the first visible
 * row that lacks one, and the extractor's report marks that row and sets the timer for the next.
 */
#include "search/categories/pictures/PicturesSearchFrame.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "Zem/DateTimeHelpers.h"
#include "Zem/FileHelpers.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "search/categories/pictures/PicturePreviewFrame.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/render/PublishedTableBuilder.h"

namespace search::pictures {
namespace {

constexpr std::int32_t kWidthField = IndexEngine::Fields::kPictureWidth;
constexpr std::int32_t kHeightField = IndexEngine::Fields::kPictureHeight;
constexpr std::int32_t kDateTakenField = IndexEngine::Fields::kPictureDate;
constexpr std::int32_t kPictureFoldersMask = 2;
constexpr std::int32_t kSmallSide = 100;
constexpr std::int32_t kLargeSide = 600;
const char kNotAvailable[] = "n/a";

// The property names must match those published in TPictureViewItem::StaticClass. The icon's
// rowspan=6 counts the rows of this table, from the name down to the folder, and has to change
// with them.
const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=60><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=6 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 style=[fsBold] color=clInfoText><property name=PictureName>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Dimensions:<td color=clInfoText><property "
    "name=PictureFormat>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Type:<td color=clInfoText><property "
    "name=PictureType>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Size:<td color=clInfoText><property "
    "name=PictureSize>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Date:<td color=clInfoText><property "
    "name=DateModified>\r\n"
    "<tr><td color=[clGrayText,clInfoText]>Folder:<td color=clInfoText><property name=Folder>\r\n"
    "</table>";

// The list rows, without and with grouping.
const char kStandardRows[] =
    "<table border=4 cellspacing=0>\r\n"
    "<col width=20 scaled><col width=2*><col width=10 scaled><col width=*>\r\n"
    "<tr><td rowspan=2><itemicon transparent><td style=[fsBold]><property name=PictureName><td "
    "rowspan=2>"
    "<td color=clGrayText align=right><property name=DateModified>\r\n"
    "<tr><td color=clGray><property name=ShortFolder><td color=clGrayText align=right>"
    "<property name=PictureFormat>\r\n</table>";
// The same two rows with an empty column of 14 in front, which sets the items in from the left.
const char kStandardGroupedRows[] =
    "<table border=4 cellspacing=0>\r\n"
    "<col width=14 scaled><col width=20 scaled><col width=2*><col width=10 scaled><col width=*>\r\n"
    "<tr><td rowspan=2><td rowspan=2><itemicon transparent><td style=[fsBold]><property "
    "name=PictureName>"
    "<td rowspan=2><td color=clGrayText align=right><property name=DateModified>\r\n"
    "<tr><td color=clGray><property name=ShortFolder><td color=clGrayText align=right>"
    "<property name=PictureFormat>\r\n</table>";

// The thumbnail rows: a 100-pixel column framed by one-pixel black lines, the name, folder,
// date and dimensions beside it.
std::string DetailedRows(bool grouped) {
    std::string text = "<table border=4 cellspacing=0>\r\n";
    // The columns are line, thumbnail, line, gap, text, gap, text; grouping puts one of 14 before
    // them.
    text +=
        grouped
            ? "<col width=14 scaled><col width=1 scaled><col width=100 scaled><col width=1 scaled>"
              "<col width=10 scaled><col width=2*><col width=10 scaled><col width=*>\r\n"
            : "<col width=1 scaled><col width=100 scaled><col width=1 scaled><col width=10 scaled>"
              "<col width=2* scaled><col width=10 scaled><col width=*>\r\n";
    // The 17 counts the top line, two text rows, 13 empty rows and the bottom line, and the
    // thumbnail spans the 15 between the lines. A change to the loop below has to change both
    // spans.
    text += grouped ? "<tr height=1><td rowspan=17>" : "<tr height=1 fillcolor=clBlack>";
    text +=
        "<td fillcolor=clBlack rowspan=17><td fillcolor=clBlack><td fillcolor=clBlack rowspan=17>"
        "<td rowspan=17><td><td rowspan=17><td>\r\n"
        "<tr><td align=center rowspan=15><thumbnail><td style=[fsBold]><property name=PictureName>"
        "<td color=clGray align=\"right\"><property name=DateModified>\r\n"
        "<tr><td color=clGray valign=top><property name=ShortFolder><td color=clGray "
        "align=\"right\">"
        "<property name=PictureFormat>\r\n";
    // Rows 4 to 16 are empty, so that the thumbnail's fifteen rows end above the bottom line.
    for (int i = 0; i < 13; ++i) {
        text += "<tr><td><td>\r\n";
    }
    text += "<tr height=1><td fillcolor=clBlack>\r\n</table>";
    return text;
}

std::string SideClause(const char* field, std::int32_t entry) {
    char text[96];
    // For PictureHeight the small entry gives @PictureHeight<=100, the medium one
    // (@PictureHeight>100 AND @PictureHeight<=600) and the large one @PictureHeight>600. A side of
    // exactly 100 is therefore small and one of 600 is medium.
    switch (entry) {
        case kSmallPictures:
            std::snprintf(text, sizeof text, "@%s%s%d", field, "<=", kSmallSide);
            return text;
        case kMediumPictures: {
            char low[48];
            char high[48];
            // Field names must stay short: each half holds 47 characters, and snprintf would cut a
            // longer one.
            std::snprintf(low, sizeof low, "@%s%s%d", field, ">", kSmallSide);
            std::snprintf(high, sizeof high, "@%s%s%d", field, "<=", kLargeSide);
            return std::string("(") + low + " AND " + high + ")";
        }
        default:
            // AddSizeClause lets only the three sizes through, so this branch means the large one.
            std::snprintf(text, sizeof text, "@%s%s%d", field, ">", kLargeSide);
            return text;
    }
}

std::int32_t IntegerOf(const IndexEngine::TFieldValue& value) {
    // A value of another type counts as 0, which FormatPictureDimensions takes as unknown.
    return std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : 0;
}

}  // namespace

std::string FormatPictureDimensions(std::int32_t width, std::int32_t height) {
    // One unknown side makes the whole text empty; the details panel then shows n/a and the status
    // text leaves the dimensions out.
    if (width <= 0 || height <= 0) {
        return std::string();
    }
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string AddSizeClause(const std::string& query, std::int32_t entry) {
    // The range test relies on the size constants being numbered in order from small to large. An
    // entry outside them, such as no size chosen, leaves the query as it is.
    if (entry < kSmallPictures || entry > kLargePictures) {
        return query;
    }
    // One matching side is enough, so a picture may belong to two sizes: 80x500 is found as small
    // by its width and as medium by its height. The outer brackets keep the OR from reaching into
    // the rest of the query.
    return query + " AND (" + SideClause("PictureHeight", entry) + " OR " +
           SideClause("PictureWidth", entry) + ")";
}

// ---- TPictureViewItem ----

vcl::TClass TPictureViewItem::StaticClass() {
    // Both tables are built at the first call and live until the program ends, because the class
    // info keeps the address of props and callers keep that of info. A property that a table
    // definition names has to be listed here under the same name.
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TPictureViewItem>("PictureName", &TPictureViewItem::PictureName,
                                              nullptr),
        vcl::StringProperty<TPictureViewItem>("Folder", &TPictureViewItem::Folder, nullptr),
        vcl::StringProperty<TPictureViewItem>("ShortFolder", &TPictureViewItem::ShortFolder,
                                              nullptr),
        vcl::StringProperty<TPictureViewItem>("PictureFormat", &TPictureViewItem::PictureFormat,
                                              nullptr),
        vcl::StringProperty<TPictureViewItem>("PictureSize", &TPictureViewItem::PictureSize,
                                              nullptr),
        vcl::StringProperty<TPictureViewItem>("PictureType", &TPictureViewItem::PictureType,
                                              nullptr),
        vcl::StringProperty<TPictureViewItem>("DateModified", &TPictureViewItem::DateModified,
                                              nullptr),
        vcl::StringProperty<TPictureViewItem>("DateTaken", &TPictureViewItem::DateTaken, nullptr),
    }};
    static const vcl::TClassInfo info{"TPictureViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TPictureViewItem>, &props};
    return &info;
}

std::unique_ptr<TViewItemCommander> TPictureViewItem::CreateCommander() {
    return std::make_unique<TPictureViewItemCommander>(*this);
}

void TPictureViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string path;
    // If the document cannot be loaded, the picture's members keep the values they have.
    if (!files::LoadItemDocument(*this, fields, path)) {
        return;
    }
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const IndexEngine::TDesktopIndexCustomFieldInfo& field = fields.GetItem(i);
        // Folder, size and modification date are taken by the shared helper, which answers true
        // when the field was one of its own; the switch sees only the others.
        if (files::ReadFileField(field, path, m_folder, m_size, m_modified)) {
            continue;
        }
        switch (field.fieldID) {
            case kWidthField:
                m_width = IntegerOf(field.value);
                break;
            case kHeightField:
                m_height = IntegerOf(field.value);
                break;
            case kDateTakenField:
                // A day, as the picture's own data gives it (no time zone).
                if (std::holds_alternative<IndexEngine::TDateValue>(field.value)) {
                    // A day count of 0 means no date and gives an empty text, which the details
                    // panel shows as n/a.
                    const double days = std::get<IndexEngine::TDateValue>(field.value).days;
                    m_dateTaken =
                        days == 0 ? std::string() : toolkit::FormatDateTime("m/d/yyyy", days);
                }
                break;
            case IndexEngine::Fields::kPictureDescription: {
                std::u16string text;
                // A field that yields no text leaves the description unchanged.
                if (IndexEngine::GetStoredText(field.value, text)) {
                    m_description = platform::Utf16ToUtf8(text);
                }
                break;
            }
            default:
                break;
        }
    }
}

std::string TPictureViewItem::PictureName() const {
    EnsureLoaded();
    // URL cannot be called on a const item, hence the cast.
    return files::FileNameOf(const_cast<TPictureViewItem*>(this)->URL());
}

std::string TPictureViewItem::Folder() const {
    EnsureLoaded();
    return m_folder;
}

std::string TPictureViewItem::ShortFolder() const {
    // Folder has already made sure that the fields are loaded, so no separate call is needed;
    // PictureType relies on PictureName in the same way.
    return files::ShortFolderOf(Folder());
}

std::string TPictureViewItem::PictureFormat() const {
    EnsureLoaded();
    return FormatPictureDimensions(m_width, m_height);
}

std::string TPictureViewItem::PictureSize() const {
    EnsureLoaded();
    return Zem::FormatFileSize(m_size);
}

std::string TPictureViewItem::PictureType() const {
    return files::FileTypeName(PictureName());
}

std::string TPictureViewItem::DateModified() const {
    EnsureLoaded();
    return files::FormatFileDate(m_modified);
}

std::string TPictureViewItem::DateTaken() const {
    EnsureLoaded();
    return m_dateTaken;
}

std::string TPictureViewItem::PictureDescription() const {
    EnsureLoaded();
    return m_description;
}

std::int32_t TPictureViewItem::PictureWidth() const {
    EnsureLoaded();
    return m_width;
}

std::int32_t TPictureViewItem::PictureHeight() const {
    EnsureLoaded();
    return m_height;
}

void TPictureViewItem::GetProperties(TItemPropertyList& list) {
    // This is the category's word, not the kind of file; that one follows below as PictureType.
    AddProperty(list, "Type", "pictures");
    TViewItem::GetProperties(list);
    AddProperty(list, "PictureName", PictureName());
    AddProperty(list, "Folder", Folder());
    AddProperty(list, "ShortFolder", ShortFolder());
    AddProperty(list, "PictureFormat", PictureFormat());
    AddProperty(list, "PictureSize", PictureSize());
    AddProperty(list, "PictureType", PictureType());
    AddProperty(list, "DateModified", DateModified());
    AddProperty(list, "DateTaken", DateTaken());
}

void TPictureViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

void TPictureViewItem::GetActions(TContextualCommanderOperationList& list) {
    files::AddFileActions(list, "Open");
}

// ---- TPictureDetailsFrm ----

TPictureDetailsFrm::TPictureDetailsFrm()
    : TPanelDetailsFrm({"", "Modified:", "Description:"}, {"Dimensions:", "Size:", "Taken:"}) {
    SetBounds(0, 0, Width(), kPictureFrameHeight);
    Resized();
}

void TPictureDetailsFrm::ShowItem(TViewItem& item) {
    auto* picture = dynamic_cast<TPictureViewItem*>(&item);
    // An item of another kind clears the panel, so the values of the picture shown before do not
    // stay.
    if (picture == nullptr) {
        ClearItem();
        return;
    }
    const std::string modified = picture->DateModified();
    const std::string dimensions = picture->PictureFormat();
    ShowDetailText(TypeEdt(), picture->PictureType());
    ShowDetailText(ModifiedEdt(), modified.empty() ? kNotAvailable : modified);
    ShowDetailText(DimensionsEdt(), dimensions.empty() ? kNotAvailable : dimensions);
    ShowDetailText(SizeEdt(), picture->PictureSize());
    // The description's lines (its text, the camera's make and model, ...) on one line.
    std::string description;
    // Cuts the text at each CR or LF and skips empty pieces, so that CRLF and blank lines add no
    // extra comma. In "Beach\r\nSummer" the first piece ends at 5, the piece between CR and LF is
    // empty, and the result is "Beach, Summer".
    std::size_t begin = 0;
    const std::string text = picture->PictureDescription();
    while (begin < text.size()) {
        std::size_t end = text.find_first_of("\r\n", begin);
        end = end == std::string::npos ? text.size() : end;
        if (end > begin) {
            description += (description.empty() ? "" : ", ") + text.substr(begin, end - begin);
        }
        begin = end + 1;
    }
    const std::string taken = picture->DateTaken();
    ShowDetailText(DescriptionEdt(), description.empty() ? kNotAvailable : description);
    ShowDetailText(TakenEdt(), taken.empty() ? kNotAvailable : taken);
}

// ---- TPicturesSearchFrm ----

TPicturesSearchFrm::TPicturesSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment), m_pictureRefreshTimer(environment.CreateTimer()) {
    RegisterPicturesViewItem();
    m_pictureRefreshTimer->SetInterval(1000);
    // The timer starts switched off; Activate turns it on.
    m_pictureRefreshTimer->SetEnabled(false);
    m_pictureRefreshTimer->onTimer = [this] { PictureRefreshTimerTimer(); };
    // This callback and the two beside it hold a bare pointer to the frame, so the destructor has
    // to disable them. The arguments are ignored: whatever the extractor reports, ThumbnailReady
    // works from the remembered entry.
    m_extractor.onBitmapReady = [this](toolkit::TThumbnailExtractor&, const gui::TBitmap&, bool) {
        ThumbnailReady();
    };
    ResultFrm().TableRenderer().onScroll = [this](toolkit::TZemCustomViewTableRenderer&) {
        ResultFrmTableRendererScroll();
    };
    LoadSearchButton();
}

TPicturesSearchFrm::~TPicturesSearchFrm() {
    // Done while the members still exist; a tick, a report or a scroll during the rest of the
    // destruction would otherwise call into a frame that is partly gone.
    m_pictureRefreshTimer->SetEnabled(false);
    m_extractor.onBitmapReady = nullptr;
    ResultFrm().TableRenderer().onScroll = nullptr;
}

const TSearchFrameClass& TPicturesSearchFrm::FrameClass() const {
    return PicturesSearchFrameClass();
}

void TPicturesSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    RegisterSearchControl(m_dateSearchFrm);
    const double now = Zem::NowLocal();
    m_dateSearchFrm.SetRange(2, 2958446, now, now);
    ArrangeGroupBoxes();
    m_optionsLink.ShowAsStored();
}

void TPicturesSearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kPicturesTopic);
    m_pictureRefreshTimer->SetEnabled(true);
}

void TPicturesSearchFrm::Deactivate() {
    TBaseResultSearchFrm::Deactivate();
    m_pictureRefreshTimer->SetEnabled(false);
}

bool TPicturesSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kPicturesTopic);
    return true;
}

void TPicturesSearchFrm::BuildIndexQuery(std::string& query) {
    // The text and the topic come first, and each later step extends the string of the one before.
    // With no size chosen, the last step changes nothing.
    query = IndexEngine::ComposeQuery(
        QuerySearchListFrm().GetText(),
        {{IndexEngine::FieldNames::kTopic, std::to_string(kPicturesTopic), false, false, false}});
    query = m_dateSearchFrm.AppendClause(query, IndexEngine::FieldNames::kFileDate);
    query = AddSizeClause(query, m_sizeIndex);
}

void TPicturesSearchFrm::GetLayoutTableDefinition(std::string& text) {
    // The setting is read at every call, so a change shows the next time the definition is asked
    // for.
    const bool grouped =
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EnableResultGrouping);
    if (LayoutType() == TLayoutType::ltStandard) {
        text = grouped ? kStandardGroupedRows : kStandardRows;
    } else {
        text = DetailedRows(grouped);
    }
}

toolkit::TZemCustomViewTableBuilderClass TPicturesSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TPicturesTableBuilder>();
}

const void* TPicturesSearchFrm::GetTableBuilderIdentity() const {
    // Only the address counts. It is the same for all frames of this class and differs from that
    // of any other object.
    static const char identity = 0;
    return &identity;
}

void TPicturesSearchFrm::ResetSearchControls() {
    TBaseResultSearchFrm::ResetSearchControls();
    // Set directly and not through SetSizeIndex, which would start a new search in the middle of
    // the reset.
    m_sizeIndex = kAnySize;
    if (m_optionsLink.Stored()) {
        ArrangeGroupBoxes();
        m_optionsLink.Show(true);
    }
}

bool TPicturesSearchFrm::SearchControlsAreEmpty() {
    // A size alone is a criterion too, so a chosen size keeps the controls from counting as empty.
    return TBaseResultSearchFrm::SearchControlsAreEmpty() && m_sizeIndex == kAnySize;
}

void TPicturesSearchFrm::SetSizeIndex(std::int32_t entry) {
    // An entry out of range is ignored, and choosing the current one again does not repeat the
    // search.
    if (entry < kAnySize || entry > kLargePictures || entry == m_sizeIndex) {
        return;
    }
    m_sizeIndex = entry;
    // A changed criterion searches again shortly, as typing does.
    OnQueryTyping(false, std::string());
}

std::int32_t TPicturesSearchFrm::SetArrangeBy(std::int32_t code) {
    // A code that this category does not know becomes the folder arrangement before the base class
    // sees it.
    if (code != kArrangeByFolder && code != kArrangeByDate) {
        code = kArrangeByFolder;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

void TPicturesSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Folder", kArrangeByFolder);
    AddArrangeByItem("&Date", kArrangeByDate);
}

std::string TPicturesSearchFrm::ArrangeByWord(std::int32_t code) {
    return code == kArrangeByDate ? "date" : "folder";
}

void TPicturesSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    // One item takes the same path as a whole list, so both get the same keys and have their
    // thumbnail mark cleared.
    LoadItemsFields({&item});
}

void TPicturesSearchFrm::LoadItemsFields(const std::vector<TViewItem*>& items) {
    // Every arrangement asks for the thumbnails again (the cache answers those made before).
    for (TViewItem* item : items) {
        if (auto* picture = dynamic_cast<TPictureViewItem*>(item)) {
            picture->SetThumbnailReady(false);
        }
    }
    // Looked up after the marks are cleared, so these are reset even without an index; the items
    // then get no new keys.
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    files::ForEachItemLocation(*index, items,
                               [this](TViewItem& item, const std::string& uri, double date) {
                                   ArrangeItem(item, uri, date);
                               });
}

void TPicturesSearchFrm::ArrangeItem(TViewItem& item, const std::string& uri, double date) {
    // The date keys below are written after this call, so they win over whatever it put into the
    // same fields. The folder arrangement keeps its result as it is.
    files::ArrangeFileItem(item, ArrangeBy(), uri, date, Environment().NowLocal());
    if (ArrangeBy() == kArrangeByDate) {
        // The local date-time in ten-thousandths of a day, 64-bit, split into two keys.
        const double scaled = std::round(Zem::UTCToLocalDateTime(date) * 10000);
        // The limits are applied before the cast, because converting a double outside the 64-bit
        // range is undefined; half the range stays clear of rounding at the edge. Day 45000.5
        // gives 450005000, which fits the low half and leaves the high one 0. Day 500000 gives
        // 5000000000, split into a high half of 1 and a low half of 705032704.
        const std::int64_t key =
            static_cast<std::int64_t>(std::clamp<double>(scaled, INT64_MIN / 2, INT64_MAX / 2));
        item.sortedFieldInt =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(key & 0xFFFFFFFF));
        item.sortedFieldInt2 = static_cast<std::int32_t>(key >> 32);
    }
}

bool TPicturesSearchFrm::IsIndexingDisabled() {
    return files::NoFolderIndexedFor(kPictureFoldersMask);
}

void TPicturesSearchFrm::GetSelectionStatusText(std::string& text) {
    // Emptied first, so that no selection, or a selected item that is not a picture, gives an
    // empty status.
    text.clear();
    auto* item = dynamic_cast<TPictureViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    text = item->PictureName() + " in " + item->ShortFolder() + "; " + item->PictureType();
    // The plain list stops after the file type. The thumbnail layout adds date, dimensions and
    // size, and unknown dimensions are dropped together with their comma.
    if (LayoutType() != TLayoutType::ltStandard) {
        text += ", modified " + item->DateModified();
        if (!item->PictureFormat().empty()) {
            text += ", " + item->PictureFormat();
        }
        text += ", " + item->PictureSize();
    }
}

void TPicturesSearchFrm::ArrangeGroupBoxes() {
    // The order matters: the date box is placed below the size box, the group's height is then
    // taken from the date box's new bottom edge, and the base class arranges last, when that
    // height is set. With the size box ending at 60, the date box starts at 64.
    m_datePlace.top = m_sizePlace.Bottom() + 4;
    FindGroupBox().height = m_datePlace.Bottom() + 10;
    TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TPicturesSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(FindGroupBox().headerIcon, kPicturesIcon, 16, 16);
}

void TPicturesSearchFrm::ResultFrmPopupMenuPopup(std::vector<gui::TPopupEntry>& menu) {
    // The entries are also taken out again, since the menu passed in may still hold them from the
    // folder arrangement.
    if (ArrangeBy() == kArrangeByFolder) {
        AddOpenFolderMenuItems(menu);
    } else {
        RemoveOpenFolderMenuItems(menu);
    }
}

// ---- thumbnails ----

bool TPicturesSearchFrm::ThumbnailsWanted(bool askForeground) {
    TSearchEnvironment& environment = Environment();
    if (!environment.MainWindowExists() || !environment.FrameShown()) {
        return false;
    }
    // Starting an extraction asks for the foreground, while receiving its result does not, so a
    // thumbnail finished after the user switched to another window still counts.
    if (askForeground && !environment.MainWindowInFront()) {
        return false;
    }
    return LayoutType() == TLayoutType::ltDetailed;
}

std::int32_t TPicturesSearchFrm::FirstVisibleWithoutThumbnail() {
    toolkit::TCustomViewGroupedObjectList& list = ResultFrm().List();
    toolkit::TCustomView& view = ResultFrm().CustomView();
    toolkit::TZemCustomViewTableRenderer& renderer = ResultFrm().TableRenderer();
    // The view's height is used up row by row from the top. With 300 pixels and rows of 110, the
    // rows met at 300, 190 and 80 are examined and the walk ends at -30, so a row that is partly
    // visible is included. Group headers have no thumbnail but use up height too.
    std::int32_t budget = view.ClientHeight();
    for (std::int32_t i = std::max(0, view.TopIndex()); i < list.GetCount() && budget >= 0; ++i) {
        auto* picture =
            list.IsGroup(i) ? nullptr : dynamic_cast<TPictureViewItem*>(list.GetItem(i));
        if (picture != nullptr && !picture->ThumbnailReady()) {
            return i;
        }
        const std::int32_t height = renderer.MeasureItem(i);
        // A row without height would not reduce the budget, and the walk could run on far below
        // the visible part.
        if (height <= 0) {
            break;
        }
        budget -= height;
    }
    // Every visible picture has its mark, or there is none in view.
    return -1;
}

void TPicturesSearchFrm::ResultFrmTableRendererScroll() {
    // Switching the timer off and on starts the wait anew at each scroll, so no extraction begins
    // until the list has rested for kThumbnailPause.
    m_pictureRefreshTimer->SetEnabled(false);
    m_pictureRefreshTimer->SetInterval(kThumbnailPause);
    m_pictureRefreshTimer->SetEnabled(true);
}

void TPicturesSearchFrm::PictureRefreshTimerTimer() {
    // The timer is left running here, so thumbnails resume by themselves at a later tick once the
    // window is in front and the layout shows them.
    if (!ThumbnailsWanted(true)) {
        return;
    }
    m_pictureRefreshTimer->SetEnabled(false);
    toolkit::TCustomViewGroupedObjectList& list = ResultFrm().List();
    list.BeginUpdate();
    const std::int32_t index = FirstVisibleWithoutThumbnail();
    if (index >= 0) {
        // The plain cast is sufficient, because FirstVisibleWithoutThumbnail returns only rows
        // that it has found to be picture items.
        auto* picture = static_cast<TPictureViewItem*>(list.GetItem(index));
        const std::string url = picture->URL();
        // The entry is remembered only when its extraction starts: while another one runs, the
        // report that comes belongs to the entry remembered then.
        if (m_extractor.Start(url, kThumbnailWidth, kThumbnailHeight)) {
            m_thumbnailIndex = index;
            m_thumbnailUrl = url;
        }
    }
    list.EndUpdate();
    // Goes on also when no row needed a thumbnail or the extractor did not start; the next tick
    // looks again.
    m_pictureRefreshTimer->SetEnabled(true);
}

void TPicturesSearchFrm::ThumbnailReady() {
    // The remembered entry is copied and cleared at once, so a further report without a new start
    // finds index -1 and marks nothing.
    const std::int32_t index = m_thumbnailIndex;
    const std::string url = m_thumbnailUrl;
    m_thumbnailIndex = -1;
    m_thumbnailUrl.clear();
    if (ThumbnailsWanted(false)) {
        m_pictureRefreshTimer->SetEnabled(false);
        toolkit::TCustomViewGroupedObjectList& list = ResultFrm().List();
        // The list may have changed since the extraction began, so the index can now be past the
        // end, a group header or another picture. Comparing the URL catches the last case; a row
        // that is not marked is simply found again by a later tick.
        if (index >= 0 && index < list.GetCount() && !list.IsGroup(index)) {
            auto* picture = dynamic_cast<TPictureViewItem*>(list.GetItem(index));
            if (picture != nullptr && picture->URL() == url) {
                // The mark is set for every report, whatever its outcome, so one picture is not
                // requested over and over. LoadItemsFields clears it at the next arrangement.
                picture->SetThumbnailReady(true);
                ResultFrm().TableRenderer().RefreshItem(index);
            }
        }
        // With more rows waiting, the next tick comes after kThumbnailNext; otherwise the timer
        // returns to the pause used after scrolling.
        m_pictureRefreshTimer->SetInterval(FirstVisibleWithoutThumbnail() >= 0 ? kThumbnailNext
                                                                               : kThumbnailPause);
    }
    // Switched on even when thumbnails are not wanted now, since the tick checks that for itself.
    m_pictureRefreshTimer->SetEnabled(true);
}

// ---- the class ----

constexpr TCategoryFrameRow kPicturesFrameRow{
    .topic = kPicturesTopic,
    .className = "TPicturesSearchFrm",
    .categoryName = "pictures",
    .tabCaption = "&Pictures",
    .tabOrder = 260,
    .showTabKey = App::UserKeys::ShowTabPictures,
    .create = &files::CreateOverDefaultEnvironment<TPicturesSearchFrm>};

// The row is a constant of the whole program, so it outlives the class object built from it.
TPicturesSearchFrameClass::TPicturesSearchFrameClass() : TCategoryFrameClass(kPicturesFrameRow) {}

bool TPicturesSearchFrameClass::GetTabIcon(gui::TIcon& icon, std::int32_t width, const std::string&,
                                           std::int32_t height) const {
    toolkit::LoadApplicationIcon(icon, kPicturesIcon, width, height);
    return true;
}

const TPicturesSearchFrameClass& PicturesSearchFrameClass() {
    // Created at the first call and shared from then on: FrameClass returns this same object for
    // every pictures frame, so its address identifies the class.
    static const TPicturesSearchFrameClass cls;
    return cls;
}

void RegisterPicturesViewItem() {
    // Each new frame calls this from its constructor, hence the helper that registers the item
    // class a single time.
    files::RegisterViewItemOnce<TPictureViewItem>(kPicturesTopic);
}

}  // namespace search::pictures
