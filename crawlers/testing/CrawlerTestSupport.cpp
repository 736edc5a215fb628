/*
 * Runs indexing operations in a test without a scheduler. Set-up opens a fresh index in a sandbox
 * folder and installs three process-wide hooks: the index to write to, the filter that decides
 * what is indexed, and the sink that receives new operations. The sink sorts operations into a
 * queue and a delayed list, and RunQueued works through the queue on the calling thread, recording
 * what happened to each. The hooks refer to members of the fixture, so tear-down removes them
 * before those members go.
 */
#include "crawlerstest/CrawlerTestSupport.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "appconfig/AppConfig.h"
#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlerstest/IndexQueries.h"
#include "index/FieldSchema.h"
#include "index/LexiconLibrary.h"
#include "platform/Locale.h"
#include "platform/RegistryStore.h"
#include "platform/Utf16.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "readers/extractors/ReaderRegistration.h"
#include "vreltest/SettingsSandbox.h"

// After the platform headers: it defines names that the COM layer uses.
#include <fcntl.h>

namespace Crawlers::testing {

using namespace IndexEngine;

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> FileFieldsSchema() {
    return IndexEngine::CreateFieldSchema();
}

bool LoadConversionLibrary() {
    return Readers::GetConversionTools().Load();
}

namespace {

// A plain prefix test, so root has to end in "/": with "/t/tree/", the folder "/t/tree2/" is
// outside, while without the slash it would count as below.
bool Below(const std::string& path, const std::string& root) {
    return path.size() >= root.size() && path.compare(0, root.size(), root) == 0;
}

}  // namespace

bool TTestFilter::ShouldIndexFile(TOperationTopic, const std::string& path) {
    // Cuts the path after its last slash, so "/t/tree/a.txt" is judged by "/t/tree/". A path
    // without a slash gives an empty folder, which is below no root that has a name.
    return IsIndexedFolder(path.substr(0, path.rfind('/') + 1));
}

TFileIndexingMode TTestFilter::GetExtensionIndexingModeForTopics(TOperationTopics,
                                                                 const std::string& extension) {
    const auto it = modes.find(extension);
    // Extensions without an entry in modes are indexed with their content; a test adds entries
    // just for the exceptions.
    return it == modes.end() ? fimContent : it->second;
}

bool TTestFilter::IsIndexedFolder(const std::string& folder) {
    for (const auto& root : roots) {
        if (Below(folder, root)) {
            return true;
        }
    }
    return false;
}

bool TTestFilter::IsChosenFolder(const std::string& folder) {
    // Adds the slash that the roots carry, so "/t/tree" matches "/t/tree/". Unlike
    // IsIndexedFolder, this accepts a root itself and not the folders below it.
    const std::string withSlash = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return std::find(roots.begin(), roots.end(), withSlash) != roots.end();
}

bool TTestFilter::IsIndexedFolderForTopic(TOperationTopic, const std::string& folder) {
    return IsIndexedFolder(folder);
}

TOperationTopics TTestFilter::GetFolderTopics(const std::string& folder) {
    // The answer is all file topics or none; the filter makes no difference between topics.
    return IsIndexedFolder(folder) ? kFileTopics : 0;
}

void TTestFilter::AddMusicGenre(const std::string& genre) {
    genres.push_back(genre);
}

void CrawlerTest::SetUp() {
    m_settings = std::make_unique<vreltest::SettingsSandbox>("crawlers");
    m_root = m_settings->Root();
    m_tree = m_root + "tree/";
    std::filesystem::create_directories(m_tree);
    // Drops a configuration left by an earlier test once the new sandbox is in place.
    App::FreeAppConfig();
    platform::SetAnsiCodePageOverride(1252);
    static std::once_flag once;
    // Readers and operations register with process-wide tables, so this runs once however many
    // tests there are.
    std::call_once(once, [] {
        Readers::GetConversionTools().SetLibraryFolder(VREL_LIBRARY_FOLDER);
        Readers::RegisterAllFileInfoReaders();
        RegisterFileIndexingOperations();
    });
    LexiconLibrary::SetFolder(VREL_PROGRAM_LEXICON_DIR);
    m_index = std::make_unique<TDesktopIndex>(m_root + "index/", Schema(), 0);
    TDesktopIndex* index = m_index.get();
    // Captures the bare pointer, which is valid until m_index is reset; TearDown clears this hook
    // before that.
    SetCrawlerIndex([index]() -> TDesktopIndex& { return *index; });
    m_filter.roots = {m_tree};
    SetFileIndexingFilter(&m_filter);
    // The sink takes ownership of the operation. A delayed one is kept for the test to look at,
    // and RunQueued does not pick it up.
    SetOperationSink([this](TIndexingOperation* operation, std::uint32_t delayMs) {
        if (delayMs > 0) {
            m_delayed.emplace_back(operation);
        } else {
            m_queued.emplace_back(operation);
        }
    });
}

void CrawlerTest::TearDown() {
    // The hooks go first, so nothing can reach the fixture while it is taken apart. Operations are
    // destroyed while the index still exists, and the index is closed before the sandbox that
    // holds its folder.
    SetOperationSink(nullptr);
    SetFileIndexingFilter(nullptr);
    SetCrawlerIndex(nullptr);
    m_queued.clear();
    m_delayed.clear();
    m_index.reset();
    App::FreeAppConfig();
    platform::SetAnsiCodePageOverride(std::nullopt);
    m_settings.reset();
}

// Makes at most limit turns and returns one record per turn, so an operation that runs twice
// appears twice. Delays are recorded and not waited for. With a limit of 3, a lone operation that
// keeps asking to continue at once gives three records and stays queued.
std::vector<TRun> CrawlerTest::RunQueued(int limit) {
    std::vector<TRun> runs;
    while (!m_queued.empty() && limit-- > 0) {
        std::unique_ptr<TIndexingOperation> operation = std::move(m_queued.front());
        // Taken off the queue before it runs, because executing it may add new operations to the
        // same queue through the sink.
        m_queued.pop_front();
        TRun run;
        run.className = operation->ClassName();
        run.key = operation->GetKey();
        std::uint32_t delay = 0;
        if (operation->CanExecute(delay)) {
            run.executed = true;
            run.finished = operation->Execute(delay);
            if (run.finished) {
                run.doneText = operation->GetDoneText();
            }
        }
        run.delayMs = delay;
        if (run.executed && !run.finished) {
            if (delay > 0) {
                m_delayed.push_back(std::move(operation));
            } else {
                // Goes to the back, so operations already waiting get their turn before this one
                // continues.
                m_queued.push_back(std::move(operation));
            }
        } else if (!run.executed && delay > 0) {
            // Refused for now but with a delay, so it is kept. Refused with a delay of 0, an
            // operation matches neither branch and is destroyed at the end of the turn, as is a
            // finished one.
            m_delayed.push_back(std::move(operation));
        }
        runs.push_back(run);
    }
    return runs;
}

std::int32_t CrawlerTest::Count(const std::string& query) {
    return CountMatches(*m_index, query);
}

std::int32_t CrawlerTest::Find(const std::string& path) {
    return FindURI(*m_index, path);
}

std::string CrawlerTest::FieldText(std::int32_t id, std::int32_t fieldID) {
    return StoredFieldText(*m_index, id, fieldID);
}

void CrawlerTest::WriteFile(const std::string& path, const std::string& bytes) {
    // Lets a test name a file in a folder that does not exist yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CrawlerTest::SetModified(const std::string& path, std::int64_t seconds) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // Sets access and modification time alike, to a whole second. For a symbolic link the link's
    // own times change, not those of its target.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Puts a document straight into the index without a file on disk, for tests that need an existing
// entry. The folder field is derived from the URI: "/t/tree/a.txt" is stored with "/t/tree/".
std::int32_t CrawlerTest::AddDocument(const std::string& uri, TOperationTopic topic,
                                      std::int32_t contentState, std::int64_t size, double date) {
    TDesktopIndexCustomFieldsListWrapper fields(m_index->Definitions(), {Fields::kDisplayFolder});
    fields.AddField(Fields::kTopic, static_cast<std::int64_t>(topic));
    const std::string folder = uri.substr(0, uri.rfind('/') + 1);
    fields.AddField(Fields::kDocLocation, platform::Utf8ToUtf16(folder),
                    kDocLocationKeywordExtractor);
    fields.AddField(Fields::kFileIndexedContent, std::int64_t{contentState});
    fields.AddField(Fields::kFileSize, size);
    return m_index->AddDocument(platform::Utf8ToUtf16(uri), nullptr, date, 0, &fields, nullptr,
                                nullptr);
}

}  // namespace Crawlers::testing
