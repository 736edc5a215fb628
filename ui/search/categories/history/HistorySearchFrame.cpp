#include "search/categories/history/HistorySearchFrame.h"

#include <cmath>

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "platform/Utf16.h"
#include "search/SearchControls.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "toolkit/images/ShellIcons.h"
#include "vcl/StringCompare.h"

namespace search::history {
namespace {

namespace Fields = IndexEngine::Fields;
namespace FieldNames = IndexEngine::FieldNames;

constexpr std::int32_t kHistoryIcon = 5;

// Extensions of downloads, each followed by ";" (a lower-case extension is looked up with its ";").
const char kNotPreviewable[] =
    ".exe;.com;.bat;.tsp;.snd;.aiff;.au;.ra;.wav;.mp2;.mp3;.wma;.movie;.viv;.vdo;.ram;.qt;.divx;."
    "mov;.avi;"
    ".mpg;.mpeg;.sit;.z;.zip;.uue;.uu;.bin;.arj;.sea;.tar;.gzip;.hqx;.gz;.arc;.zoo;.tgz;.lzh;.eps;."
    "ps;.dp;"
    ".dvi;.pdf;.ppt;.xls;.doc;.wpd;.wpf;.wp;";

const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=65><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=3 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 style=[fsBold] color=clInfoText><property name=HistoryName>\r\n"
    "<tr>\r\n  <td colspan=2 color=[clHyperlink,clInfoText] "
    "visitedcolor=[clHyperLinkVisited,clInfoText] "
    "hotstyle=[fsUnderline]><property name=HistoryURL>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Visited:\r\n  <td color=clInfoText><property "
    "name=HistoryDate>\r\n"
    "</table>";

App::TAppConfigUserConfigSection& User() {
    return App::GetAppConfig().UserSection();
}

double NowOfItem(const TViewItem& item) {
    TSearchEnvironment* environment = EnvironmentOfItem(item);
    return environment != nullptr ? environment->NowLocal() : Zem::NowLocal();
}

// The last segment of the address's path: without scheme and host, query and fragment.
std::string DocumentNameOf(const std::string& url) {
    std::string path = url;
    const std::size_t end = path.find_first_of("?#");
    if (end != std::string::npos) {
        path.resize(end);
    }
    const std::size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        const std::size_t hostEnd = path.find('/', scheme + 3);
        path = hostEnd == std::string::npos ? std::string() : path.substr(hostEnd);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FormatVisitDate(double visitLocal, double nowLocal) {
    if (!(visitLocal > 0)) {
        return std::string();
    }
    const double days = std::floor(nowLocal) - std::floor(visitLocal);
    if (days < 1) {
        return "Today";
    }
    if (days < 2) {
        return "Yesterday";
    }
    return std::to_string(static_cast<std::int64_t>(days)) + " days ago";
}

bool IsPreviewableUrl(const std::string& url) {
    const std::string name = DocumentNameOf(url);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return true;
    }
    const std::string entry = vcl::AsciiLowerCase(name.substr(dot)) + ";";
    const std::string list = kNotPreviewable;
    // Each entry begins after a ";" (or at the start): ".z;" must not match inside ".gz;".
    for (std::size_t at = list.find(entry); at != std::string::npos;
         at = list.find(entry, at + 1)) {
        if (at == 0 || list[at - 1] == ';') {
            return false;
        }
    }
    return true;
}

// ---- THistoryViewItem ----

vcl::TClass THistoryViewItem::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<THistoryViewItem>("HistoryName", &THistoryViewItem::HistoryName,
                                              nullptr),
        vcl::StringProperty<THistoryViewItem>("HistoryURL", &THistoryViewItem::HistoryURL, nullptr),
        vcl::StringProperty<THistoryViewItem>("HistoryDate", &THistoryViewItem::HistoryDate,
                                              nullptr),
    }};
    static const vcl::TClassInfo info{"THistoryViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<THistoryViewItem>, &props};
    return &info;
}

void THistoryViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string location;
    if (!files::LoadItemDocument(*this, fields, location)) {
        return;
    }
    SetURL(location);
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const IndexEngine::TDesktopIndexCustomFieldInfo& field = fields.GetItem(i);
        std::u16string text;
        if (field.fieldID == Fields::kFavoriteHistoryPageTitle &&
            IndexEngine::GetStoredText(field.value, text)) {
            m_name = platform::Utf16ToUtf8(text);
        } else if (field.fieldID == Fields::kFavoriteHistoryURL &&
                   IndexEngine::GetStoredText(field.value, text)) {
            m_address = platform::Utf16ToUtf8(text);
        } else if (field.fieldID == Fields::kFileDate &&
                   std::holds_alternative<IndexEngine::TDateValue>(field.value)) {
            // The browser crawlers store the visit in local time already.
            m_visited = std::get<IndexEngine::TDateValue>(field.value).days;
        }
    }
}

std::string THistoryViewItem::HistoryName() const {
    EnsureLoaded();
    return m_name;
}

std::string THistoryViewItem::HistoryURL() const {
    EnsureLoaded();
    return m_address;
}

double THistoryViewItem::VisitDate() const {
    EnsureLoaded();
    return m_visited;
}

std::string THistoryViewItem::GetHistoryDate() const {
    return FormatVisitDate(VisitDate(), NowOfItem(*this));
}

void THistoryViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "history");
    TViewItem::GetProperties(list);
    AddProperty(list, "HistoryName", HistoryName());
    AddProperty(list, "HistoryURL", HistoryURL());
    AddProperty(list, "HistoryDate", GetHistoryDate());
}

std::int32_t THistoryViewItem::IconIndex() const {
    return kHistoryIcon;
}

const TPreviewFrameClass* THistoryViewItem::GetPreviewFrameClass() {
    static const TPreviewFrameClassOf<THistoryPreviewFrm> cls;
    return &cls;
}

const TDetailsFrameClass* THistoryViewItem::GetDetailsFrameClass() {
    static const TDetailsFrameClassOf<THistoryDetailsFrm> cls;
    return &cls;
}

void THistoryViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

// ---- THistoryPreviewFrm ----

std::string THistoryPreviewFrm::PreviewTarget(TWebPageViewItem& item) {
    return IsPreviewableUrl(item.PageAddress()) ? item.URL() : std::string();
}

// ---- THistoryDetailsFrm ----

void THistoryDetailsFrm::ShowItem(TViewItem& item) {
    auto* page = dynamic_cast<THistoryViewItem*>(&item);
    ShowDetailText(m_dateEdt, page != nullptr ? page->GetHistoryDate() : std::string());
    TWebPageDetailsFrm::ShowItem(item);
}

void THistoryDetailsFrm::ClearItem() {
    ClearDetailText(m_dateEdt);
    TWebPageDetailsFrm::ClearItem();
}

std::int32_t THistoryDetailsFrm::LinkRight() const {
    return std::min(Width() - kRightPanelWidth - 2 * kSpacing, Width() - 10);
}

void THistoryDetailsFrm::Paint(gui::TCanvas& canvas, const gui::TRect& update) {
    TWebPageDetailsFrm::Paint(canvas, update);
    const std::int32_t right = Width() - kSpacing;
    const gui::TRect panel =
        gui::Bounds(std::max(0, right - kRightPanelWidth), 0, kRightPanelWidth, Height());
    canvas.brush.style = gui::TBrushStyle::bsClear;
    gui::TFont label;
    label.style = gui::fsBold;
    label.color = gui::clGrayText;
    canvas.font = label;
    const char caption[] = "Visited:";
    const std::int32_t labelWidth = canvas.TextWidth(caption);
    gui::TRect labelRect = gui::Bounds(panel.left, panel.top, labelWidth, panel.Height());
    canvas.DrawText(labelRect, caption, gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX);
    canvas.font = gui::TFont();
    gui::TRect dateRect{panel.left + labelWidth + kSpacing, panel.top, panel.right, panel.bottom};
    canvas.DrawText(dateRect, m_dateEdt.text,
                    gui::DT_LEFT | gui::DT_SINGLELINE | gui::DT_NOPREFIX | gui::DT_END_ELLIPSIS);
}

// ---- THistorySearchFrm ----

THistorySearchFrm::THistorySearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment) {
    RegisterHistoryViewItem();
    FindGroupBox().visible = false;
    LoadSearchButton();
}

const TSearchFrameClass& THistorySearchFrm::FrameClass() const {
    return HistorySearchFrameClass();
}

void THistorySearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    // One page at a time: the list selects a single result.
    ResultFrm().CustomView().SetMultiSelect(false);
    FindGroupBox().visible = false;
    ArrangeGroupBoxes();
}

void THistorySearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kHistoryTopic);
}

bool THistorySearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kHistoryTopic);
    return true;
}

void THistorySearchFrm::BuildIndexQuery(std::string& query) {
    query = IndexEngine::ComposeQuery(
        QuerySearchListFrm().GetText(),
        {{FieldNames::kTopic, std::to_string(kHistoryTopic), false, false, false}});
}

void THistorySearchFrm::GetLayoutTableDefinition(std::string& text) {
    const bool grouped = User().GetBoolean(App::UserKeys::EnableResultGrouping);
    const std::string firstColumn = grouped ? "<col width=14 scaled>" : "";
    const std::string firstCell = grouped ? "  <td rowspan=2>\r\n" : "";
    // The visit column holds the longest visit texts ("12345 days ago") whole.
    const std::string columns =
        firstColumn +
        "<col width=20 scaled><col width=*><col width=10 scaled><col width=110 scaled>\r\n";
    if (LayoutType() == TLayoutType::ltStandard) {
        text = "<table border=2 cellspacing=0>\r\n" + columns + "<tr>\r\n" + firstCell +
               "  <td rowspan=2><itemicon transparent>\r\n  <td><property name=HistoryName>\r\n  "
               "<td>\r\n"
               "  <td color=clGrayText align=right><property name=HistoryDate>\r\n</table>";
    } else {
        text =
            "<table border=4 cellspacing=0>\r\n" + columns + "<tr>\r\n" + firstCell +
            "  <td rowspan=2><itemicon transparent>\r\n  <td style=[fsBold]><property "
            "name=HistoryName>\r\n"
            "  <td>\r\n  <td color=clGrayText align=right><property name=HistoryDate>\r\n<tr>\r\n"
            "  <td color=clHyperlink colspan=4><property name=HistoryURL>\r\n</table>";
    }
}

toolkit::TZemCustomViewTableBuilderClass THistorySearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<THistoryTableBuilder>();
}

const void* THistorySearchFrm::GetTableBuilderIdentity() const {
    static const char identity = 0;
    return &identity;
}

std::int32_t THistorySearchFrm::SetArrangeBy(std::int32_t code) {
    if (code != kArrangeBySite && code != kArrangeByVisitDate) {
        code = kArrangeByVisitDate;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

void THistorySearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Visit date", kArrangeByVisitDate);
    AddArrangeByItem("&Site", kArrangeBySite);
}

std::string THistorySearchFrm::ArrangeByWord(std::int32_t code) {
    return code == kArrangeBySite ? "site" : "visit date";
}

void THistorySearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    if (ArrangeBy() == kArrangeBySite) {
        std::vector<std::string> texts;
        std::string location;
        if (!ReadDocumentTexts(*index, item.DocumentId(), {}, texts, location)) {
            return;
        }
        const std::string site = SiteOfAddress(location);
        item.SetGroupIdentifier("Site: " + site);
        item.sortedFieldText = site + " " + location;
        return;
    }
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index->GetDocumentFields(item.DocumentId(), false, values, {Fields::kFileDate}, data,
                                  false, date, uri)) {
        return;
    }
    double visited = 0;
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& value : values) {
        if (value.fieldID == Fields::kFileDate &&
            std::holds_alternative<IndexEngine::TDateValue>(value.value)) {
            visited = std::get<IndexEngine::TDateValue>(value.value).days;
        }
    }
    item.SetGroupIdentifier("Visited: " + GetDateGroupCaption(visited, Environment().NowLocal()));
    item.sortedFieldInt = static_cast<std::int32_t>(std::lround(visited * 10000));
}

bool THistorySearchFrm::IsIndexingDisabled() {
    for (auto key : {App::UserKeys::IndexHistoryIE, App::UserKeys::IndexHistoryMozilla,
                     App::UserKeys::IndexHistoryFirefox, App::UserKeys::IndexHistoryNetscape,
                     App::UserKeys::IndexHistoryOpera}) {
        if (User().GetBoolean(key)) {
            return false;
        }
    }
    return true;
}

void THistorySearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    auto* item = dynamic_cast<THistoryViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    text = item->HistoryName() + ", visited " + item->GetHistoryDate();
    if (LayoutType() == TLayoutType::ltDetailed) {
        text += ", " + item->HistoryURL();
    }
}

void THistorySearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(SearchGroupBox().headerIcon, kHistoryIcon, 16, 16);
}

// ---- the class ----

constexpr TCategoryFrameRow kHistoryFrameRow{
    .topic = kHistoryTopic,
    .className = "THistorySearchFrm",
    .categoryName = "history",
    .tabCaption = "&History",
    .tabOrder = 190,
    .showTabKey = App::UserKeys::ShowTabHistory,
    .create = &files::CreateOverDefaultEnvironment<THistorySearchFrm>};

const TCategoryFrameClass& HistorySearchFrameClass() {
    static const TCategoryFrameClass cls(kHistoryFrameRow);
    return cls;
}

void RegisterHistoryViewItem() {
    files::RegisterViewItemOnce<THistoryViewItem>(kHistoryTopic);
}

}  // namespace search::history
