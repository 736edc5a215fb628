#include "search/categories/email/EmailSearchFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Zem/DateTimeHelpers.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/MailSourceChecks.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "index/QueryTokenizer.h"
#include "platform/Utf16.h"
#include "readers/mail/MailFolderTrees.h"
#include "search/ContextualCommanderOperation.h"
#include "search/DesktopClipboard.h"
#include "search/categories/email/EmailContentExtractor.h"
#include "search/categories/email/EmailDetailsFrame.h"
#include "search/categories/email/InlineImages.h"
#include "search/categories/email/MboxEmailCommander.h"
#include "search/categories/email/OutlookMessages.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "toolkit/images/ShellIcons.h"
#include "toolkit/render/PublishedTableBuilder.h"

namespace search::email {
namespace {

namespace Fields = IndexEngine::Fields;
namespace FieldNames = IndexEngine::FieldNames;

constexpr std::int32_t kEmailsIcon = 6;
constexpr std::int32_t kUnknownAttachmentIcon = 20;
constexpr std::int32_t kImportanceHighIcon = 21;
constexpr std::int32_t kImportanceLowIcon = 22;
constexpr std::int32_t kEmailAttachmentIcon = 24;
constexpr std::int32_t kEmailsOpenIcon = 27;
constexpr std::int32_t kEmailsReplyIcon = 28;
constexpr std::int32_t kEmailsForwardIcon = 29;
constexpr std::int32_t kPrinterIcon = 40;
constexpr std::int32_t kDeleteIcon = 41;
constexpr std::uint16_t kVkLetterF = 0x46;
constexpr std::uint16_t kVkLetterR = 0x52;

constexpr std::int32_t kActionOpen = 1;
constexpr std::int32_t kActionOpenMessage = 1008;
constexpr std::int32_t kActionOpenAttachment = 1009;

const char kFromLabel[] = "From: ";
const char kUnknownValue[] = "Unknown";
const char kUnknownExtension[] = "unknownattachmentextension";
const char kMessageText[] = "Email";
const char kAttachmentText[] = "Attachment";

const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=60><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=6 valign=top><itemicon transparent>\r\n"
    "  <td color=[clGrayText,clInfoText] valign=top>Subject:\r\n"
    "  <td style=[fsBold] color=clInfoText maxwidth=400><property name=Subject>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>From:\r\n  <td color=clInfoText><property "
    "name=EmailFrom>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>To:\r\n  <td color=clInfoText><property "
    "name=EmailTo>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Date:\r\n  <td color=clInfoText><property "
    "name=DateReceived>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Importance:\r\n  <td color=clInfoText><property "
    "name=Importance>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Folder:\r\n  <td color=clInfoText><property "
    "name=Folder>\r\n"
    "</table>";

const char kStandardLayout[] =
    "<table border=2 cellspacing=0>\r\n"
    "<col width=16 scaled><col width=16 scaled><col width=16 scaled><col width=16 scaled><col "
    "width=2*>"
    "<col width=10 scaled><col width=*><col width=10 scaled><col width=*>\r\n"
    "<tr>\r\n"
    "  <td rowspan=2 visible=IsImportanceLowHigh><importanceicon transparent>\r\n"
    "  <td rowspan=2><itemicon transparent>\r\n"
    "  <td rowspan=2><flagicon transparent>\r\n"
    "  <td rowspan=2><attachmenticon transparent>\r\n"
    "  <td><property name=Subject>\r\n"
    "  <td>\r\n"
    "  <td color=clGray><property name=EmailProfile>\r\n"
    "  <td>\r\n"
    "  <td color=clGray align=\"right\"><property name=DateReceived>\r\n"
    "</table>";

const char kDetailedLayout[] =
    "<table border=4 cellspacing=0>\r\n"
    "<col width=16 scaled><col width=16 scaled><col width=16 scaled><col width=16 scaled><col "
    "width=2*>"
    "<col width=*>\r\n"
    "<tr>\r\n"
    "  <td rowspan=2 visible=IsImportanceLowHigh><importanceicon transparent>\r\n"
    "  <td rowspan=2><itemicon transparent>\r\n"
    "  <td rowspan=2><flagicon transparent>\r\n"
    "  <td rowspan=2><attachmenticon transparent>\r\n"
    "  <td style=[fsBold]><property name=Subject>\r\n"
    "  <td color=clGray align=\"right\"><property name=Folder>\r\n"
    "<tr>\r\n"
    "  <td color=clGray><property name=EmailProfile>\r\n"
    "  <td color=clGray align=\"right\"><property name=DateReceived>\r\n"
    "</table>";

std::string TextOf(const IndexEngine::TFieldValue& value) {
    std::u16string text;
    return IndexEngine::GetStoredText(value, text) ? platform::Utf16ToUtf8(text) : std::string();
}

std::int32_t IntegerOf(const IndexEngine::TFieldValue& value, std::int32_t fallback = 0) {
    return std::holds_alternative<std::int32_t>(value) ? std::get<std::int32_t>(value) : fallback;
}

double DateOf(const IndexEngine::TFieldValue& value) {
    return std::holds_alternative<IndexEngine::TDateValue>(value)
               ? std::get<IndexEngine::TDateValue>(value).days
               : 0.0;
}

// The local time of a UTC date as a sort key (0 for an unknown date).
std::int32_t DateKey(double utc) {
    const double local = utc == 0 ? 0 : Zem::UTCToLocalDateTimeDef(utc, 0);
    return static_cast<std::int32_t>(
        std::clamp<double>(std::round(local * 10000), INT32_MIN, INT32_MAX));
}

// The location's text after its last slash, backslash or colon.
std::string NamePart(const std::string& location) {
    const std::size_t cut = location.find_last_of("/\\:");
    return cut == std::string::npos ? location : location.substr(cut + 1);
}

// The criteria values of the importance list entry (0 any, 1 low, 2 normal, 3 high).
std::string ImportanceCriterion(std::int32_t index) {
    return index >= 1 && index <= 3 ? std::to_string(index - 1) : std::string();
}

}  // namespace

std::string CleanSubject(std::string subject) {
    subject = IndexEngine::TrimText(subject);
    while (subject.rfind("RE:", 0) == 0 || subject.rfind("FW:", 0) == 0) {
        subject = IndexEngine::TrimText(subject.substr(3));
    }
    return subject;
}

std::string ImportanceName(std::int32_t importance) {
    switch (importance) {
        case 0:
            return "Low";
        case 1:
            return "Normal";
        case 2:
            return "High";
        default:
            return std::string();
    }
}

std::int32_t MailClientOfLocation(const std::string& location) {
    struct TPrefix {
        const char* prefix;
        std::int32_t client;
    };
    static const TPrefix prefixes[] = {{"zeruvuvodever:outlookexpress/", kOutlookExpressMail},
                                       {"outlook:", kOutlookMail},
                                       {"thunderbird:", kThunderbirdMail},
                                       {"eudora:", kEudoraMail}};
    for (const TPrefix& entry : prefixes) {
        if (location.rfind(entry.prefix, 0) == 0) {
            return entry.client;
        }
    }
    return -1;
}

// ---- TEmailViewItem ----

vcl::TClass TEmailViewItem::StaticClass() {
    using I = TEmailViewItem;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<I>("Subject", &I::Subject, nullptr),
        vcl::StringProperty<I>("EmailProfile", &I::EmailProfile, nullptr),
        vcl::StringProperty<I>("EmailFrom", &I::EmailFrom, nullptr),
        vcl::StringProperty<I>("EmailTo", &I::EmailTo, nullptr),
        vcl::StringProperty<I>("DateReceived", &I::DateReceived, nullptr),
        vcl::StringProperty<I>("Folder", &I::Folder, nullptr),
        vcl::BooleanProperty<I>("IsAttachment", &I::IsAttachment, nullptr),
        vcl::StringProperty<I>("Importance", &I::Importance, nullptr),
        vcl::BooleanProperty<I>("IsImportanceLowHigh", &I::IsImportanceLowHigh, nullptr),
        vcl::BooleanProperty<I>("IsMessage", &I::IsMessage, nullptr),
        vcl::StringProperty<I>("AttachmentExtension", &I::AttachmentExtension, nullptr),
        vcl::BooleanProperty<I>("MailIsOffline", &I::MailIsOffline, &I::SetMailIsOffline),
        vcl::BooleanProperty<I>("HasAttachments", &I::HasAttachments, nullptr),
        vcl::BooleanProperty<I>("Flag", &I::Flag, nullptr),
    }};
    static const vcl::TClassInfo info{"TEmailViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TEmailViewItem>, &props};
    return &info;
}

std::unique_ptr<TViewItemCommander> TEmailViewItem::CreateCommander() {
    return CreateEmailCommander(*this);
}

void TEmailViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string path;
    if (!files::LoadItemDocument(*this, fields, path)) {
        return;
    }
    double sent = 0;
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const IndexEngine::TDesktopIndexCustomFieldInfo& field = fields.GetItem(i);
        switch (field.fieldID) {
            case Fields::kDisplayFolder:
                m_folder = TextOf(field.value);
                break;
            case Fields::kEmailType:
                m_type = IntegerOf(field.value, -1);
                break;
            case Fields::kEmailFrom:
                m_from = TextOf(field.value);
                break;
            case Fields::kEmailTo:
                m_to = TextOf(field.value);
                break;
            case Fields::kEmailSubject:
                m_subject = TextOf(field.value);
                break;
            case Fields::kEmailDateSent:
                sent = DateOf(field.value);
                break;
            case Fields::kEmailImportance:
                m_importance = IntegerOf(field.value, 1);
                break;
            case Fields::kEmailSentFromProfile:
                m_sentFromProfile = IntegerOf(field.value) != 0;
                break;
            case Fields::kEmailIsAttachment:
                m_isAttachment = IntegerOf(field.value) != 0;
                break;
            case Fields::kEmailAttachExt:
                m_attachExt = TextOf(field.value);
                break;
            case Fields::kEmailIsMessage:
                m_isMessage = IntegerOf(field.value) != 0;
                break;
            case Fields::kEmailDateReceived:
                m_date = DateOf(field.value);
                break;
            case Fields::kEmailOffline:
                m_offline = IntegerOf(field.value) != 0;
                break;
            case Fields::kEmailHasAttachments:
                m_hasAttachments = IntegerOf(field.value) != 0;
                break;
            case Fields::kEmailFlag:
                m_flag = IntegerOf(field.value) != 0;
                break;
            case Fields::kEmailOEIdentity:
                m_identity = TextOf(field.value);
                break;
            default:
                break;
        }
    }
    if (m_date == 0) {
        m_date = sent;
    }
    if (m_type == kOutlookExpressMail && m_identity.empty()) {
        m_folder =
            App::GetAppConfig().UserSection().GetString(App::UserKeys::InitialDefaultIdentity) +
            "\\" + m_folder;
    }
}

std::string TEmailViewItem::Subject() const {
    EnsureLoaded();
    return m_subject;
}

std::string TEmailViewItem::EmailProfile() const {
    EnsureLoaded();
    return m_sentFromProfile ? "To: " + m_to : kFromLabel + m_from;
}

std::string TEmailViewItem::EmailFrom() const {
    EnsureLoaded();
    return m_from;
}

std::string TEmailViewItem::EmailTo() const {
    EnsureLoaded();
    return m_to;
}

double TEmailViewItem::Date() const {
    EnsureLoaded();
    return m_date;
}

std::string TEmailViewItem::DateReceived() const {
    const double utc = Date();
    if (utc == 0) {
        return std::string();
    }
    const double local = Zem::UTCToLocalDateTimeDef(utc, 0);
    return local == 0 ? std::string() : toolkit::FormatDateTime("m/d/yyyy h:nn:ss AM/PM", local);
}

std::string TEmailViewItem::Folder() const {
    EnsureLoaded();
    return m_folder;
}

bool TEmailViewItem::IsAttachment() const {
    EnsureLoaded();
    return m_isAttachment;
}

std::int32_t TEmailViewItem::ImportanceValue() const {
    EnsureLoaded();
    return m_importance;
}

std::string TEmailViewItem::Importance() const {
    return ImportanceName(ImportanceValue());
}

bool TEmailViewItem::IsImportanceLowHigh() const {
    const std::int32_t importance = ImportanceValue();
    return importance == 0 || importance == 2;
}

bool TEmailViewItem::IsMessage() const {
    EnsureLoaded();
    return m_isMessage;
}

std::string TEmailViewItem::AttachmentExtension() const {
    EnsureLoaded();
    if (!m_isAttachment) {
        return std::string();
    }
    if (!m_attachExt.empty()) {
        return m_attachExt;
    }
    return m_isMessage ? ".msg" : kUnknownExtension;
}

bool TEmailViewItem::MailIsOffline() const {
    EnsureLoaded();
    return m_offline;
}

bool TEmailViewItem::HasAttachments() const {
    EnsureLoaded();
    return m_hasAttachments;
}

bool TEmailViewItem::Flag() const {
    EnsureLoaded();
    return m_flag;
}

std::vector<std::string> TEmailViewItem::AttachmentNames() {
    const std::int32_t client = MailClientOfLocation(URL());
    IndexEngine::TDesktopIndex* index = files::IndexOfItem(*this);
    if ((client != kThunderbirdMail && client != kEudoraMail) || index == nullptr ||
        (IsAttachment() && !IsMessage())) {
        return {};
    }
    const std::int32_t id = index->FindDocument(platform::Utf8ToUtf16(URL()));
    std::string data;
    double date = 0;
    std::u16string uri;
    if (id < 0 || !index->GetDocument(id, false, nullptr, data, true, date, uri)) {
        return {};
    }
    char kind = 0;
    std::vector<std::string> names;
    std::string body;
    if (!ParseStoredText(DecompressStoredText(data), kind, names, body)) {
        names.clear();
    }
    return names;
}

void TEmailViewItem::GetDetails2(std::string& text) {
    text = kFromLabel + EmailFrom();
}

void TEmailViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "email");
    TViewItem::GetProperties(list);
    AddProperty(list, "Subject", Subject());
    AddProperty(list, "EmailProfile", EmailProfile());
    AddProperty(list, "EmailFrom", EmailFrom());
    AddProperty(list, "EmailTo", EmailTo());
    AddProperty(list, "DateReceived", DateReceived());
    AddProperty(list, "Folder", Folder());
    AddProperty(list, "IsAttachment", IsAttachment() ? "True" : "False");
    AddProperty(list, "HasAttachments", HasAttachments() ? "True" : "False");
    AddProperty(list, "Importance", Importance());
    AddProperty(list, "Flag", Flag() ? "True" : "False");
}

bool TEmailViewItem::GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) {
    if (IsAttachment()) {
        const std::string extension = AttachmentExtension();
        if (extension == ".msg") {
            toolkit::LoadApplicationIcon(icon, kEmailAttachmentIcon, width, height);
        } else if (extension != kUnknownExtension) {
            toolkit::GetFileIcon("attachment" + extension, icon, width > 16 || height > 16);
        }
        if (icon.Empty()) {
            toolkit::LoadApplicationIcon(icon, kUnknownAttachmentIcon, height, height);
        }
    } else {
        toolkit::LoadApplicationIcon(icon, kEmailsIcon, width, height);
    }
    return !icon.Empty();
}

const TDetailsFrameClass* TEmailViewItem::GetDetailsFrameClass() {
    static const TDetailsFrameClassOf<TEmailDetailsFrm> cls;
    return &cls;
}

const TPreviewFrameClass* TEmailViewItem::GetPreviewFrameClass() {
    static const TPreviewFrameClassOf<TEmailPreviewFrm> cls;
    return &cls;
}

std::unique_ptr<TViewItemContentExtractor> TEmailViewItem::CreateContentExtractor() {
    const std::int32_t client = MailClientOfLocation(URL());
    if (client == kThunderbirdMail || client == kEudoraMail) {
        return std::make_unique<TMBOXEmailViewItemContentExtractor>(*this);
    }
    if (client == kOutlookExpressMail) {
        return std::make_unique<TOutlookExpressEmailViewItemContentExtractor>(*this);
    }
    if (client == kOutlookMail) {
        return std::make_unique<TOutlookEmailViewItemContentExtractor>(*this);
    }
    return nullptr;
}

void TEmailViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

void TEmailViewItem::GetActions(TContextualCommanderOperationList& list) {
    AddContextualCommanderOperation(list, kActionOpenMessage, kEmailsOpenIcon, "Open");
    AddContextualCommanderOperation(list, kActionOpenAttachment, kEmailAttachmentIcon,
                                    "Open attachment");
    AddContextualCommanderOperation(list, kActionReply, kEmailsReplyIcon, "Reply");
    AddContextualCommanderOperation(list, kActionForward, kEmailsForwardIcon, "Forward");
    AddContextualCommanderOperation(list, kActionOpenContainingMessage, kEmailsOpenIcon,
                                    "Open message");
    AddContextualCommanderOperation(list, kActionPrint, kPrinterIcon, "Print");
    AddContextualCommanderOperation(list, kActionDelete, kDeleteIcon, "Delete");
}

void TEmailViewItem::ShowPopupMenu(gui::TPoint screenPoint) {
    TViewItemCommanderPopupMenu menu(*this);
    menu.AddAction(kActionOpen, "&Open");
    menu.AddSeparator();
    menu.AddAction(kActionReply, "&Reply");
    menu.AddAction(kActionForward, "&Forward");
    menu.AddSeparator();
    menu.AddAction(kActionPrint, "&Print");
    menu.AddAction(kActionDelete, "&Delete");
    menu.Popup(screenPoint);
}

void TEmailViewItem::HandleKeyDown(TKeyMessage& msg, bool& handled) {
    if ((msg.shift & gui::ssCtrl) == 0 || (msg.key != kVkLetterF && msg.key != kVkLetterR)) {
        return;
    }
    const std::int32_t action = msg.key == kVkLetterF ? kActionForward : kActionReply;
    if (CanExecuteAction(action)) {
        TActionResult ignored;
        RunAction(action, ignored);
        handled = true;
    }
}

bool TEmailViewItem::StartDrag() {
    if (!CanExecuteAction(kActionSaveToTemp)) {
        return false;
    }
    TActionResult path;
    RunAction(kActionSaveToTemp, path);
    if (path.empty()) {
        return false;
    }
    DragFiles({path});
    return true;
}

void TEmailViewItem::Refresh() {
    TViewItem::Refresh();
    auto* frame = dynamic_cast<TEmailSearchFrm*>(SearchFrame());
    if (frame != nullptr && frame->ArrangeBy() == kArrangeByDate) {
        frame->LoadItemFields(*this);
    }
}

// ---- TEmailsTableBuilder ----

void TEmailsTableBuilder::SetupContentObject(toolkit::TBuilderCallbackObject& callback) {
    const std::string& tag = callback.contentObject->tag;
    const bool importance = toolkit::EqualsIgnoreCase(tag, "importanceicon");
    if (!importance && !toolkit::EqualsIgnoreCase(tag, "attachmenticon")) {
        TItemTableBuilder<TEmailViewItem>::SetupContentObject(callback);
        return;
    }
    TZemPublishedTableBuilder::SetupContentObject(callback);
    auto* object = GetBuilderGraphicalObject<toolkit::TIconGraphicalObject>(callback);
    object->iconWidth = 16;
    object->iconHeight = 16;
    object->icon = std::make_unique<gui::TIcon>();
    auto* mail = dynamic_cast<TEmailViewItem*>(GetCurrentObject());
    if (measuring || BuildingGroupRow() || mail == nullptr) {
        return;
    }
    if (importance) {
        const std::int32_t value = mail->ImportanceValue();
        if (value == 0 || value == 2) {
            toolkit::LoadApplicationIcon(
                *object->icon, value == 0 ? kImportanceLowIcon : kImportanceHighIcon, 16, 16);
        }
    } else if (mail->HasAttachments()) {
        toolkit::LoadApplicationIcon(*object->icon, kUnknownAttachmentIcon, 16, 16);
    }
}

// ---- TEmailViewItemCommander ----

bool TEmailViewItemCommander::CanExecute(std::int32_t actionId, const TActionArgs& args) {
    TEmailViewItem& item = EmailItem();
    switch (actionId) {
        case kActionOpenMessage:
            return item.IsMessage() && !item.IsAttachment() && CanExecute(kActionOpen, args);
        case kActionOpenAttachment:
            return item.IsAttachment() && CanExecute(kActionOpen, args);
        default:
            // No client behind the result: nothing it could open.
            return false;
    }
}

void TEmailViewItemCommander::Execute(std::int32_t actionId, TActionResult& result,
                                      const TActionArgs& args) {
    if (actionId == kActionOpenMessage || actionId == kActionOpenAttachment) {
        if (CanExecute(actionId, args)) {
            Execute(kActionOpen, result, args);
        }
    }
}

// ---- TEmailSearchFrm ----

TEmailSearchFrm::TEmailSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment),
      m_folderPicker(std::make_unique<TZemOutlookFoldersComboBox>()) {
    RegisterEmailViewItem();
    LoadSearchButton();
    m_folderPicker->SetBounds(0, 0, 220, 22);
    m_folderPicker->SetSelectedFolder(kAnyFolderCaption);
    m_folderPicker->chooseByDblClick = false;
    m_folderPicker->onChange = [this](toolkit::TCustomFlatComboBox&) {
        OnQueryTyping(false, std::string());
    };
}

const TSearchFrameClass& TEmailSearchFrm::FrameClass() const {
    return EmailSearchFrameClass();
}

void TEmailSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    RegisterSearchControl(m_subjectSearchListFrm);
    RegisterSearchControl(m_fromSearchListFrm);
    RegisterSearchControl(m_toSearchListFrm);
    RegisterSearchControl(m_dateSearchFrm);
    const double now = Zem::NowLocal();
    m_dateSearchFrm.SetRange(2, 2958446, now, now);
    ArrangeGroupBoxes();
    m_optionsLink.ShowAsStored();
    m_searchInAttachments = UserSettings().GetBoolean(App::UserKeys::EmailsSearchInAttachments);
    m_folderPicker->treeViewHeight =
        UserSettings().GetInteger(App::UserKeys::OutlookFolderTreeViewHeight);
    m_folderPicker->treeViewWidth =
        UserSettings().GetInteger(App::UserKeys::OutlookFolderTreeViewWidth);
    SetHighlightCustomFieldNames(
        {FieldNames::kEmailFrom, FieldNames::kEmailTo, FieldNames::kEmailSubject});
    m_initialized = true;
}

void TEmailSearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kEmailsTopic);
}

void TEmailSearchFrm::Deactivate() {
    TBaseResultSearchFrm::Deactivate();
    UserSettings().SetInteger(App::UserKeys::OutlookFolderTreeViewHeight,
                              m_folderPicker->treeViewHeight);
    UserSettings().SetInteger(App::UserKeys::OutlookFolderTreeViewWidth,
                              m_folderPicker->treeViewWidth);
}

bool TEmailSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kEmailsTopic);
    return true;
}

void TEmailSearchFrm::SetQueryText(const std::string& text) {
    IndexEngine::TTokenList tokens;
    if (IndexEngine::TokenizeQuery(text, tokens) && tokens.size() == 1) {
        auto* field = dynamic_cast<const IndexEngine::TCustomFieldToken*>(tokens.front().get());
        if (field != nullptr && field->FieldName() == FieldNames::kEmailFrom &&
            !field->Value().empty()) {
            QuerySearchListFrm().SetText(std::string());
            m_fromSearchListFrm.SetText(field->Value());
            // The sender narrows the search: it shows (no criterion filters unseen), for this
            // time only.
            if (!FindGroupBox().visible) {
                m_optionsLink.Show(true);
            }
            SaveSearchHistory();
            ScheduleSearch(0, false);
            return;
        }
    }
    TBaseResultSearchFrm::SetQueryText(text);
}

void TEmailSearchFrm::BuildIndexQuery(std::string& query) {
    std::vector<IndexEngine::TQueryCriterion> criteria;
    criteria.push_back({FieldNames::kTopic, std::to_string(kEmailsTopic), false, true, false});
    criteria.push_back({FieldNames::kEmailFrom, m_fromSearchListFrm.GetText(), true, true, false});
    criteria.push_back({FieldNames::kEmailTo, m_toSearchListFrm.GetText(), true, true, false});
    criteria.push_back(
        {FieldNames::kEmailSubject, m_subjectSearchListFrm.GetText(), true, true, false});
    criteria.push_back(
        {FieldNames::kEmailImportance, ImportanceCriterion(m_importanceIndex), false, true, false});
    const std::string folder = FolderCriterion();
    criteria.push_back({FieldNames::kDocLocation, folder, false, true, false});
    criteria.push_back({FieldNames::kEmailIsAttachment, m_searchInAttachments ? std::string() : "0",
                        false, true, false});
    criteria.push_back({FieldNames::kEmailType, MailClientCriterion(), false, true, false});
    const std::string identity = m_folderPicker->IdentityName();
    criteria.push_back({FieldNames::kEmailOEIdentity, identity, false, true, false});
    const std::string freeText = QuerySearchListFrm().GetText();
    // The initial identity's messages indexed before identities were recorded carry none.
    const std::string withLegacy =
        Crawlers::BuildDefaultIdentityClause(identity, folder, freeText, criteria);
    query =
        withLegacy.empty() ? IndexEngine::ComposeQuery(freeText, criteria) : "(" + withLegacy + ")";
    query = m_dateSearchFrm.AppendClause(query, FieldNames::kEmailDateReceived);
}

std::string TEmailSearchFrm::FolderCriterion() {
    const std::string text = m_folderPicker->Text();
    for (const char* whole : {kAnyFolderCaption, kOutlookCaption, kOutlookExpressCaption,
                              kThunderbirdCaption, kEudoraCaption}) {
        if (text == whole) {
            return std::string();
        }
    }
    // Thunderbird and Eudora messages lie under their mailbox file, not their display path.
    if (!m_folderPicker->FolderLocation().empty()) {
        return m_folderPicker->FolderLocation();
    }
    // Outlook's folder paths end with their backslash already.
    std::string path = m_folderPicker->FolderPath();
    // An identity of the 5.x client as a whole: its messages in every folder.
    if (path.empty() && !m_folderPicker->IdentityName().empty()) {
        return std::string();
    }
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    return path;
}

std::string TEmailSearchFrm::MailClientCriterion() {
    const std::string text = m_folderPicker->Text();
    if (text == kOutlookCaption) {
        return std::to_string(kOutlookMail);
    }
    if (text == kOutlookExpressCaption) {
        return std::to_string(kOutlookExpressMail);
    }
    if (text == kThunderbirdCaption) {
        return std::to_string(kThunderbirdMail);
    }
    if (text == kEudoraCaption) {
        return std::to_string(kEudoraMail);
    }
    return std::string();
}

void TEmailSearchFrm::GetLayoutTableDefinition(std::string& text) {
    text = LayoutType() == TLayoutType::ltStandard ? kStandardLayout : kDetailedLayout;
}

toolkit::TZemCustomViewTableBuilderClass TEmailSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TEmailsTableBuilder>();
}

const void* TEmailSearchFrm::GetTableBuilderIdentity() const {
    static const char identity = 0;
    return &identity;
}

void TEmailSearchFrm::ResetSearchControls() {
    TBaseResultSearchFrm::ResetSearchControls();
    m_folderPicker->ResetToAny();
    m_importanceIndex = 0;
    ArrangeGroupBoxes();
}

bool TEmailSearchFrm::SearchControlsAreEmpty() {
    return TBaseResultSearchFrm::SearchControlsAreEmpty() &&
           m_folderPicker->Text() == kAnyFolderCaption && m_importanceIndex == 0;
}

void TEmailSearchFrm::SetImportanceIndex(std::int32_t index) {
    m_importanceIndex = index >= 0 && index <= 3 ? index : 0;
    OnQueryTyping(false, std::string());
}

void TEmailSearchFrm::SetSearchInAttachments(bool search) {
    m_searchInAttachments = search;
    if (m_initialized) {
        OnQueryTyping(false, std::string());
        UserSettings().SetBoolean(App::UserKeys::EmailsSearchInAttachments, search);
    }
}

std::int32_t TEmailSearchFrm::SetArrangeBy(std::int32_t code) {
    switch (code) {
        case kArrangeByFolder:
        case kArrangeByDate:
        case kArrangeByFrom:
        case kArrangeByTo:
        case kArrangeBySubject:
        case kArrangeByType:
        case kArrangeByImportance:
            break;
        default:
            code = kArrangeByDate;
    }
    return TBaseResultSearchFrm::SetArrangeBy(code);
}

void TEmailSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Date", kArrangeByDate);
    AddArrangeByItem("F&rom", kArrangeByFrom);
    AddArrangeByItem("&Folder", kArrangeByFolder);
    AddArrangeByItem("&To", kArrangeByTo);
    AddArrangeByItem("&Subject", kArrangeBySubject);
    AddArrangeByItem("T&ype", kArrangeByType);
    AddArrangeByItem("&Importance", kArrangeByImportance);
}

std::string TEmailSearchFrm::ArrangeByWord(std::int32_t code) {
    switch (code) {
        case kArrangeByFolder:
            return "folder";
        case kArrangeByFrom:
            return "from";
        case kArrangeByTo:
            return "to";
        case kArrangeBySubject:
            return "subject";
        case kArrangeByType:
            return "type";
        case kArrangeByImportance:
            return "importance";
        default:
            return "date";
    }
}

void TEmailSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    const std::int32_t code = ArrangeBy();
    std::int32_t field = -1;
    const char* label = "";
    switch (code) {
        case kArrangeByFolder:
            field = Fields::kDisplayFolder, label = "Folder: ";
            break;
        case kArrangeByFrom:
            field = Fields::kEmailFrom, label = "From: ";
            break;
        case kArrangeByTo:
            field = Fields::kEmailTo, label = "To: ";
            break;
        case kArrangeBySubject:
            field = Fields::kEmailSubject, label = "Subject: ";
            break;
        case kArrangeByType:
            field = Fields::kEmailIsMessage, label = "Type: ";
            break;
        case kArrangeByImportance:
            field = Fields::kEmailImportance, label = "Importance: ";
            break;
        default:
            label = "Date: ";
            break;
    }
    std::vector<std::int32_t> wanted{Fields::kEmailDateReceived};
    if (field >= 0) {
        wanted.push_back(field);
    }
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index->GetDocumentFields(item.DocumentId(), true, values, wanted, data, false, date,
                                  uri)) {
        return;
    }
    double received = 0;
    const IndexEngine::TFieldValue* value = nullptr;
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& info : values) {
        if (info.fieldID == Fields::kEmailDateReceived) {
            received = DateOf(info.value);
        } else if (info.fieldID == field) {
            value = &info.value;
        }
    }
    const std::int32_t key = DateKey(received);
    if (code == kArrangeByDate) {
        const double local = received == 0 ? 0 : Zem::UTCToLocalDateTimeDef(received, 0);
        item.SetGroupIdentifier(label + GetDateGroupCaption(local, Environment().NowLocal()));
        item.sortedFieldInt = key;
        return;
    }
    item.sortedFieldInt2 = key;
    const std::string name = NamePart(platform::Utf16ToUtf8(uri));
    if (code == kArrangeByType) {
        const bool message = value != nullptr && IntegerOf(*value) != 0;
        const std::string type = message ? kMessageText : kAttachmentText;
        item.SetGroupIdentifier(label + type);
        item.sortedFieldText = type;
        return;
    }
    if (code == kArrangeByImportance) {
        const std::int32_t importance = value != nullptr ? IntegerOf(*value, 1) : 1;
        std::string importanceName = ImportanceName(importance);
        if (importanceName.empty()) {
            importanceName = kUnknownValue;
        }
        item.SetGroupIdentifier(label + importanceName);
        item.sortedFieldText = importanceName + " " + name;
        item.sortedFieldInt = importance;
        return;
    }
    std::string text = value != nullptr ? IndexEngine::TrimText(TextOf(*value)) : std::string();
    if (code == kArrangeBySubject) {
        text = CleanSubject(text);
    }
    if (code == kArrangeByFolder) {
        item.SetGroupIdentifier(label + text);
        item.sortedFieldText = text;
        return;
    }
    if (text.empty()) {
        item.SetGroupIdentifier(std::string(label) + kUnknownValue);
        item.sortedFieldInt = -1;
        item.sortedFieldText =
            code == kArrangeBySubject ? std::string(kUnknownValue) : kUnknownValue + (" " + name);
        return;
    }
    item.SetGroupIdentifier(label + text);
    item.sortedFieldText = text;
}

bool TEmailSearchFrm::IsIndexingDisabled() {
    App::TAppConfigUserConfigSection& settings = UserSettings();
    // A client counts only when it is there and its mail is to be indexed.
    const bool anyEnabledClient =
        (Crawlers::IsOutlookAvailable() && settings.GetBoolean(App::UserKeys::IndexOutlookMails)) ||
        (Crawlers::IsOutlookExpressAvailable() &&
         settings.GetBoolean(App::UserKeys::IndexOutlookExpressMails)) ||
        (Readers::IsThunderbirdMailAvailable() &&
         settings.GetBoolean(App::UserKeys::IndexThunderbirdMails)) ||
        (Readers::IsEudoraAvailable() && settings.GetBoolean(App::UserKeys::IndexEudoraMails));
    return !anyEnabledClient;
}

void TEmailSearchFrm::LoadSearchHistory() {
    TBaseResultSearchFrm::LoadSearchHistory();
    m_searchInAttachments = UserSettings().GetBoolean(App::UserKeys::EmailsSearchInAttachments);
}

void TEmailSearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    auto* item = dynamic_cast<TEmailViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    if (LayoutType() == TLayoutType::ltStandard) {
        text = item->Subject() + " - " + item->EmailProfile() + ", " + item->DateReceived();
        return;
    }
    text = item->Subject() + " - " + item->EmailProfile() + ", " + item->DateReceived() + " in " +
           item->Folder();
    if (item->HasAttachments()) {
        text += " (with attachments)";
    }
    if (item->Flag()) {
        text += " (flagged)";
    }
    if (item->IsImportanceLowHigh()) {
        text += item->ImportanceValue() == 0 ? " (low importance)" : " (high importance)";
    }
}

void TEmailSearchFrm::ArrangeGroupBoxes() {
    FindGroupBox().height = m_dateTop + m_dateHeight + 10;
    TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TEmailSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(FindGroupBox().headerIcon, kEmailsIcon, 16, 16);
}

// ---- the class ----

constexpr TCategoryFrameRow kEmailFrameRow{
    .topic = kEmailsTopic,
    .className = "TEmailSearchFrm",
    .categoryName = "emails",
    .tabCaption = "&E-mails",
    .tabOrder = 160,
    .showTabKey = App::UserKeys::ShowTabEmails,
    .create = &files::CreateOverDefaultEnvironment<TEmailSearchFrm>};

TEmailSearchFrameClass::TEmailSearchFrameClass() : TCategoryFrameClass(kEmailFrameRow) {}

bool TEmailSearchFrameClass::GetTopicClause(std::string& clause) const {
    const bool attachments =
        App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::EmailsSearchInAttachments);
    clause = IndexEngine::ComposeQuery(
        std::string(),
        {{FieldNames::kTopic, std::to_string(kEmailsTopic), false, true, false},
         {FieldNames::kEmailIsAttachment, attachments ? std::string() : "0", false, true, false}});
    return true;
}

const TEmailSearchFrameClass& EmailSearchFrameClass() {
    static const TEmailSearchFrameClass cls;
    return cls;
}

void RegisterEmailViewItem() {
    files::RegisterViewItemOnce<TEmailViewItem>(kEmailsTopic);
    // The message's own pictures first, then those of the Outlook message the details hold.
    AddPreviewScheme(kInlineImageScheme, [](const std::string& url, std::string& mimeType,
                                            std::string& data) {
        return ServeInlineImage(url, mimeType, data) || ServeDetailsAttachment(url, mimeType, data);
    });
}

// ---- TEmailPreviewFrm ----

bool SkipAttachmentFlag(vcl::TStream& stream) {
    const std::int64_t start = stream.GetPosition();
    if (stream.GetSize() - start < kAttachmentFlagSize) {
        return false;
    }
    unsigned char bytes[4] = {};
    stream.Read(bytes, 4);
    if (bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0 && (bytes[0] == 0 || bytes[0] == 1)) {
        return true;
    }
    stream.SetPosition(start);
    return false;
}

void TEmailPreviewFrm::PreviewReady(vcl::TStream& stream, TPreviewStatus status,
                                    const std::string& mimeType) {
    auto* mail = dynamic_cast<TEmailViewItem*>(Item().get());
    if (status == kPreviewShown && mail != nullptr && mail->IsAttachment() && !mail->IsMessage()) {
        SkipAttachmentFlag(stream);
    }
    TPreviewBrowserFrm::PreviewReady(stream, status, mimeType);
}

}  // namespace search::email
