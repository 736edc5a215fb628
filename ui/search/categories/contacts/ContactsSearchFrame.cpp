#include "search/categories/contacts/ContactsSearchFrame.h"

#include "Zem/HtmlEscapes.h"
#include "index/DesktopIndex.h"
#include "index/FieldSchema.h"
#include "index/QueryComposer.h"
#include "index/QueryTokenizer.h"
#include "platform/Utf16.h"
#include "search/ContextualCommanderOperation.h"
#include "search/DesktopClipboard.h"
#include "search/ShellOpen.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "toolkit/images/ShellIcons.h"

namespace search::contacts {
namespace {

namespace Fields = IndexEngine::Fields;
namespace FieldNames = IndexEngine::FieldNames;

constexpr std::int32_t kEmailsIcon = 6;
constexpr std::int32_t kRunIcon = 15;

const char kTipDefinition[] =
    "<table border=5 cellspacing=5 valign=middle>\r\n<col width=20><col width=50><col "
    "maxwidth=400>\r\n"
    "<tr>\r\n  <td rowspan=5 valign=top><itemicon transparent>\r\n"
    "  <td colspan=2 style=[fsBold] color=clInfoText maxwidth=400><property name=Contact>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Email:\r\n  <td color=clInfoText><property "
    "name=Email>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Home:\r\n  <td color=clInfoText><property "
    "name=HomePhone>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Business:\r\n  <td color=clInfoText><property "
    "name=BusinessPhone>\r\n"
    "<tr>\r\n  <td color=[clGrayText,clInfoText]>Folder:\r\n  <td color=clInfoText><property "
    "name=Folder>\r\n"
    "</table>";

const char kUngroupedStandard[] =
    "<table border=2 cellspacing=0>\r\n"
    "<col width=20 scaled><col width=3*><col width=10 scaled><col width=2*><col width=10 "
    "scaled><col width=2*>\r\n"
    "<tr>\r\n  <td><itemicon transparent>\r\n  <td><property name=Contact>\r\n  <td>\r\n"
    "  <td color=clGray><property name=Folder>\r\n  <td>\r\n"
    "  <td color=clGray align=\"right\"><property name=Email>\r\n</table>";
const char kUngroupedDetailed[] =
    "<table border=4 cellspacing=0>\r\n"
    "<col width=20 scaled><col width=3*><col width=10 scaled><col width=2*><col width=10 "
    "scaled><col width=2*>\r\n"
    "<tr>\r\n  <td rowspan=2><itemicon transparent>\r\n  <td style=[fsBold]><property "
    "name=Contact>\r\n"
    "  <td rowspan=2>\r\n  <td color=clGray><property name=HomePhone>\r\n  <td rowspan=2>\r\n"
    "  <td color=clGray align=\"right\"><property name=Email>\r\n<tr>\r\n"
    "  <td color=clGray><property name=Folder>\r\n  <td color=clGray><property "
    "name=BusinessPhone>\r\n</table>";
const char kGroupedStandard[] =
    "<table border=2 cellspacing=0>\r\n<col width=14 scaled><col width=20 scaled><col "
    "width=2*><col width=*>\r\n"
    "<tr>\r\n  <td>\r\n  <td><itemicon transparent>\r\n  <td><property name=Contact>\r\n"
    "  <td color=clGray align=\"right\"><property name=Email>\r\n</table>";
const char kGroupedDetailed[] =
    "<table border=4 cellspacing=0>\r\n<col width=14 scaled><col width=20 scaled><col "
    "width=2*><col width=*>\r\n"
    "<tr>\r\n  <td>\r\n  <td rowspan=\"2\"><itemicon transparent>\r\n  <td "
    "style=[fsBold]><property name=Contact>\r\n"
    "  <td color=clGray align=\"right\"><property name=HomePhone>\r\n<tr>\r\n  <td>\r\n"
    "  <td color=clGray><property name=Email>\r\n  <td color=clGray align=\"right\"><property "
    "name=BusinessPhone>\r\n"
    "</table>";

std::string TrimRightLines(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string FormatAddress(const std::string& street, const std::string& city,
                          const std::string& state, const std::string& postalCode,
                          const std::string& country) {
    std::string text;
    if (!street.empty()) {
        text += street + "\r\n";
    }
    std::string line = !city.empty() && !state.empty() ? city + ", " + state : city + state;
    if (!line.empty()) {
        text += IndexEngine::TrimText(line + "   " + postalCode) + "\r\n";
    }
    if (!country.empty()) {
        text += country + "\r\n";
    }
    return TrimRightLines(text);
}

std::string ContactSourceLabel(std::int32_t type) {
    switch (type) {
        case ctWab:
            return "Address book contact";
        case ctOutlook:
            return "Outlook contact";
        case ctThunderbird:
            return "Thunderbird contact";
        default:
            return std::string();
    }
}

// ---- TContactsViewItem ----

vcl::TClass TContactsViewItem::StaticClass() {
    using I = TContactsViewItem;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<I>("Contact", &I::Contact, nullptr),
        vcl::StringProperty<I>("CompanyName", &I::CompanyName, nullptr),
        vcl::StringProperty<I>("JobTitle", &I::JobTitle, nullptr),
        vcl::StringProperty<I>("Email", &I::Email, nullptr),
        vcl::StringProperty<I>("BusinessPhone", &I::BusinessPhone, nullptr),
        vcl::StringProperty<I>("HomePhone", &I::HomePhone, nullptr),
        vcl::StringProperty<I>("SigninName", &I::SigninName, nullptr),
        vcl::StringProperty<I>("Folder", &I::Folder, nullptr),
        vcl::IntegerProperty<I, std::int32_t>("ContactType", &I::ContactType, nullptr),
        vcl::StringProperty<I>("UniqueID", &I::UniqueID, nullptr),
        vcl::StringProperty<I>("StoreID", &I::StoreID, nullptr),
    }};
    static const vcl::TClassInfo info{"TContactsViewItem", TViewItem::StaticClass(),
                                      vcl::TConstructorKind::kVirtual,
                                      &vcl::ConstructVirtual<TContactsViewItem>, &props};
    return &info;
}

std::unique_ptr<TViewItemCommander> TContactsViewItem::CreateCommander() {
    return std::make_unique<TContactViewItemCommander>(*this);
}

void TContactsViewItem::LoadFields() {
    TViewItem::LoadFields();
    IndexEngine::TDesktopIndexCustomFieldsList fields;
    std::string path;
    if (!files::LoadItemDocument(*this, fields, path)) {
        return;
    }
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        const IndexEngine::TDesktopIndexCustomFieldInfo& field = fields.GetItem(i);
        if (field.fieldID == Fields::kContactType) {
            if (std::holds_alternative<std::int32_t>(field.value)) {
                m_type = std::get<std::int32_t>(field.value);
            }
            continue;
        }
        std::u16string text;
        if (IndexEngine::GetStoredText(field.value, text)) {
            m_texts.emplace_back(field.fieldID, platform::Utf16ToUtf8(text));
        }
    }
}

std::string TContactsViewItem::Text(std::int32_t fieldID) const {
    EnsureLoaded();
    for (const auto& [id, text] : m_texts) {
        if (id == fieldID) {
            return text;
        }
    }
    return std::string();
}

std::string TContactsViewItem::Contact() const {
    return Text(Fields::kContactName);
}
std::string TContactsViewItem::CompanyName() const {
    return Text(Fields::kContactCompanyName);
}
std::string TContactsViewItem::JobTitle() const {
    return Text(Fields::kContactJobTitle);
}
std::string TContactsViewItem::Email() const {
    return Text(Fields::kContactEmail);
}
std::string TContactsViewItem::BusinessPhone() const {
    return Text(Fields::kContactWorkPhone);
}
std::string TContactsViewItem::HomePhone() const {
    return Text(Fields::kContactHomePhone);
}
std::string TContactsViewItem::MobilePhone() const {
    return Text(Fields::kContactCellPhone);
}
std::string TContactsViewItem::BusinessFax() const {
    return Text(Fields::kContactWorkFax);
}
std::string TContactsViewItem::SigninName() const {
    return Text(Fields::kContactSigninName);
}
std::string TContactsViewItem::Folder() const {
    return Text(Fields::kDisplayFolder);
}
std::string TContactsViewItem::StoreID() const {
    return Text(Fields::kContactStoreID);
}

std::int32_t TContactsViewItem::ContactType() const {
    EnsureLoaded();
    return m_type;
}

std::string TContactsViewItem::UniqueID() const {
    const std::int32_t type = ContactType();
    const std::string url = const_cast<TContactsViewItem*>(this)->URL();
    const std::size_t prefix = type == ctMsn ? 3 : type == ctWab ? 3 : type == ctOutlook ? 14 : 0;
    return url.size() >= prefix ? url.substr(prefix) : std::string();
}

std::string TContactsViewItem::HomeAddress() const {
    const std::string display = Text(Fields::kContactHomeDisplayAddress);
    return !display.empty()
               ? display
               : FormatAddress(Text(Fields::kContactHomeStreetAddress),
                               Text(Fields::kContactHomeCity), Text(Fields::kContactHomeState),
                               Text(Fields::kContactHomePostalCode),
                               Text(Fields::kContactHomeCountry));
}

std::string TContactsViewItem::BusinessAddress() const {
    const std::string display = Text(Fields::kContactWorkDisplayAddress);
    return !display.empty()
               ? display
               : FormatAddress(Text(Fields::kContactWorkStreetAddress),
                               Text(Fields::kContactWorkCity), Text(Fields::kContactWorkState),
                               Text(Fields::kContactWorkPostalCode),
                               Text(Fields::kContactWorkCountry));
}

void TContactsViewItem::GetProperties(TItemPropertyList& list) {
    AddProperty(list, "Type", "contact");
    TViewItem::GetProperties(list);
    AddProperty(list, "Contact", Contact());
    AddProperty(list, "Email", Email());
    AddProperty(list, "BusinessPhone", BusinessPhone());
    AddProperty(list, "HomePhone", HomePhone());
    AddProperty(list, "MobilePhone", MobilePhone());
    AddProperty(list, "SigninName", SigninName());
    AddProperty(list, "CompanyName", CompanyName());
    AddProperty(list, "HomeAddress", HomeAddress());
    AddProperty(list, "BusinessAddress", BusinessAddress());
    AddProperty(list, "Folder", Folder());
}

void TContactsViewItem::GetTableDefinition(std::string& text) {
    text = kTipDefinition;
}

void TContactsViewItem::GetActions(TContextualCommanderOperationList& list) {
    AddContextualCommanderOperation(list, kActionOpen, kRunIcon, "Open");
    AddContextualCommanderOperation(list, kActionNewMessage, kEmailsIcon, "New message");
    AddContextualCommanderOperation(list, kActionFindReceivedEmails, kEmailsIcon,
                                    "Find e-mails from");
}

void TContactsViewItem::ShowPopupMenu(gui::TPoint screenPoint) {
    TViewItemCommanderPopupMenu menu(*this);
    menu.AddAction(kActionOpen, "&Open");
    menu.AddSeparator();
    menu.AddAction(kActionNewMessage, "&New message");
    menu.AddAction(kActionFindReceivedEmails, "&Find e-mails from");
    menu.AddSeparator();
    menu.AddAction(kActionCopy, "&Copy");
    menu.Popup(screenPoint);
}

// ---- TContactViewItemCommander ----

bool TContactViewItemCommander::CanExecute(std::int32_t actionId, const TActionArgs&) {
    switch (actionId) {
        case kActionOpen:
            // The address book and Outlook that would show the contact are not on this system.
            return false;
        case kActionCopy:
        case kActionNewMessage:
        case kActionFindReceivedEmails:
            return !ContactItem().Email().empty();
        default:
            return false;
    }
}

void TContactViewItemCommander::Execute(std::int32_t actionId, TActionResult&,
                                        const TActionArgs& args) {
    if (!CanExecute(actionId, args)) {
        return;
    }
    const std::string email = ContactItem().Email();
    switch (actionId) {
        case kActionCopy:
            CopyTextToClipboard(email);
            break;
        case kActionNewMessage:
            ShellOpen("mailto:" + email);
            break;
        case kActionFindReceivedEmails:
            FindReceivedEmails();
            break;
        default:
            break;
    }
}

void TContactViewItemCommander::FindReceivedEmails() {
    TSearchFrm* frame = ContactItem().SearchFrame();
    if (frame != nullptr) {
        frame->SearchInCategory(
            "emails", "@EmailFrom=" + IndexEngine::QuoteClauseValue(ContactItem().Email()));
    }
}

// ---- TContactPreviewFrm ----

namespace {

// A text as HTML, its line breaks kept.
std::string HtmlLines(const std::string& text) {
    std::string html;
    for (const char c : Zem::EscapeMarkup(text, Zem::kEscapeApostrophe)) {
        if (c == '\n') {
            html += "<br>";
        } else if (c != '\r') {
            html += c;
        }
    }
    return html;
}

std::string Row(const char* label, const std::string& value) {
    return std::string("<tr><td style=\"color:#808080\">") + label + "</td><td><b>" +
           HtmlLines(value) + "</b></td></tr>";
}

}  // namespace

std::string ContactPreviewPage(const TContactsViewItem& contact) {
    const std::string home = contact.HomeAddress();
    const std::string business = contact.BusinessAddress();
    const bool showHome = !home.empty() || business.empty();
    return "<html><body style=\"font-family:verdana,arial;font-size:9pt;margin:10px\"><table "
           "cellspacing=10><tr>"
           "<td valign=top><table><tr><td colspan=2><b>General</b></td></tr>" +
           Row("Full name:", contact.Contact()) + Row("Company:", contact.CompanyName()) +
           Row("Title:", contact.JobTitle()) + Row("Email:", contact.Email()) +
           "</table></td><td valign=top><table><tr><td><b>" +
           (showHome ? "Home address" : "Business address") + "</b></td></tr><tr><td>" +
           HtmlLines(showHome ? home : business) +
           "</td></tr></table></td><td valign=top><table><tr><td colspan=2><b>Phone "
           "numbers</b></td></tr>" +
           Row("Home:", contact.HomePhone()) + Row("Business:", contact.BusinessPhone()) +
           Row("Mobile:", contact.MobilePhone()) + Row("Fax:", contact.BusinessFax()) +
           "</table></td></tr></table></body></html>";
}

TPreviewStatus TContactPreviewFrm::StartPreview(const std::shared_ptr<TViewItem>& item) {
    auto* contact = dynamic_cast<TContactsViewItem*>(item.get());
    if (contact == nullptr || !CanStartPreview()) {
        return kPreviewFailed;
    }
    Browser().LoadHtml(ContactPreviewPage(*contact));
    return kPreviewShown;
}

// ---- TContactDetailsFrm ----

TContactDetailsFrm::TContactDetailsFrm() : TPanelDetailsFrm({""}, {"Folder:"}) {}

void TContactDetailsFrm::ShowItem(TViewItem& item) {
    auto* contact = dynamic_cast<TContactsViewItem*>(&item);
    std::string link = contact != nullptr ? contact->Email() : std::string();
    if (link.empty() && contact != nullptr) {
        link = contact->Contact();
    }
    ShowDetailText(EmailEdt(), link);
    ShowDetailText(FolderEdt(), contact != nullptr ? contact->Folder() : std::string());
}

// ---- TContactsSearchFrm ----

TContactsSearchFrm::TContactsSearchFrm(vcl::TObject* owner, TSearchEnvironment& environment)
    : TBaseResultSearchFrm(owner, environment) {
    RegisterContactsViewItem();
    LoadSearchButton();
}

const TSearchFrameClass& TContactsSearchFrm::FrameClass() const {
    return ContactsSearchFrameClass();
}

void TContactsSearchFrm::InitializeFrame() {
    TBaseResultSearchFrm::InitializeFrame();
    RegisterSearchControl(m_contactNameSearchListFrm);
    RegisterSearchControl(m_companySearchListFrm);
    ArrangeGroupBoxes();
    m_optionsLink.ShowAsStored();
    SetHighlightCustomFieldNames(
        {FieldNames::kContactCompanyName, FieldNames::kContactFullName, FieldNames::kContactName});
}

void TContactsSearchFrm::Activate(TSearchFrm* previousFrame) {
    TBaseResultSearchFrm::Activate(previousFrame);
    Environment().PrioritizeTopic(kContactsTopic);
}

bool TContactsSearchFrm::RefreshResults() {
    Environment().RequestCategoryRefresh(kContactsTopic);
    return true;
}

void TContactsSearchFrm::BuildIndexQuery(std::string& query) {
    std::vector<IndexEngine::TQueryCriterion> criteria;
    criteria.push_back({FieldNames::kTopic, std::to_string(kContactsTopic), false, true, false});
    criteria.push_back(
        {FieldNames::kContactCompanyName, m_companySearchListFrm.GetText(), true, true, false});
    query = IndexEngine::ComposeQuery(QuerySearchListFrm().GetText(), criteria);
    const std::string name = m_contactNameSearchListFrm.GetText();
    if (!name.empty()) {
        query =
            "(" + query + ") and ((" +
            IndexEngine::ComposeFieldCriterion(FieldNames::kContactFullName, name, true, false,
                                               true) +
            ") OR (" +
            IndexEngine::ComposeFieldCriterion(FieldNames::kContactName, name, true, false, true) +
            "))";
    }
}

void TContactsSearchFrm::GetLayoutTableDefinition(std::string& text) {
    const bool grouped = Grouped();
    const bool standard = LayoutType() == TLayoutType::ltStandard;
    if (grouped) {
        text = standard ? kGroupedStandard : kGroupedDetailed;
    } else {
        text = standard ? kUngroupedStandard : kUngroupedDetailed;
    }
}

toolkit::TZemCustomViewTableBuilderClass TContactsSearchFrm::GetTableBuilderClass() {
    return toolkit::TableBuilderClass<TContactsTableBuilder>();
}

const void* TContactsSearchFrm::GetTableBuilderIdentity() const {
    static const char identity = 0;
    return &identity;
}

std::int32_t TContactsSearchFrm::SetArrangeBy(std::int32_t code) {
    return TBaseResultSearchFrm::SetArrangeBy(code == kArrangeByEmail ? kArrangeByEmail
                                                                      : kArrangeByName);
}

void TContactsSearchFrm::AddArrangeByItems() {
    AddArrangeByItem("&Name", kArrangeByName);
    AddArrangeByItem("&E-mail address", kArrangeByEmail);
}

std::string TContactsSearchFrm::ArrangeByWord(std::int32_t code) {
    return code == kArrangeByEmail ? "e-mail address" : "name";
}

void TContactsSearchFrm::LoadItemFields(TViewItem& item) {
    TBaseResultSearchFrm::LoadItemFields(item);
    IndexEngine::TDesktopIndex* index = Environment().Index();
    if (index == nullptr) {
        return;
    }
    const std::int32_t field =
        ArrangeBy() == kArrangeByEmail ? Fields::kContactEmail : Fields::kContactName;
    IndexEngine::TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!index->GetDocumentFields(item.DocumentId(), false, values, {field}, data, false, date,
                                  uri)) {
        return;
    }
    for (const IndexEngine::TDesktopIndexCustomFieldInfo& info : values) {
        std::u16string text;
        if (info.fieldID == field && IndexEngine::GetStoredText(info.value, text)) {
            item.sortedFieldText = platform::Utf16ToUtf8(text);
        }
    }
}

bool TContactsSearchFrm::IsIndexingDisabled() {
    App::TAppConfigUserConfigSection& settings = UserSettings();
    return !(settings.GetBoolean(App::UserKeys::IndexContactsOutlook) ||
             settings.GetBoolean(App::UserKeys::IndexContactsOutlookExpress) ||
             settings.GetBoolean(App::UserKeys::IndexContactsMSN) ||
             settings.GetBoolean(App::UserKeys::IndexContactsThunderbird));
}

void TContactsSearchFrm::GetSelectionStatusText(std::string& text) {
    text.clear();
    auto* item = dynamic_cast<TContactsViewItem*>(GetSelectedItem());
    if (item == nullptr) {
        return;
    }
    const std::string source = ContactSourceLabel(item->ContactType());
    text = (source.empty() ? std::string() : source + ": ") + item->Contact() + " <" +
           item->Email() + ">";
    if (LayoutType() != TLayoutType::ltStandard) {
        text += ", home " + item->HomePhone() + ", business " + item->BusinessPhone();
    }
    text += " in " + item->Folder();
}

void TContactsSearchFrm::ArrangeGroupBoxes() {
    FindGroupBox().height = 120;
    TBaseResultSearchFrm::ArrangeGroupBoxes();
}

void TContactsSearchFrm::LoadSearchButton() {
    TBaseResultSearchFrm::LoadSearchButton();
    toolkit::LoadApplicationIcon(FindGroupBox().headerIcon, kContactsIcon, 16, 16);
}

// ---- the class ----

constexpr TCategoryFrameRow kContactsFrameRow{
    .topic = kContactsTopic,
    .className = "TContactsSearchFrm",
    .categoryName = "contacts",
    .tabCaption = "&Contacts",
    .tabOrder = 150,
    .showTabKey = App::UserKeys::ShowTabContacts,
    .create = &files::CreateOverDefaultEnvironment<TContactsSearchFrm>};

const TCategoryFrameClass& ContactsSearchFrameClass() {
    static const TCategoryFrameClass cls(kContactsFrameRow);
    return cls;
}

void RegisterContactsViewItem() {
    files::RegisterViewItemOnce<TContactsViewItem>(kContactsTopic);
}

}  // namespace search::contacts
