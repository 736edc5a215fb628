#include "crawlers/mail/OutlookContacts.h"

#include <algorithm>

#include "Zem/DateTimeHelpers.h"
#include "crawlers/CrawlerServices.h"
#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordCollector.h"
#include "crawlers/mail/IndexCleanupOperations.h"
#include "crawlers/mail/MailIndexQueries.h"
#include "crawlers/mail/OutlookSources.h"
#include "index/DesktopIndex.h"
#include "index/QueryComposer.h"
#include "mapi/AddrBook.h"
#include "platform/Utf16.h"
#include "vcl/Strings.h"

namespace Crawlers {

using IndexEngine::TDesktopIndex;
using IndexEngine::TIndexingOperation;
using IndexEngine::TopicBit;
using MailReaders::EZemMapiError;
using MailReaders::TZemMapiContact;
using MailReaders::TZemMapiFolder;
using MailReaders::TZemMapiMessageContact;
using MailReaders::TZemMsgStore;
namespace CF = ContactFields;

namespace {

void AddAllFieldWords(TDesktopIndexStringsAdapterWrapper& words,
                      const TDesktopIndexCustomFieldsListWrapper& fields) {
    for (std::int32_t i = 0; i < fields.Count(); ++i) {
        words.AddCustomField(fields.GetItem(i));
    }
}

// The fields an unchanged global address list entry must match, in the order compared.
constexpr std::int32_t kGALComparedFields[] = {
    CF::kContactName,           CF::kContactFullName,
    CF::kContactHomePhone,      CF::kContactCellPhone,
    CF::kContactWorkPhone,      CF::kContactEmail,
    Fields::kDocLocation,       CF::kContactWorkFax,
    CF::kContactWorkWebPage,    CF::kContactCompanyName,
    CF::kContactWorkCountry,    CF::kContactWorkCity,
    CF::kContactOfficeLocation, CF::kContactWorkPostalCode,
    CF::kContactWorkState,      CF::kContactWorkStreetAddress,
    CF::kContactJobTitle,       Fields::kDisplayFolder,
};

std::u16string TextOf(const IndexEngine::TDesktopIndexCustomFieldsList& list, std::int32_t id) {
    std::u16string text;
    const std::int32_t at = list.IndexOfID(id);
    if (at >= 0) {
        IndexEngine::GetStoredText(list.GetItem(at).value, text);
    }
    return text;
}

std::u16string StoredTextOf(const IndexEngine::TDesktopIndexCustomFieldInfoDynArray& values,
                            std::int32_t id) {
    std::u16string text;
    for (const auto& value : values) {
        if (value.fieldID == id) {
            IndexEngine::GetStoredText(value.value, text);
        }
    }
    return text;
}

// The global address list documents: their stored location is the group location exactly.
std::vector<std::int32_t> FindGALDocuments(const std::string& group) {
    TDesktopIndex& index = CrawlerIndex();
    const std::string query =
        IndexEngine::ComposeQuery("", {{FieldNames::kDocLocation, group, false, false, false}});
    std::vector<std::int32_t> found;
    index.Search(platform::Utf8ToUtf16(query), &found);
    std::vector<std::int32_t> ids;
    for (std::int32_t id : found) {
        std::string location;
        if (ReadDocumentLocation(index, id, location) && location == group) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace

std::string OutlookGALLocation() {
    return IncludeTrailingBackslash(IncludeTrailingBackslash("outlookcontact") + "GAL");
}

// ---------------------------------------------------------------------------------------------
// TOutlookContactsCrawlingOperation

TOutlookContactsCrawlingOperation::TOutlookContactsCrawlingOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otContacts), IndexEngine::iopNormal) {}

vcl::TClass TOutlookContactsCrawlingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TOutlookContactsCrawlingOperation>(
            "ContainerEntryIDStr", &TOutlookContactsCrawlingOperation::GetContainerEntryIDStr,
            &TOutlookContactsCrawlingOperation::SetContainerEntryIDStr),
        vcl::StringProperty<TOutlookContactsCrawlingOperation>(
            "ContainerDisplayName", &TOutlookContactsCrawlingOperation::GetContainerDisplayName,
            &TOutlookContactsCrawlingOperation::SetContainerDisplayName),
    }};
    static const vcl::TClassInfo info{
        "TOutlookContactsCrawlingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TOutlookContactsCrawlingOperation>,
        &props};
    return &info;
}

std::string TOutlookContactsCrawlingOperation::GetStatusText() {
    return m_containerHex.empty() ? "Scanning the Outlook contacts"
                                  : "Scanning the Outlook contacts folder " + m_containerName;
}

std::string TOutlookContactsCrawlingOperation::GetDoneText() {
    return "Outlook contacts scanned";
}

bool TOutlookContactsCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexContactsOutlookSetting() || IndexContactsOutlookGALSetting();
}

bool TOutlookContactsCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    if (IsCancelled()) {
        return false;
    }
    if (IndexContactsOutlookGALSetting()) {
        QueueOperation(new TOutlookGALContactsCrawlingOperation(), 0);
    }
    QueueOperation(new TOutlookCrawlAllStores(octContacts), 0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TOutlookContactsIndexingOperation

TOutlookContactsIndexingOperation::TOutlookContactsIndexingOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otContacts), IndexEngine::iopAboveNormal) {}

TOutlookContactsIndexingOperation::TOutlookContactsIndexingOperation(const std::string& storeHex,
                                                                     const std::string& itemHex)
    : TOutlookContactsIndexingOperation() {
    m_storeHex = storeHex;
    m_itemHex = itemHex;
}

TOutlookContactsIndexingOperation::~TOutlookContactsIndexingOperation() {
    m_item.reset();
}

vcl::TClass TOutlookContactsIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props =
        OutlookItemPropertyTable<TOutlookContactsIndexingOperation>();
    static const vcl::TClassInfo info{
        "TOutlookContactsIndexingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TOutlookContactsIndexingOperation>,
        &props};
    return &info;
}

std::string TOutlookContactsIndexingOperation::GetKey() {
    return ClassName() + m_itemHex;
}

TZemMapiMessageContact* TOutlookContactsIndexingOperation::GetContact() {
    if (!m_itemTried) {
        m_itemTried = true;
        try {
            if (TZemMsgStore* store = m_stores.Find(m_storeHex)) {
                m_item = store->OpenEntryByHex(m_itemHex, MailReaders::motContactMessage);
            }
            if (dynamic_cast<TZemMapiMessageContact*>(m_item.get()) == nullptr) {
                m_item.reset();
            }
        } catch (const EZemMapiError&) {
            m_item.reset();
        }
    }
    return static_cast<TZemMapiMessageContact*>(m_item.get());
}

void TOutlookContactsIndexingOperation::ReleaseResources() {
    m_item.reset();
    m_stores.Reset();
    m_itemTried = false;
}

std::string TOutlookContactsIndexingOperation::GetStatusText() {
    TZemMapiMessageContact* item = GetContact();
    return item != nullptr ? "Indexing the Outlook contact " + item->Subject()
                           : "Indexing an Outlook contact";
}

std::string TOutlookContactsIndexingOperation::GetDoneText() {
    return "Outlook contacts indexed";
}

bool TOutlookContactsIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    if (!IsOutlookAvailable()) {
        return false;  // nothing can be judged: the documents stay
    }
    if (IndexContactsOutlookSetting() && !MailReaders::GetThreadMapiSession().LoggedOn()) {
        delayMs = NoMAPISessionRetryDelaySetting();
        return false;  // the store cannot be read now: retry later, delete nothing
    }
    bool result = false;
    try {
        TZemMapiMessageContact* item = GetContact();
        if (item != nullptr && !item->Hidden() && IsOutlookContactClass(item->GetMessageClass())) {
            result = IndexContactsOutlookSetting();
        }
    } catch (const EZemMapiError&) {
        result = false;
    }
    if (!result) {
        DeleteOutlookItemDocuments(m_itemHex);
    }
    return result;
}

bool TOutlookContactsIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    try {
        TZemMapiMessageContact* item = GetContact();
        if (item == nullptr) {
            return true;
        }
        if (IsCancelled()) {
            return false;
        }
        item->ReadNamedProperties();
        TDesktopIndex& index = CrawlerIndex();
        const std::string itemHex = item->GetEntryID().GetHexString();
        const std::u16string uri = platform::Utf8ToUtf16("outlook:" + itemHex);
        TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
        const std::pair<std::int32_t, const std::string*> rows[] = {
            {CF::kContactName, &item->DisplayName()},
            {CF::kContactFullName, &item->NormalizedSubject()},
            {CF::kContactHomePhone, &item->HomePhone},
            {CF::kContactCellPhone, &item->MobilePhone},
            {CF::kContactWorkPhone, &item->BusinessPhone},
            {CF::kContactWorkFax, &item->BusinessFax},
            {CF::kContactWorkWebPage, &item->BusinessHomePage},
            {CF::kContactCompanyName, &item->Company},
            {CF::kContactWorkCountry, &item->BusinessCountry},
            {CF::kContactWorkCity, &item->BusinessCity},
            {CF::kContactOfficeLocation, &item->OfficeLocation},
            {CF::kContactWorkPostalCode, &item->BusinessPostalCode},
            {CF::kContactWorkState, &item->BusinessState},
            {CF::kContactWorkStreetAddress, &item->BusinessStreet},
            {CF::kContactJobTitle, &item->JobTitle},
            {CF::kContactEmail, &item->Email1},
            {CF::kContactEmail2, &item->Email2},
            {CF::kContactEmail3, &item->Email3},
            {CF::kContactHomeFax, &item->HomeFax},
            {CF::kContactHomeWebPage, &item->WebPage},
            {CF::kContactHomeCountry, &item->HomeCountry},
            {CF::kContactHomeState, &item->HomeState},
            {CF::kContactHomePostalCode, &item->HomePostalCode},
            {CF::kContactHomeCity, &item->HomeCity},
            {CF::kContactHomeStreetAddress, &item->HomeStreet},
            {CF::kContactHomeDisplayAddress, &item->HomeDisplayAddress},
            {CF::kContactWorkDisplayAddress, &item->WorkDisplayAddress},
        };
        for (const auto& [id, value] : rows) {
            fields.AddField(id, MapiWide(*value));
        }
        TZemMapiFolder* folder = item->GetParentFolder();
        const std::string relative = folder != nullptr ? GetOutlookFolderRelativePath(*folder) : "";
        const std::string path =
            folder != nullptr ? IncludeTrailingBackslash(folder->GetPath()) : std::string();
        vcl::IPtr<TDesktopIndexStringsAdapterWrapper> words(
            new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
        AddAllFieldWords(*words, fields);
        fields.AddField(Fields::kDisplayFolder, MapiWide(relative));
        words->AddText(relative, nullptr, nullptr);
        fields.AddField(Fields::kDocLocation, MapiWide(path + itemHex),
                        kOutlookMailDocLocationKeywordExtractor);
        fields.AddField(CF::kContactStoreID, platform::Utf8ToUtf16(m_storeHex));
        fields.AddField(Fields::kTopic, std::int64_t{IndexEngine::otContacts});
        fields.AddField(CF::kContactType, std::int64_t{2});
        vcl::TStringList body;
        item->GetBodyText(body);
        std::string text;
        for (std::int32_t i = 0; i < body.GetCount(); ++i) {
            text += body.Get(i) + "\r\n";
        }
        TOperationCancelCheck stop(*this);
        if (!words->AddText(text, nullptr, &stop)) {
            return false;
        }
        const std::int32_t existing = index.FindDocument(uri);
        if (existing != -1) {
            index.DeleteDocument(existing);
            DeleteOutlookItemDocuments(itemHex);
        }
        const double date = item->LastModificationTime();
        ReleaseResources();
        return index.AddDocumentFromStrings(
                   uri, nullptr, date, 0, &fields,
                   vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(words.Get()), this) != -1;
    } catch (const EZemMapiError&) {
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// TOutlookGALContactsCrawlingOperation

TOutlookGALContactsCrawlingOperation::TOutlookGALContactsCrawlingOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otContacts), IndexEngine::iopNormal) {}

vcl::TClass TOutlookGALContactsCrawlingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TOutlookGALContactsCrawlingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TOutlookGALContactsCrawlingOperation>, nullptr};
    return &info;
}

std::string TOutlookGALContactsCrawlingOperation::GetStatusText() {
    return "Scanning the global address list";
}

std::string TOutlookGALContactsCrawlingOperation::GetDoneText() {
    return "Global address list scanned";
}

bool TOutlookGALContactsCrawlingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexContactsOutlookSetting() && IndexContactsOutlookGALSetting();
}

bool TOutlookGALContactsCrawlingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    try {
        MailReaders::TZemMapiSession& session = MailReaders::GetThreadMapiSession();
        if (!session.LoggedOn()) {
            delayMs = NoMAPISessionRetryDelaySetting();
            return false;
        }
        if (IsCancelled()) {
            return false;
        }
        const std::string group = OutlookGALLocation();
        const std::vector<std::int32_t> before = FindGALDocuments(group);
        std::vector<std::int32_t> after;
        // A fresh view of the directory on every crawl (the session's own one is read once).
        MailReaders::TZemAddrBook addrBook(session);
        MailReaders::TZemMapiContainer* list = addrBook.GetGlobalAddressList();
        std::int32_t listed = 0;
        if (list != nullptr) {
            MailReaders::TZemMapiContainerContacts& contacts = list->GetContacts();
            TDesktopIndex& index = CrawlerIndex();
            for (std::int32_t i = 0; i < contacts.GetCount(); ++i) {
                if (IsCancelled()) {
                    return false;
                }
                TZemMapiContact* entry = contacts.GetContact(i);
                if (entry == nullptr) {
                    continue;
                }
                ++listed;
                const std::string hex = entry->EntryID.GetHexString();
                const std::int32_t id =
                    index.FindDocument(platform::Utf8ToUtf16("outlookcontact" + hex));
                if (id != -1 && std::find(before.begin(), before.end(), id) != before.end()) {
                    after.push_back(id);
                }
                auto* operation = new TOutlookGALContactsIndexingOperation();
                operation->SetEntryIDStr(hex);
                operation->SetDisplayName(entry->DisplayName);
                operation->SetSmtpEmail(entry->SMTPAddress);
                operation->SetIndexGroup(group);
                QueueOperation(operation, 0);
            }
        }
        // A list that could not be found or read is not an empty directory: its documents stay.
        if (!before.empty() && listed > 0) {
            QueueDocumentsCleanup(before, false, IndexEngine::otContacts, after);
        }
        return true;
    } catch (const EZemMapiError&) {
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// TOutlookGALContactsIndexingOperation

TOutlookGALContactsIndexingOperation::TOutlookGALContactsIndexingOperation()
    : TIndexingOperation(TopicBit(IndexEngine::otContacts), IndexEngine::iopAboveNormal) {}

vcl::TClass TOutlookGALContactsIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TOutlookGALContactsIndexingOperation>(
            "EntryIDStr", &TOutlookGALContactsIndexingOperation::GetEntryIDStr,
            &TOutlookGALContactsIndexingOperation::SetEntryIDStr),
        vcl::StringProperty<TOutlookGALContactsIndexingOperation>(
            "DisplayName", &TOutlookGALContactsIndexingOperation::GetDisplayName,
            &TOutlookGALContactsIndexingOperation::SetDisplayName),
        vcl::StringProperty<TOutlookGALContactsIndexingOperation>(
            "SmtpEmail", &TOutlookGALContactsIndexingOperation::GetSmtpEmail,
            &TOutlookGALContactsIndexingOperation::SetSmtpEmail),
        vcl::StringProperty<TOutlookGALContactsIndexingOperation>(
            "IndexGroup", &TOutlookGALContactsIndexingOperation::GetIndexGroup,
            &TOutlookGALContactsIndexingOperation::SetIndexGroup),
    }};
    static const vcl::TClassInfo info{
        "TOutlookGALContactsIndexingOperation", TIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual,
        &vcl::ConstructVirtual<TOutlookGALContactsIndexingOperation>, &props};
    return &info;
}

std::string TOutlookGALContactsIndexingOperation::GetKey() {
    return ClassName() + m_entryHex;
}

std::string TOutlookGALContactsIndexingOperation::GetStatusText() {
    return "Indexing the Outlook contact " + m_displayName;
}

std::string TOutlookGALContactsIndexingOperation::GetDoneText() {
    return "Outlook contacts indexed";
}

bool TOutlookGALContactsIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    return IndexContactsOutlookSetting() && IndexContactsOutlookGALSetting();
}

bool TOutlookGALContactsIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    MailReaders::TZemMapiSession* session = nullptr;
    try {
        session = &MailReaders::GetThreadMapiSession();
    } catch (const EZemMapiError&) {
        return true;
    }
    if (!session->LoggedOn()) {
        delayMs = NoMAPISessionRetryDelaySetting();
        return false;
    }
    if (IsCancelled()) {
        return false;
    }
    try {
        std::unique_ptr<MailReaders::TZemExtendedMapiBase> opened =
            session->OpenEntryByHex(m_entryHex, MailReaders::motMailUser);
        if (dynamic_cast<TZemMapiContact*>(opened.get()) == nullptr) {
            opened = session->OpenEntryByHex(m_entryHex, MailReaders::motDistList);
        }
        auto* entry = dynamic_cast<TZemMapiContact*>(opened.get());
        if (entry == nullptr) {
            return true;
        }
        if (IsCancelled()) {
            return false;
        }
        TDesktopIndex& index = CrawlerIndex();
        TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
        const std::pair<std::int32_t, const std::string*> rows[] = {
            {CF::kContactFullName, &entry->NormalizedSubject},
            {CF::kContactHomePhone, &entry->HomePhone},
            {CF::kContactCellPhone, &entry->MobilePhone},
            {CF::kContactWorkPhone, &entry->BusinessPhone},
            {CF::kContactWorkFax, &entry->BusinessFax},
            {CF::kContactWorkWebPage, &entry->BusinessHomePage},
            {CF::kContactCompanyName, &entry->Company},
            {CF::kContactWorkCountry, &entry->Country},
            {CF::kContactWorkCity, &entry->City},
            {CF::kContactOfficeLocation, &entry->OfficeLocation},
            {CF::kContactWorkPostalCode, &entry->PostalCode},
            {CF::kContactWorkState, &entry->StateOrProvince},
            {CF::kContactWorkStreetAddress, &entry->StreetAddress},
            {CF::kContactJobTitle, &entry->JobTitle},
        };
        bool written = false;
        for (const auto& [id, value] : rows) {
            if (!value->empty()) {
                written = fields.AddField(id, MapiWide(*value)) >= 0 || written;
            }
        }
        const bool smtp = !entry->SMTPAddress.empty() || entry->AddressType == "SMTP";
        const std::string name = smtp ? entry->DisplayName : m_displayName;
        std::string address = smtp ? entry->SMTPAddress : m_smtpEmail;
        if (smtp && address.empty()) {
            address = entry->EmailAddress;
        }
        if (!name.empty()) {
            written = fields.AddField(CF::kContactName, MapiWide(name),
                                      kEmailMiniKeywordExtractor) >= 0 ||
                      written;
        }
        if (!address.empty()) {
            written = fields.AddField(CF::kContactEmail, MapiWide(address),
                                      kEmailMiniKeywordExtractor) >= 0 ||
                      written;
        }
        if (!written) {
            return true;
        }
        if (IsCancelled()) {
            return false;
        }
        fields.AddField(Fields::kTopic, std::int64_t{IndexEngine::otContacts});
        fields.AddField(CF::kContactType, std::int64_t{2});
        fields.AddField(Fields::kDocLocation, MapiWide(m_indexGroup), kDocLocationKeywordExtractor);
        fields.AddField(Fields::kDisplayFolder, MapiWide(kGlobalAddressListName));
        const std::string notes = entry->Notes;
        const std::u16string uri =
            platform::Utf8ToUtf16("outlookcontact" + entry->EntryID.GetHexString());

        const std::int32_t existing = index.FindDocument(uri);
        if (existing != -1) {
            IndexEngine::TDesktopIndexCustomFieldInfoDynArray stored;
            std::string data;
            double date = 0;
            std::u16string storedURI;
            std::vector<std::int32_t> ids(std::begin(kGALComparedFields),
                                          std::end(kGALComparedFields));
            bool same =
                index.GetDocumentFields(existing, false, stored, ids, data, true, date, storedURI);
            for (std::int32_t id : kGALComparedFields) {
                if (!same) {
                    break;
                }
                same = StoredTextOf(stored, id) == TextOf(fields, id);
            }
            if (same && data == notes) {
                return true;
            }
            index.DeleteDocument(existing);
        }
        vcl::IPtr<TDesktopIndexStringsAdapterWrapper> words(
            new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
        AddAllFieldWords(*words, fields);
        words->AddText(notes, nullptr, nullptr);
        words->AddText(kGlobalAddressListName, nullptr, nullptr);
        return index.AddDocumentFromStrings(
                   uri, notes.data(), Zem::NowUTC(), static_cast<std::int32_t>(notes.size()),
                   &fields, vcl::IPtr<IndexEngine::IDesktopIndexStringsAdapter>(words.Get()),
                   this) != -1;
    } catch (const EZemMapiError&) {
        return true;
    }
}

}  // namespace Crawlers
