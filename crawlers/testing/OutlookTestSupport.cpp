/*
 * Runs Outlook crawling against a fixture MAPI session, with the index, settings and registry
 * values set up for the test. Crawlers reach the index through a getter and hand new operations to
 * a sink, which sorts them into m_queued or m_delayed. RunQueued drains the first of these on the
 * calling thread, and the query helpers then look at what reached m_index. The getter, sink and
 * provider are installed globally, so SetUp and TearDown must stay paired. OutlookStoreTest adds a
 * ready-made store and its attachment contents.
 */
#include "crawlerstest/OutlookTestSupport.h"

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
#include "crawlerstest/IndexQueries.h"
#include "index/FieldSchema.h"
#include "index/LexiconLibrary.h"
#include "mapi/Attachments.h"
#include "mapi/MapiSession.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "queue/ExecutionLists.h"
#include "queue/QueueFile.h"
#include "readers/FileInfo.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "vcl/Stream.h"

namespace Crawlers::testing {

using namespace IndexEngine;

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> MailFieldsSchema() {
    return IndexEngine::CreateFieldSchema();
}

namespace {

// An empty name opens the key without writing a value, which SetUp uses for the machine-wide
// Outlook key.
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
    // The sandbox comes first because m_root, and with it the index folder, is taken from it.
    m_settings = std::make_unique<vreltest::SettingsSandbox>("outlook");
    m_root = m_settings->Root();
    App::FreeAppConfig();
    platform::SetAnsiCodePageOverride(1252);
    // These registrations are process-wide, so they run for the first test only and TearDown does
    // not undo them.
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
    // The sink takes ownership of the raw pointer. An operation sent with a delay of 500 goes to
    // m_delayed, where RunQueued leaves it, and one sent with 0 joins the end of m_queued.
    SetOperationSink([this](TIndexingOperation* operation, std::uint32_t delayMs) {
        TQueued entry{std::unique_ptr<TIndexingOperation>(operation), delayMs};
        if (delayMs > 0) {
            m_delayed.push_back(std::move(entry));
        } else {
            m_queued.push_back(std::move(entry));
        }
    });
    // The provider has to be in place before the thread acquires its session; TearDown undoes the
    // two in the opposite order.
    MailReaders::SetMapiProvider(&m_provider);
    MailReaders::AcquireThreadMapiSession();
}

void OutlookTest::TearDown() {
    // Pending operations are destroyed while the session, provider and index still exist. The
    // getter is cleared before m_index.reset() because its lambda holds a bare pointer to that
    // index.
    m_queued.clear();
    m_delayed.clear();
    MailReaders::ReleaseThreadMapiSession();
    MailReaders::SetMapiProvider(nullptr);
    SetOperationSink(nullptr);
    SetCrawlerIndex(nullptr);
    m_index.reset();
    App::FreeAppConfig();
    platform::SetAnsiCodePageOverride(std::nullopt);
    m_settings.reset();
}

void OutlookTest::Load(const char* description) {
    MailReaders::fixture::LoadFixture(*m_provider.session, description);
}

void OutlookTest::IndexFolders(const std::vector<std::string>& included,
                               const std::vector<std::string>& excluded) {
    TOptionEmailsFrm::SaveOutlookFoldersFilters(included, excluded);
}

// Works first in, first out. The limit counts turns, not distinct operations, so one that keeps
// asking to run again cannot loop forever; whatever is left when it runs out stays in m_queued.
std::vector<std::string> OutlookTest::RunQueued(int limit) {
    std::vector<std::string> runs;
    while (!m_queued.empty() && limit-- > 0) {
        // The entry leaves the deque before it runs, so operations queued during Execute line up
        // behind the others and this one can be put back or dropped afterwards.
        TQueued entry = std::move(m_queued.front());
        m_queued.pop_front();
        TIndexingOperation& operation = *entry.operation;
        // Recorded before CanExecute is asked, so an operation that refuses its turn is listed
        // too, and one that takes three turns is listed three times.
        runs.push_back(operation.ClassName());
        std::uint32_t delay = 0;
        bool executed = false;
        bool finished = false;
        if (operation.CanExecute(delay)) {
            executed = true;
            finished = operation.Execute(delay);
        }
        // Called after every turn, including refused and unfinished ones, so an operation that is
        // put back has released its resources in between.
        operation.ReleaseResources();
        // An unfinished operation is kept: with delay 0 it goes to the end of m_queued, with delay
        // 200 to m_delayed. A refused one is kept only if it gave a delay. A finished one, or one
        // refused with delay 0, is destroyed with entry at the end of this pass.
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

// Takes any container of TQueued, since m_queued is a deque and m_delayed a vector. An operation
// with an empty key is shown by its class name, so the result has one string for each entry.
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

// Sends the operation through the queue file format in memory. The lists used for writing end with
// the inner block, before anything is read, so the result comes from the stream's bytes alone.
std::unique_ptr<TIndexingOperation> OutlookTest::RoundTrip(
    std::unique_ptr<TIndexingOperation> operation) {
    vcl::TMemoryStream stream;
    {
        TActiveExecutionList active;
        TPendingExecutionList pending;
        active.AddEntry({operation.release(), 1});
        WriteQueueStream(stream, active, pending);
    }
    // Writing leaves the position at the end, so reading has to start from the beginning again.
    stream.SetPosition(0);
    TActiveExecutionList readActive;
    TPendingExecutionList readPending;
    std::string error;
    std::int32_t skipped = 0;
    EXPECT_TRUE(ReadQueueStream(stream, readActive, readPending, error, skipped)) << error;
    EXPECT_EQ(readActive.Count(), 1);
    // EXPECT_EQ records a failure but does not stop the function, so the count is checked again
    // before Extract(0).
    if (readActive.Count() != 1) {
        return nullptr;
    }
    return std::unique_ptr<TIndexingOperation>(readActive.Extract(0));
}

std::int32_t OutlookTest::Count(const std::string& query) {
    return CountMatches(*m_index, query);
}

std::int32_t OutlookTest::Find(const std::string& uri) {
    return FindURI(*m_index, uri);
}

std::string OutlookTest::FieldText(std::int32_t id, std::int32_t fieldID) {
    // The marker lets a test tell a missing document from a document without the field, which
    // gives an empty string.
    return StoredFieldText(*m_index, id, fieldID, "<no document>");
}

double OutlookTest::DocumentDate(std::int32_t id) {
    // A caller sees -1 if the index leaves the date untouched.
    double date = -1;
    m_index->GetDocumentDate(id, date);
    return date;
}

std::vector<std::string> OutlookTest::URIs() {
    std::vector<std::string> uris;
    const std::int32_t count = m_index->GetDocumentIDCount();
    // Goes through the whole id range and skips ids for which GetDocument fails, so gaps do no
    // harm. Sorting makes the result independent of the order in which documents were added.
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

// Gives null both for an id that the session does not hold and for an entry whose object is not a
// TFixtureProp. The pointer belongs to the session.
MailReaders::fixture::TFixtureProp* OutlookTest::Object(const std::string& hex) {
    const MailReaders::TEntryIdBytes id = MailReaders::TZemEntryID::CreateFromHex(hex).Bytes();
    auto& entries = m_provider.session->entries;
    const auto it = entries.find(id);
    return it == entries.end()
               ? nullptr
               : dynamic_cast<MailReaders::fixture::TFixtureProp*>(it->second.object.get());
}

MailReaders::fixture::TFixtureFolder* OutlookTest::Folder(const std::string& hex) {
    // A dynamic_cast of null gives null, so an unknown id and an object of another kind look the
    // same to the caller.
    return dynamic_cast<MailReaders::fixture::TFixtureFolder*>(Object(hex));
}

// Lines refer to each other by hex id: message 0021 lies in folder 0011, and its embed line
// attaches message 0091, which has an attachment itself. The attach lines give names and
// properties but no contents; OutlookStoreTest::SetUp supplies those. Tests look objects up by
// these ids, so changing one affects them.
const char kOutlookStore[] = R"(
store 0001 "Personal Folders" default
folder 0011 0001 - "Inbox" IPF.Note
folder 0012 0001 - "Sent Items" IPF.Note
folder 0013 0001 0011 "Projects" IPF.Note
folder 0014 0001 - "Junk E-mail" IPF.Note
folder 0015 0001 - "Contacts" IPF.Contact
message 0021 0011 IPM.Note
prop 0021 0037001E "Budget review"
prop 0021 0E1B000B 1
prop 0021 30080040 133000000000000000
prop 0021 0C1A001E "Ann Archer"
prop 0021 0C1E001E "SMTP"
prop 0021 0C1F001E "ann@example.org"
rtf 0021 "{\\rtf1\\ansi Please review the \\b budget\\b0 figures.}"
attach 0021 3707001E "figures.txt" 37050003 1 0FF90102 AB01 3703001E ".txt"
recipient 0021 3001001E "Dana Dale" 39FE001E "dana@example.org" 0C150003 1
embed 0021 0091 IPM.Note 0FF90102 AA01
prop 0091 0037001E "Inner note"
prop 0091 0E1B000B 1
prop 0091 30080040 133000000000000000
stream 0091 1000001E "innermost thoughts"
attach 0091 3707001E "deep.txt" 37050003 1 0FF90102 AA02 3703001E ".txt"
message 0022 0012 IPM.Note
prop 0022 0037001E "Forecast"
prop 0022 30080040 133000000000000000
stream 0022 10130102 "<html><body><p>quarterly forecast</p></body></html>"
message 0023 0013 IPM.Note.Custom
prop 0023 0037001E "Plain one"
prop 0023 30080040 133000000000000000
stream 0023 1000001E "plainspoken words"
message 0024 0014 IPM.Note
prop 0024 0037001E "Win a prize"
prop 0024 30080040 133000000000000000
stream 0024 1000001E "spammy"
message 0025 0011 IPM.Appointment
prop 0025 0037001E "Dentist"
prop 0025 30080040 133000000000000000
message 0031 0015 IPM.Contact
prop 0031 3001001E "Carl Contact"
prop 0031 0E1D001E "Carl Contact"
prop 0031 3A16001E "Acme Rockets"
prop 0031 30080040 133000000000000000
stream 0031 1000001E "met at the conference"
message 0032 0015 IPM.DistList
prop 0032 3001001E "Team list"
prop 0032 30080040 133000000000000000
message 0033 0015 IPM.Appointment
prop 0033 3001001E "Not a contact"
gal A001 "Global Address List"
entry B001 3001001E "Eve Exchange" 3002001E "SMTP" 3003001E "eve@example.org" 3A17001E "Director"
entry B002 3001001E "Finn" 3002001E "EX"
)";

// Once unescaped this reads \\Personal Folders\Inbox\, which lies below the store path that
// OutlookStoreTest includes in the filter.
const char kInbox[] = "\\\\Personal Folders\\Inbox\\";

void OutlookStoreTest::SetUp() {
    OutlookTest::SetUp();
    // The store must be loaded before Message() is used below, because the lookups go to the
    // session that it fills.
    Load(kOutlookStore);
    IndexFolders({"\\\\Personal Folders\\"});
    // The file attachments' contents.
    Message("0021").attachments[0]->SetStream(MailReaders::PR_ATTACH_DATA_BIN,
                                              "spreadsheet numbers");
    // Attachment 1 of message 0021 is the embedded message 0091, since its embed line follows the
    // attach line of figures.txt. Attachment 0 inside it is deep.txt.
    Message("0021").attachments[1]->embedded->attachments[0]->SetStream(
        MailReaders::PR_ATTACH_DATA_BIN, "deepest layer");
}

// Returns a reference into the session, so the id must name a message that is already loaded.
MailReaders::fixture::TFixtureMessage& OutlookStoreTest::Message(const std::string& hex) {
    auto* message = dynamic_cast<MailReaders::fixture::TFixtureMessage*>(Object(hex));
    EXPECT_NE(message, nullptr) << hex;
    return *message;
}

}  // namespace Crawlers::testing
