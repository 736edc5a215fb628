#include "crawlers/contacts/ContactsCrawling.h"

#include <algorithm>

#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlers/browsers/BrowserDocuments.h"
#include "crawlers/contacts/ThunderbirdContacts.h"
#include "crawlers/mail/CleanupOperations.h"
#include "crawlers/mail/MailFields.h"
#include "index/QueryComposer.h"
#include "mapi/MapiBinding.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vcl/Filer.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

class TNotInstalledWab : public IWabProvider {
public:
    bool Open() override { return false; }
    bool ReadContents(std::vector<TWabRow>&) override { return false; }
    std::vector<TWabValue> ReadEntry(const std::string&) override {
        throw vcl::Exception("The address book is not installed");
    }
};

class TNotInstalledMessenger : public IMessengerProvider {
public:
    bool Available() override { return false; }
    std::vector<std::string> ReadSigninNames() override {
        throw vcl::Exception("The messenger is not installed");
    }
    bool FindContact(const std::string&, TMessengerContact&) override { return false; }
};

std::shared_ptr<IWabProvider>& WabSlot() {
    static std::shared_ptr<IWabProvider> provider;
    return provider;
}

std::shared_ptr<IMessengerProvider>& MessengerSlot() {
    static std::shared_ptr<IMessengerProvider> provider;
    return provider;
}

bool IndexWabSetting() {
    return App::GetAppConfig().UserSection().GetBoolean(App::UserKeys::IndexContactsOutlookExpress);
}

std::u16string WabText(const TWabValue& value) {
    return value.type == TWabValueType::kUnicode ? value.wide : platform::AnsiToWide(value.bytes);
}

std::string HexOf(const std::string& bytes) {
    return MailReaders::MapiBinToHex(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
}

// False for a text that is not pairs of hexadecimal digits (a damaged queue entry).
bool HexToBytes(const std::string& hex, std::string& bytes) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (hex.empty() || hex.size() % 2 != 0) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Providers

void SetWabProvider(std::shared_ptr<IWabProvider> provider) {
    WabSlot() = std::move(provider);
}

IWabProvider& WabProvider() {
    if (!WabSlot()) {
        WabSlot() = std::make_shared<TNotInstalledWab>();
    }
    return *WabSlot();
}

void SetMessengerProvider(std::shared_ptr<IMessengerProvider> provider) {
    MessengerSlot() = std::move(provider);
}

IMessengerProvider& MessengerProvider() {
    if (!MessengerSlot()) {
        MessengerSlot() = std::make_shared<TNotInstalledMessenger>();
    }
    return *MessengerSlot();
}

std::int32_t WabPropertyField(std::uint16_t propId) {
    static const std::pair<std::uint16_t, std::int32_t> kMap[] = {
        {0x3001, Fields::kContactName},           {0x3003, Fields::kContactEmail},
        {0x3A08, Fields::kContactWorkPhone},      {0x3A09, Fields::kContactHomePhone},
        {0x3A16, Fields::kContactCompanyName},    {0x3A17, Fields::kContactJobTitle},
        {0x3A19, Fields::kContactOfficeLocation}, {0x3A1C, Fields::kContactCellPhone},
        {0x3A24, Fields::kContactWorkFax},        {0x3A25, Fields::kContactHomeFax},
        {0x3A26, Fields::kContactWorkCountry},    {0x3A27, Fields::kContactWorkCity},
        {0x3A28, Fields::kContactWorkState},      {0x3A29, Fields::kContactWorkStreetAddress},
        {0x3A2A, Fields::kContactWorkPostalCode}, {0x3A50, Fields::kContactHomeWebPage},
        {0x3A51, Fields::kContactWorkWebPage},    {0x3A59, Fields::kContactHomeCity},
        {0x3A5A, Fields::kContactHomeCountry},    {0x3A5B, Fields::kContactHomePostalCode},
        {0x3A5C, Fields::kContactHomeState},      {0x3A5D, Fields::kContactHomeStreetAddress},
    };
    for (const auto& [prop, field] : kMap) {
        if (prop == propId) {
            return field;
        }
    }
    return -1;
}

std::string WabLocation(const std::string& entryId) {
    return "wab" + HexOf(entryId);
}

// ---------------------------------------------------------------------------------------------
// Bases

TContactsCrawlingOperation::TContactsCrawlingOperation()
    : TIndexingOperation(TopicBit(otContacts), iopNormal) {}

vcl::TClass TContactsCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TContactsCrawlingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

TContactsIndexingOperation::TContactsIndexingOperation()
    : TIndexingOperation(TopicBit(otContacts), iopAboveNormal) {}

vcl::TClass TContactsIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{"TContactsIndexingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, nullptr};
    return &info;
}

// ---------------------------------------------------------------------------------------------
// The address book

vcl::TClass TWABContactsCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TWABContactsCrawlingOperation", TContactsCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TWABContactsCrawlingOperation>,
        nullptr};
    return &info;
}

bool TWABContactsCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexWabSetting();
}

bool TWABContactsCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    const std::vector<std::int32_t> before =
        SearchDocuments(ComposeQuery("", {{FieldNames::kContactType, "1", false, false, false}}));
    IWabProvider& wab = WabProvider();
    std::vector<TWabRow> rows;
    // A book that cannot be opened or read keeps its contacts.
    if (!wab.Open() || !wab.ReadContents(rows)) {
        return true;
    }
    std::vector<std::int32_t> kept;
    TDesktopIndex& index = CrawlerIndex();
    for (const TWabRow& row : rows) {
        if (IsCancelled()) {
            return false;
        }
        if (row.entryId.empty()) {
            continue;
        }
        const std::int32_t id = index.FindDocument(platform::Utf8ToUtf16(WabLocation(row.entryId)));
        if (id != -1 && std::binary_search(before.begin(), before.end(), id)) {
            kept.push_back(id);
        }
        QueueOperation(new TWABContactsIndexingOperation(HexOf(row.entryId),
                                                         platform::AnsiToWide(row.displayName)),
                       0);
    }
    if (!before.empty()) {
        QueueOperation(new TDocumentsCleanupOperation(before, false, otContacts, &kept), 0);
    }
    return true;
}

TWABContactsIndexingOperation::TWABContactsIndexingOperation(const std::string& entryIdHex,
                                                             const std::u16string& displayName)
    : m_entryIdHex(entryIdHex), m_displayName(displayName) {}

vcl::TClass TWABContactsIndexingOperation::StaticClass() {
    using C = TWABContactsIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("EntryIDStr", &C::GetEntryIDStr, &C::SetEntryIDStr),
        vcl::WideStringProperty<C>("DisplayName", &C::GetDisplayName, &C::SetDisplayName),
    }};
    static const vcl::TClassInfo info{
        "TWABContactsIndexingOperation", TContactsIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TWABContactsIndexingOperation>,
        &props};
    return &info;
}

std::string TWABContactsIndexingOperation::GetStatusText() {
    return "Indexing contact " + platform::Utf16ToUtf8(m_displayName);
}

bool TWABContactsIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexWabSetting();
}

bool TWABContactsIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    IWabProvider& wab = WabProvider();
    if (!wab.Open()) {
        return true;
    }
    std::string entryId;
    if (!HexToBytes(m_entryIdHex, entryId)) {
        return true;
    }
    const std::vector<TWabValue> values = wab.ReadEntry(entryId);
    if (IsCancelled()) {
        return false;
    }
    double date = Zem::NowUTC();
    std::string location = "wab" + m_entryIdHex;
    std::u16string given;
    std::u16string middle;
    std::u16string surname;
    std::u16string comment;
    TDesktopIndexCustomFieldsListWrapper fields = NewFieldList();
    bool anyField = false;
    for (const TWabValue& value : values) {
        const bool text =
            value.type == TWabValueType::kString8 || value.type == TWabValueType::kUnicode;
        if (text) {
            const std::u16string content = WabText(value);
            if (content.empty()) {
                continue;
            }
            const std::int32_t field = WabPropertyField(value.propId);
            if (field != -1 && fields.IndexOfID(field) == -1) {
                fields.AddField(
                    field, content,
                    field == Fields::kContactEmail ? kEmailMiniKeywordExtractor : nullptr);
                anyField = true;
            }
            switch (value.propId) {
                case WabProps::kGivenName:
                    given = content;
                    break;
                case WabProps::kMiddleName:
                    middle = content;
                    break;
                case WabProps::kSurname:
                    surname = content;
                    break;
                case WabProps::kComment:
                    comment = content;
                    break;
                default:
                    break;
            }
        } else if (value.type == TWabValueType::kSysTime &&
                   value.propId == WabProps::kLastModificationTime) {
            date = value.time;
        } else if (value.type == TWabValueType::kBinary && value.propId == WabProps::kEntryId) {
            location = WabLocation(value.bytes);
        }
    }
    std::u16string fullName;
    for (const std::u16string* part : {&given, &middle, &surname}) {
        if (!part->empty()) {
            fullName += (fullName.empty() ? u"" : u" ") + *part;
        }
    }
    if (!fullName.empty()) {
        fields.AddField(Fields::kContactFullName, fullName);
    }
    if (!anyField) {
        return true;
    }
    fields.AddField(Fields::kTopic, std::int64_t{otContacts});
    fields.AddField(MailFields::kContactType, std::int64_t{ctWab});
    fields.AddField(Fields::kDisplayFolder, std::u16string(u"Microsoft Outlook Express"));
    const std::u16string uri = platform::Utf8ToUtf16(location);
    TDesktopIndex& index = CrawlerIndex();
    const std::int32_t existing = index.FindDocument(uri);
    double stored = 0;
    if (existing != -1 && index.GetDocumentDate(existing, stored) && stored == date) {
        return true;
    }
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords = NewKeywordCollector();
    AddFieldKeywords(*keywords, fields);
    if (!comment.empty() && !keywords->AddWideText(comment, nullptr, nullptr)) {
        return false;
    }
    return ReplaceDocumentFromStrings(uri, fields, *keywords, date, this,
                                      platform::Utf16ToUtf8(comment));
}

// ---------------------------------------------------------------------------------------------
// The messenger

vcl::TClass TMSNContactsCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TMSNContactsCrawlingOperation", TContactsCrawlingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMSNContactsCrawlingOperation>,
        nullptr};
    return &info;
}

bool TMSNContactsCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    IMessengerProvider& messenger = MessengerProvider();
    if (!messenger.Available()) {
        return true;
    }
    for (const std::string& name : messenger.ReadSigninNames()) {
        if (IsCancelled()) {
            return false;
        }
        if (!name.empty()) {
            QueueOperation(new TMSNContactsIndexingOperation(name), 0);
        }
    }
    return true;
}

vcl::TClass TMSNContactsIndexingOperation::StaticClass() {
    using C = TMSNContactsIndexingOperation;
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<C>("SigninName", &C::GetSigninName, &C::SetSigninName),
    }};
    static const vcl::TClassInfo info{
        "TMSNContactsIndexingOperation", TContactsIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TMSNContactsIndexingOperation>,
        &props};
    return &info;
}

bool TMSNContactsIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    TMessengerContact contact;
    if (m_signinName.empty() || !MessengerProvider().FindContact(m_signinName, contact)) {
        return true;
    }
    TDesktopIndexCustomFieldsListWrapper fields = NewFieldList();
    bool anyField = false;
    const auto add = [&](std::int32_t field, const std::string& value,
                         TKeywordExtractorClass extractor) {
        if (!value.empty()) {
            fields.AddField(field, platform::Utf8ToUtf16(value), extractor);
            anyField = true;
        }
    };
    add(Fields::kContactName, contact.friendlyName, nullptr);
    add(Fields::kContactEmail, contact.email, kEmailMiniKeywordExtractor);
    add(Fields::kContactSigninName, contact.signinName, nullptr);
    if (contact.paging) {
        add(Fields::kContactHomePhone, contact.phones[0], nullptr);
        add(Fields::kContactWorkPhone, contact.phones[1], nullptr);
        add(Fields::kContactCellPhone, contact.phones[2], nullptr);
    }
    if (!anyField) {
        return true;
    }
    fields.AddField(Fields::kTopic, std::int64_t{otContacts});
    fields.AddField(MailFields::kContactType, std::int64_t{ctMsn});
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords = NewKeywordCollector();
    AddFieldKeywords(*keywords, fields);
    return ReplaceDocumentFromStrings(platform::Utf8ToUtf16("msn" + m_signinName), fields,
                                      *keywords, Zem::NowUTC(), this);
}

void RegisterContactsOperations() {
    vcl::RegisterClasses({
        TWABContactsCrawlingOperation::StaticClass(),
        TWABContactsIndexingOperation::StaticClass(),
        TMSNContactsCrawlingOperation::StaticClass(),
        TMSNContactsIndexingOperation::StaticClass(),
    });
    RegisterThunderbirdContactsOperations();
}

}  // namespace Crawlers
