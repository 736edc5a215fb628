/*
 * Follows a preview from the selected item to the browser: the item supplies an extractor, the
 * preview thread runs it into a temporary file stream, and the result is posted as a function that
 * waits in TPostQueue. That queue stands in for the UI thread, so nothing reaches a frame until
 * the test calls Drain, which leaves room to cancel, delete or replace objects between the end of
 * a job and its delivery. A recording browser writes what it is told to show into m_log, and the
 * assertions read that. The last tests send the reports of the document conversion thread through
 * the same queue.
 */
#include "search/PreviewFrame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/DocumentConverterThread.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "search/DocumentConverter.h"
#include "search/categories/files/FilesSearchFrame.h"
#include "uisearchtest/FakeSearchEnvironment.h"
#include "vreltest/TempFolder.h"

namespace search {
namespace {

// The UI thread's queue of posted deliveries, drained by the test.
class TPostQueue {
public:
    // The returned function captures this, so the queue has to outlive the threads and converters
    // that hold it.
    TPreviewThread::TPoster Poster() {
        return [this](std::function<void()> fn) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queue.push_back(std::move(fn));
                // Counts over the whole life of the queue and is not lowered by Drain. After one
                // delivery was drained, a test waits for 2 to see the next one.
                ++m_posted;
            }
            m_postedChanged.notify_all();
        };
    }
    // Waits until count deliveries were posted in all (false after two minutes).
    bool WaitForPosted(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked under the lock before waiting, so a delivery posted before this
        // call is seen at once and a spurious wake-up does not end the wait.
        return m_postedChanged.wait_for(lock, std::chrono::seconds(120),
                                        [&] { return m_posted >= count; });
    }
    std::size_t Drain() {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only the swap happens under the lock. The functions run without it, so they may post
            // again without a deadlock; what is posted meanwhile stays for the next Drain and is
            // not in the returned count.
            run.swap(m_queue);
        }
        for (auto& fn : run) {
            fn();
        }
        // The functions, and the items and streams they own, are destroyed as run goes out of
        // scope. The tests rely on this when they expect an item or a temporary file to be gone
        // right after Drain.
        return run.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_postedChanged;
    std::vector<std::function<void()>> m_queue;
    std::size_t m_posted = 0;
};

// A gate an extraction waits at until the test opens it (or the job is cancelled).
struct TGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

// Writes a fixed text as text/plain. A null gate means it does not wait, and a null fileName means
// the name of its temporary file is not reported.
class TTestExtractor : public TViewItemContentExtractor {
public:
    TTestExtractor(TViewItem& item, std::string content, TGate* gate, std::string* fileName)
        : TViewItemContentExtractor(item),
          m_content(std::move(content)),
          m_gate(gate),
          m_fileName(fileName) {}
    TPreviewStatus ExtractContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                  std::string& mimeType) override {
        // Runs on the preview thread and writes the test's string without a lock, so the test may
        // read the name only after the job has finished.
        if (m_fileName != nullptr) {
            if (auto* file = dynamic_cast<TTempFileStream*>(&stream)) {
                *m_fileName = file->FileName();
            }
        }
        if (m_gate != nullptr) {
            std::unique_lock<std::mutex> lock(m_gate->mutex);
            m_gate->entered = true;
            m_gate->changed.notify_all();
            // Polls the cancel check as an extractor does between its steps.
            while (!m_gate->open && !cancel.IsCancelled()) {
                // Cancelling a job does not signal this condition variable, so the wait is cut
                // into 5 ms pieces to notice it soon.
                m_gate->changed.wait_for(lock, std::chrono::milliseconds(5));
            }
            // Checked again after the loop, because the loop also ends when the gate opens. A
            // cancelled job writes no content in either case.
            if (cancel.IsCancelled()) {
                return kPreviewFailed;
            }
        }
        stream.WriteBuffer(m_content.data(), static_cast<std::int32_t>(m_content.size()));
        mimeType = "text/plain";
        return kPreviewShown;
    }

private:
    std::string m_content;
    // Gate and file name belong to the test and are only borrowed, so they must live until the job
    // has ended.
    TGate* m_gate;
    std::string* m_fileName;
};

class TTestItem : public TViewItem {
public:
    explicit TTestItem(std::string content, TGate* gate = nullptr, std::string* fileName = nullptr)
        : m_content(std::move(content)), m_gate(gate), m_fileName(fileName) {}
    std::unique_ptr<TViewItemContentExtractor> CreateContentExtractor() override {
        return std::make_unique<TTestExtractor>(*this, m_content, m_gate, m_fileName);
    }

private:
    std::string m_content;
    TGate* m_gate;
    std::string* m_fileName;
};

using TFakeBrowser = testing::TRecordingBrowser;

class TTestMediaFrm : public TPreviewMediaFrm {
public:
    using TPreviewMediaFrm::TPreviewMediaFrm;
    // The media test leaves video false, so the video pages it expects for .mov files come from
    // the file name alone.
    bool ShowsVideo() override { return video; }
    bool video = false;
};

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_scratch.Path();
        m_thread = std::make_unique<TPreviewThread>(m_queue.Poster(), m_folder);
        Readers::RegisterDocumentExtractors();
    }
    void TearDown() override {
        // The thread goes before the last Drain, so whatever it posted up to its end is released
        // as well, while the other members still exist.
        m_thread.reset();
        m_queue.Drain();
    }
    std::unique_ptr<TPreviewBrowserFrm> BrowserFrame() {
        // The frame is tied to the thread that exists at this moment. A test that replaces
        // m_thread needs a new frame for it.
        return std::make_unique<TPreviewBrowserFrm>(m_environment, *m_thread,
                                                    std::make_unique<TFakeBrowser>(m_log));
    }
    std::size_t FilesInTempFolder() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            ++n;
        }
        return n;
    }
    static void WaitEntered(TGate& gate) {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait_for(lock, std::chrono::seconds(120), [&] { return gate.entered; });
    }

    // Members are destroyed in reverse order, so the thread goes before the queue it posts to and
    // the folder it writes in.
    vreltest::TempFolder m_scratch{"preview"};
    std::string m_folder;
    TPostQueue m_queue;
    std::unique_ptr<TPreviewThread> m_thread;
    testing::TFakeClockEnvironment m_environment;
    std::vector<std::string> m_log;
};

TEST_F(PreviewTest, ACancelledJobsResultIsDroppedAndOnlyTheNewestShows) {
    // The result of a cancelled job used to reach the newest frame, so the previous item's
    // content showed under the new selection.
    auto frame = BrowserFrame();
    TGate gate;
    auto first = std::make_shared<TTestItem>("first", &gate);
    auto second = std::make_shared<TTestItem>("second");
    frame->StartPreview(first);
    // Without this wait the first job could be cancelled before its extraction began, and the
    // check inside a running extraction would not be reached.
    WaitEntered(gate);
    frame->StartPreview(second);  // cancels the first, which stops at its next check
    // The cancelled job counts as finished too, hence 2.
    ASSERT_TRUE(m_thread->WaitForFinishedJobs(2));
    m_queue.Drain();
    // The whole log is compared, so neither the first text nor a status page for the cancelled job
    // may have come through.
    EXPECT_EQ(m_log, std::vector<std::string>{"stream text/plain second"});
}

TEST_F(PreviewTest, TheItemLivesUntilItsResultIsDeliveredAndAGoneFrameGetsNothing) {
    std::weak_ptr<TViewItem> watched;
    {
        auto frame = BrowserFrame();
        auto item = std::make_shared<TTestItem>("content");
        watched = item;
        frame->StartPreview(item);
        // From here only the preview's own references keep the item alive.
        item.reset();
        ASSERT_TRUE(m_thread->WaitForFinishedJobs(1));
        EXPECT_FALSE(watched.expired());  // held by the posted delivery
        // The frame goes before its result is delivered.
    }
    // The delivery still runs and is counted, but it finds its frame gone. It logs nothing and
    // releases the item.
    EXPECT_EQ(m_queue.Drain(), 1u);
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(PreviewTest, AFrameFreedAfterTheThreadLeavesItAlone) {
    // At program end the thread can go before the frames of the registered categories.
    auto frame = BrowserFrame();
    frame->StartPreview(std::make_shared<TTestItem>("late"));
    ASSERT_TRUE(m_thread->WaitForFinishedJobs(1));
    // The reverse of the usual order: the frame's destructor now runs with its thread already
    // gone, and so does the delivery that is still queued.
    m_thread.reset();
    frame.reset();
    EXPECT_EQ(m_queue.Drain(), 1u);
    EXPECT_TRUE(m_log.empty());
    m_thread = std::make_unique<TPreviewThread>(m_queue.Poster(), m_folder);
}

TEST_F(PreviewTest, EachJobWritesItsOwnPrivateTemporaryFileAndNoneIsLeft) {
    // The reserved name used to differ from the file opened, so every preview left a file.
    auto frame = BrowserFrame();
    std::string fileName;
    for (int i = 0; i < 3; ++i) {
        frame->StartPreview(
            std::make_shared<TTestItem>("job " + std::to_string(i), nullptr, &fileName));
        // The thread counts jobs from its creation, so round i waits for i + 1.
        ASSERT_TRUE(m_thread->WaitForFinishedJobs(static_cast<std::uint64_t>(i + 1)));
        ASSERT_EQ(fileName.rfind(m_folder + "/FilePreview00-", 0), 0u) << fileName;
        struct stat info {};
        // The file still exists here because the undelivered result holds its stream; the Drain
        // below lets go of it.
        ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
        // Readable and writable by the owner only, since the file holds the content of a user's
        // document.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(FilesInTempFolder(), 1u);
        m_queue.Drain();
        EXPECT_NE(::stat(fileName.c_str(), &info), 0);  // deleted with its stream
        EXPECT_EQ(FilesInTempFolder(), 0u);
    }
    EXPECT_EQ(m_log.back(), "stream text/plain job 2");
    // Without a temporary folder the job ends with the error page.
    frame.reset();
    // A new thread counts its jobs from zero, so the wait below is for 1 again. The failed job
    // must still post a delivery, or no page would appear.
    m_thread = std::make_unique<TPreviewThread>(m_queue.Poster(), m_folder + "/missing");
    auto other = BrowserFrame();
    other->StartPreview(std::make_shared<TTestItem>("x"));
    ASSERT_TRUE(m_thread->WaitForFinishedJobs(1));
    m_queue.Drain();
    EXPECT_EQ(m_log.back(), "page 4");
}

TEST_F(PreviewTest, OnlyTheSelectionThatStaysForTheDelayIsPreviewedAndClearingIsImmediate) {
    auto frame = BrowserFrame();
    for (const char* text : {"one", "two", "three"}) {
        frame->SetItem(std::make_shared<TTestItem>(text));
        m_environment.Advance(100);
    }
    // The clock stands at 300 ms, but "three" has been selected for only 100 of them. The next 150
    // make it 250, and only then does a job start.
    EXPECT_EQ(m_thread->FinishedJobs(), 0u);
    m_environment.Advance(150);
    ASSERT_TRUE(m_thread->WaitForFinishedJobs(1));
    m_queue.Drain();
    EXPECT_EQ(m_log, std::vector<std::string>{"stream text/plain three"});
    EXPECT_TRUE(frame->PanelVisible());
    frame->SetItem(nullptr);
    // No time passes and nothing is drained between SetItem and this check, so the clearing
    // happens inside the call.
    EXPECT_EQ(m_log.back(), "clear");
    EXPECT_FALSE(frame->PanelVisible());
    // A browser that is not ready yet: the start is tried again at every tick.
    auto* browser = static_cast<TFakeBrowser*>(&frame->Browser());
    browser->ready = false;
    frame->SetItem(std::make_shared<TTestItem>("late"));
    m_environment.Advance(1000);
    // Still the one job of "three": a whole second of ticks started nothing while the browser was
    // not ready.
    EXPECT_EQ(m_thread->FinishedJobs(), 1u);
    browser->ready = true;
    // The item was remembered, so one more tick starts it without another SetItem.
    m_environment.Advance(250);
    ASSERT_TRUE(m_thread->WaitForFinishedJobs(2));
    m_queue.Drain();
    EXPECT_EQ(m_log.back(), "stream text/plain late");
}

TEST_F(PreviewTest, StatusesSelectTheirPages) {
    auto frame = BrowserFrame();
    vcl::TMemoryStream empty;
    const std::pair<TPreviewStatus, const char*> rows[] = {
        {1, "page 4"}, {2, "page 2"}, {3, "page 2"}, {4, "page 3"}, {5, "page 4"}};
    for (const auto& [status, page] : rows) {
        frame->PreviewReady(empty, status, "text/html");
        EXPECT_EQ(m_log.back(), page) << int(status);
    }
    const std::size_t before = m_log.size();
    // A status without a page must leave the browser as it is. The size is compared because the
    // last entry would read "page 4" either way.
    frame->PreviewReady(empty, 6, "text/html");
    EXPECT_EQ(m_log.size(), before);
}

TEST_F(PreviewTest, MediaPagesEscapeThePathAndPickThePlayer) {
    // A file name with quotes and angle brackets used to go into the scripted player page as it
    // stood.
    const std::string hostile = m_folder + "/a\"><img src=x onerror=alert(1)>'&.mp3";
    // The file has to exist, because ShowMediaFile answers a missing path with the not-found
    // status.
    std::ofstream(hostile) << "x";
    const std::string page = MediaPlayerPage(hostile, false, "#FFFFFF");
    EXPECT_EQ(page.find("<img"), std::string::npos) << page;
    EXPECT_EQ(page.find("onerror=alert(1)>"), std::string::npos) << page;
    EXPECT_NE(page.find("<audio"), std::string::npos);
    // The path is percent-encoded: the quote becomes %22, the angle bracket %3E and the space %20,
    // while letters and the dot stay. The closing quote in the expected text shows that the
    // attribute ends right after .mp3.
    EXPECT_NE(page.find("/a%22%3E%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E%27%26.mp3\""),
              std::string::npos)
        << page;

    TTestMediaFrm media(m_environment, *m_thread, std::make_unique<TFakeBrowser>(m_log));
    EXPECT_EQ(media.ShowMediaFile(hostile), kPreviewShown);
    EXPECT_EQ(m_log.back().rfind("html ", 0), 0u);
    EXPECT_EQ(m_log.back().find("<img"), std::string::npos);
    EXPECT_EQ(media.ShowMediaFile(m_folder + "/missing.mp3"), kPreviewFileNotFound);
    // Both files exist, so the refusal comes from the extension, which is matched in either case.
    for (const char* name : {"/clip.ram", "/clip.RA"}) {
        std::ofstream(m_folder + name) << "x";
        EXPECT_EQ(media.ShowMediaFile(m_folder + name), kPreviewNoQuickPreview) << name;
    }
    for (const char* name : {"/movie.mov", "/MOVIE.MOV"}) {
        std::ofstream(m_folder + name) << "x";
        EXPECT_EQ(media.ShowMediaFile(m_folder + name), kPreviewShown);
        EXPECT_NE(m_log.back().find("<video"), std::string::npos) << name;
    }
    // The item may be null here, as the status alone picks the page.
    media.ShowPreviewStatus(nullptr, kPreviewNoQuickPreview);
    EXPECT_EQ(m_log.back(), "page 2");
    media.ShowPreviewStatus(nullptr, kPreviewNotAvailable);
    EXPECT_EQ(m_log.back(), "page 4");
}

TEST_F(PreviewTest, FilePreviewsNavigateToHtmlAndRefuseTheRest) {
    files::TFilePreviewFrm frame(m_environment, *m_thread, std::make_unique<TFakeBrowser>(m_log));
    auto itemFor = [](const std::string& path) {
        auto item = std::make_shared<TViewItem>();
        item->SetURL(path);
        return item;
    };
    const std::string text = m_folder + "/notes.txt";
    std::ofstream(text) << "plain words";
    // The space must turn into %20 in the address, and the capital extension must still count as
    // HTML.
    const std::string html = m_folder + "/page one.HTML";
    std::ofstream(html) << "<p>x</p>";
    const std::string document = m_folder + "/report.odt";
    std::ofstream(document) << "PK";
    struct Row {
        std::string path;
        std::string shown;
    };
    // No index holds these files: a text file is shown only while its document is indexed.
    const Row rows[] = {
        {text, "page 2"},
        {html, "navigate file://" + m_folder + "/page%20one.HTML"},
        {document, "page 2"},
        {m_folder + "/gone.txt", "page 3"},
    };
    for (const Row& row : rows) {
        m_log.clear();
        // The result is kPreviewFailed in each row, even for the HTML page that is shown, so only
        // the log tells the outcomes apart.
        EXPECT_EQ(frame.StartPreview(itemFor(row.path)), kPreviewFailed);
        // Two entries each time: page 1 comes first, then the outcome replaces it.
        ASSERT_EQ(m_log.size(), 2u) << row.path;
        EXPECT_EQ(m_log[0], "page 1");
        EXPECT_EQ(m_log[1], row.shown);
    }
}

// The converter thread of the readers behind the previews' converter: its results reach the
// UI thread's queue, and only the newest job's.
TEST_F(PreviewTest, OnlyTheNewestConversionReportsToThePreview) {
    Readers::TVrelConversionTools& tools = Readers::GetConversionTools();
    // The tools object is shared beyond this test, so its folder is kept and put back at the end,
    // after the inner block has ended the thread.
    const std::string libraries = tools.LibraryFolder();
    // Without the conversion library every conversion fails: each job reports an error.
    tools.SetLibraryFolder(m_folder + "/no-libraries");
    const std::string document = m_folder + "/report.doc";
    std::ofstream(document) << "not a document";
    {
        Readers::TDocumentConverterThread thread(nullptr);
        std::unique_ptr<IDocumentConverter> converter =
            CreateThreadDocumentConverter(thread, m_queue.Poster());
        // The callbacks hold this vector by reference, so each posted report must be drained
        // before the block ends. They copy the name, because they run after job has returned.
        std::vector<std::string> seen;
        auto job = [&](const std::string& name) {
            converter->StartConversion(
                document, "application/msword",
                [&seen, name](const std::string&, bool) { seen.push_back(name + " done"); },
                [&seen, name](Readers::TConversionFailure failure) {
                    // Without the library the reason is none of the documents' own.
                    seen.push_back(name + (failure == Readers::TConversionFailure::kOther
                                               ? " error"
                                               : " error of another kind"));
                });
        };
        job("first");
        // Waits but does not drain, so the first report is still queued when the second job
        // starts.
        ASSERT_TRUE(m_queue.WaitForPosted(1));
        // A newer job started before the first one's report ran: that report is dropped.
        job("second");
        ASSERT_TRUE(m_queue.WaitForPosted(2));
        // Both posted functions run, yet only the second calls its callback: the first finds that
        // a newer job has taken its place.
        EXPECT_EQ(m_queue.Drain(), 2u);
        EXPECT_EQ(seen, std::vector<std::string>{"second error"});
        // Cancelled after its report was posted: nothing arrives.
        job("third");
        ASSERT_TRUE(m_queue.WaitForPosted(3));
        converter->Cancel();
        m_queue.Drain();
        EXPECT_EQ(seen, std::vector<std::string>{"second error"});
        // The converter may go before its posted reports run.
        job("fourth");
        ASSERT_TRUE(m_queue.WaitForPosted(4));
        converter.reset();
        m_queue.Drain();
        // Destroying the converter differs from Cancel: a report already posted still arrives, so
        // it must not need the converter any more.
        EXPECT_EQ(seen, (std::vector<std::string>{"second error", "fourth error"}));
    }
    tools.SetLibraryFolder(libraries);
}

// A password-protected document and a truncated one previewed as "an error occurred": the
// report says which, from the converters, for the real files of the fixture script.
TEST_F(PreviewTest, AConversionErrorSaysWhetherTheDocumentIsEncryptedOrDamaged) {
    Readers::TVrelConversionTools& tools = Readers::GetConversionTools();
    const std::string libraries = tools.LibraryFolder();
    tools.SetLibraryFolder(VREL_LIBRARY_FOLDER);
    Readers::TDocumentConverterThread thread(nullptr);
    std::unique_ptr<IDocumentConverter> converter =
        CreateThreadDocumentConverter(thread, m_queue.Poster());
    const std::pair<const char*, Readers::TConversionFailure> rows[] = {
        {"/formats/locked.pdf", Readers::TConversionFailure::kEncrypted},
        {"/formats/damaged.pdf", Readers::TConversionFailure::kDamaged},
        {"/docfilters/encrypted.doc", Readers::TConversionFailure::kEncrypted},
    };
    std::size_t posted = 0;
    for (const auto& [file, expected] : rows) {
        const std::string path = std::string(VREL_TESTDATA_DIR) + file;
        std::vector<Readers::TConversionFailure> failures;
        // The success callback does nothing, so a conversion that succeeds leaves failures empty
        // and the comparison below fails.
        converter->StartConversion(
            path, path.find(".pdf") != std::string::npos ? "application/pdf" : "application/msword",
            [](const std::string&, bool) {},
            [&failures](Readers::TConversionFailure failure) { failures.push_back(failure); });
        // The queue's count runs on across the rows, so they wait for 1, 2 and 3.
        ASSERT_TRUE(m_queue.WaitForPosted(++posted)) << file;
        m_queue.Drain();
        EXPECT_EQ(failures, std::vector<Readers::TConversionFailure>{expected}) << file;
    }
    // The converter works on the thread and goes first. The thread is stopped before the library
    // folder changes, so no conversion is running at that moment.
    converter.reset();
    thread.Stop();
    tools.SetLibraryFolder(libraries);
}

}  // namespace
}  // namespace search
