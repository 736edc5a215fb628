#include "OutlookTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "Zem/ZemRegistry.h"
#include "appconfig/AppConfig.h"
#include "crawlers/mail/ConfigUpdate.h"
#include "crawlers/mail/MailFolderFilters.h"
#include "crawlers/mail/OutlookContacts.h"
#include "crawlers/mail/OutlookCrawling.h"
#include "crawlers/mail/OutlookMailIndexing.h"
#include "index/LexiconLibrary.h"
#include "mapi/MapiSession.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "readers/FileInfo.h"

namespace Crawlers::testing {

using namespace IndexEngine;

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> MailFieldsSchema() {
    struct Row {
        std::int32_t id;
        const char* name;
        std::uint8_t kind;
        std::uint32_t flags;
        bool fast;
    };
    constexpr std::uint32_t kWords = 0xC0001;
    static const Row rows[] = {
        {0, "DisplayFolder", kTextKind, 0x50001, true},
        {1, "Topic", kIntegerKind, 0x1, false},
        {2, "DocLocation", kTextKind, 0x10001, false},
        {4000, "FileDate", kDateKind, 0x1, false},
        {4001, "FileSize", kIntegerKind, 0x1, false},
        {4004, "FileIndexedContent", kIntegerKind, 0x1, false},
        {6000, "EmailType", kIntegerKind, 0x1, false},
        {6001, "EmailFrom", kTextKind, kWords, true},
        {6002, "EmailTo", kTextKind, kWords, true},
        {6003, "EmailSubject", kTextKind, kWords, true},
        {6004, "EmailDateSent", kDateKind, 0x1, false},
        {6005, "EmailImportance", kIntegerKind, 0x1, true},
        {6006, "EmailSentFromProfile", kIntegerKind, 0x1, false},
        {6007, "EmailIsAttachment", kIntegerKind, 0x1, false},
        {6008, "EmailAttachExt", kTextKind, 0x1, false},
        {6009, "EmailIsMessage", kIntegerKind, 0x1, true},
        {6010, "EmailDateReceived", kDateKind, 0x1, true},
        {6011, "EmailStoreID", kTextKind, 0x1, false},
        {6012, "EmailOffline", kIntegerKind, 0x1, false},
        {6013, "EmailHasAttachments", kIntegerKind, 0x1, false},
        {6014, "EmailFlag", kIntegerKind, 0x1, false},
        {7000, "ContactType", kIntegerKind, 0x1, false},
        {7001, "ContactName", kTextKind, kWords, true},
        {7002, "ContactFullName", kTextKind, kWords, false},
        {7003, "ContactEmail", kTextKind, kWords, true},
        {7004, "ContactHomePhone", kTextKind, kWords, false},
        {7005, "ContactWorkPhone", kTextKind, kWords, false},
        {7006, "ContactCellPhone", kTextKind, kWords, false},
        {7008, "ContactWorkFax", kTextKind, kWords, false},
        {7009, "ContactWorkWebPage", kTextKind, kWords, false},
        {7010, "ContactCompanyName", kTextKind, kWords, false},
        {7011, "ContactWorkCountry", kTextKind, kWords, false},
        {7012, "ContactWorkCity", kTextKind, kWords, false},
        {7013, "ContactOfficeLocation", kTextKind, kWords, false},
        {7014, "ContactWorkPostalCode", kTextKind, kWords, false},
        {7015, "ContactWorkState", kTextKind, kWords, false},
        {7016, "ContactWorkStreetAddress", kTextKind, kWords, false},
        {7017, "ContactJobTitle", kTextKind, kWords, false},
        {7018, "ContactHomeFax", kTextKind, kWords, false},
        {7019, "ContactHomeWebPage", kTextKind, kWords, false},
        {7020, "ContactHomeCountry", kTextKind, kWords, false},
        {7021, "ContactHomeState", kTextKind, kWords, false},
        {7022, "ContactHomePostalCode", kTextKind, kWords, false},
        {7023, "ContactHomeCity", kTextKind, kWords, false},
        {7024, "ContactHomeStreetAddress", kTextKind, kWords, false},
        {7025, "ContactEmail2", kTextKind, kWords, false},
        {7026, "ContactEmail3", kTextKind, kWords, false},
        {7027, "ContactStoreID", kTextKind, 0x1, false},
        {7028, "ContactWorkDisplayAddress", kTextKind, 0x1, false},
        {7029, "ContactHomeDisplayAddress", kTextKind, 0x1, false},
    };
    auto defs = std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>();
    defs->SetFlags(0xC0001);
    for (const Row& row : rows) {
        defs->AddDefinition(row.id, row.name, row.kind, row.flags, true, true, row.fast);
    }
    return defs;
}

namespace {

void WriteRegistry(platform::registry::HKEY root, const std::string& key, const std::string& name,
                   const std::string& value) {
    Zem::TZemRegistry registry(root, 0xF003F);
    registry.OpenKey(key, true);
    if (!name.empty()) {
        registry.WriteString(name, value);
    }
}

}  // namespace

void OutlookTest::SetUp() {
    std::string pattern = ::testing::TempDir() + "outlook-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern + "/";
    std::filesystem::create_directories(m_root + "data");
    platform::registry::SetStoreFolder(m_root + "registry");
    ::setenv("XDG_DATA_HOME", (m_root + "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_root + "config").c_str(), 1);
    App::FreeAppConfig();
    platform::SetAnsiCodePageOverride(1252);
    static std::once_flag once;
    std::call_once(once, [] {
        Readers::GetConversionTools().SetLibraryFolder(VREL_LIBRARY_FOLDER);
        Readers::RegisterDocumentExtractors(Readers::GetFileInfoRepository());
        RegisterOutlookOperations();
        RegisterConfigUpdateOperation();
    });
    const std::string key = "\\Software\\Microsoft\\Office\\11.0\\Outlook";
    WriteRegistry(platform::registry::HKEY_LOCAL_MACHINE, key, "", "");
    WriteRegistry(platform::registry::HKEY_CURRENT_USER, key, "FirstRunDialog", "False");
    LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
    m_index = std::make_unique<TDesktopIndex>(m_root + "index/", MailFieldsSchema(), 0);
    TDesktopIndex* index = m_index.get();
    SetCrawlerIndex([index]() -> TDesktopIndex& { return *index; });
    SetOperationSink([this](TIndexingOperation* operation, std::uint32_t delayMs) {
        TQueued entry{std::unique_ptr<TIndexingOperation>(operation), delayMs};
        if (delayMs > 0) {
            m_delayed.push_back(std::move(entry));
        } else {
            m_queued.push_back(std::move(entry));
        }
    });
    MailReaders::SetMapiProvider(&m_provider);
    MailReaders::AcquireThreadMapiSession();
}

void OutlookTest::TearDown() {
    m_queued.clear();
    m_delayed.clear();
    MailReaders::ReleaseThreadMapiSession();
    MailReaders::SetMapiProvider(nullptr);
    SetOperationSink(nullptr);
    SetCrawlerIndex(nullptr);
    m_index.reset();
    App::FreeAppConfig();
    platform::SetAnsiCodePageOverride(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void OutlookTest::Load(const char* description) {
    MailReaders::fixture::LoadFixture(*m_provider.session, description);
}

void OutlookTest::IndexFolders(const std::vector<std::string>& included,
                               const std::vector<std::string>& excluded) {
    TOptionEmailsFrm::SaveOutlookFoldersFilters(included, excluded);
}

std::vector<std::string> OutlookTest::RunQueued(int limit) {
    std::vector<std::string> runs;
    while (!m_queued.empty() && limit-- > 0) {
        TQueued entry = std::move(m_queued.front());
        m_queued.pop_front();
        TIndexingOperation& operation = *entry.operation;
        runs.push_back(operation.ClassName());
        std::uint32_t delay = 0;
        bool executed = false;
        bool finished = false;
        if (operation.CanExecute(delay)) {
            executed = true;
            finished = operation.Execute(delay);
        }
        operation.ReleaseResources();
        if ((executed && !finished) || (!executed && delay > 0)) {
            entry.delayMs = delay;
            if (delay > 0) {
                m_delayed.push_back(std::move(entry));
            } else {
                m_queued.push_back(std::move(entry));
            }
        }
    }
    return runs;
}

namespace {

std::vector<std::string> Keys(const auto& list) {
    std::vector<std::string> keys;
    for (const TQueued& entry : list) {
        const std::string key = entry.operation->GetKey();
        keys.push_back(key.empty() ? entry.operation->ClassName() : key);
    }
    return keys;
}

}  // namespace

std::vector<std::string> OutlookTest::QueuedKeys() const {
    return Keys(m_queued);
}

std::vector<std::string> OutlookTest::DelayedKeys() const {
    return Keys(m_delayed);
}

void OutlookTest::CrawlAll() {
    Queue(new TOutlookCrawlAllStores(octMails));
    RunQueued();
}

void OutlookTest::CrawlContacts() {
    Queue(new TOutlookContactsCrawlingOperation());
    RunQueued();
}

std::int32_t OutlookTest::Count(const std::string& query) {
    std::vector<std::int32_t> ids;
    if (!m_index->Search(platform::Utf8ToUtf16(query), &ids)) {
        return -1;
    }
    return static_cast<std::int32_t>(ids.size());
}

std::int32_t OutlookTest::Find(const std::string& uri) {
    return m_index->FindDocument(platform::Utf8ToUtf16(uri));
}

std::string OutlookTest::FieldText(std::int32_t id, std::int32_t fieldID) {
    TDesktopIndexCustomFieldInfoDynArray values;
    std::string data;
    double date = 0;
    std::u16string uri;
    if (!m_index->GetDocumentFields(id, false, values, {fieldID}, data, false, date, uri)) {
        return "<no document>";
    }
    for (const auto& value : values) {
        if (value.fieldID != fieldID) {
            continue;
        }
        if (const auto* number = std::get_if<std::int32_t>(&value.value)) {
            return std::to_string(*number);
        }
        if (const auto* day = std::get_if<TDateValue>(&value.value)) {
            return std::to_string(day->days);
        }
        std::u16string text;
        if (GetStoredText(value.value, text)) {
            return platform::Utf16ToUtf8(text);
        }
    }
    return {};
}

double OutlookTest::DocumentDate(std::int32_t id) {
    double date = -1;
    m_index->GetDocumentDate(id, date);
    return date;
}

std::vector<std::string> OutlookTest::URIs() {
    std::vector<std::string> uris;
    const std::int32_t count = m_index->GetDocumentIDCount();
    for (std::int32_t id = 0; id < count; ++id) {
        std::string data;
        double date = 0;
        std::u16string uri;
        if (m_index->GetDocument(id, true, nullptr, data, false, date, uri)) {
            uris.push_back(platform::Utf16ToUtf8(uri));
        }
    }
    std::sort(uris.begin(), uris.end());
    return uris;
}

MailReaders::fixture::TFixtureProp* OutlookTest::Object(const std::string& hex) {
    const MailReaders::TEntryIdBytes id = MailReaders::TZemEntryID::CreateFromHex(hex).Bytes();
    auto& entries = m_provider.session->entries;
    const auto it = entries.find(id);
    return it == entries.end() ? nullptr
                               : dynamic_cast<MailReaders::fixture::TFixtureProp*>(
                                     it->second.object.get());
}

MailReaders::fixture::TFixtureFolder* OutlookTest::Folder(const std::string& hex) {
    return dynamic_cast<MailReaders::fixture::TFixtureFolder*>(Object(hex));
}

}  // namespace Crawlers::testing
