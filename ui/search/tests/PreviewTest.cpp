#include "PreviewFrame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "DocumentConverter.h"
#include "FakeSearchEnvironment.h"
#include "FilesSearchFrame.h"
#include "readers/extractors/ConversionTools.h"
#include "readers/extractors/DocumentConverterThread.h"
#include "readers/extractors/DocumentFileInfo.h"

namespace search {
namespace {

// The UI thread's queue of posted deliveries, drained by the test.
class TPostQueue {
public:
    TPreviewThread::TPoster Poster() {
        return [this](std::function<void()> fn) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                queue_.push_back(std::move(fn));
                ++posted_;
            }
            postedChanged_.notify_all();
        };
    }
    // Waits until count deliveries were posted in all (false after two minutes).
    bool WaitForPosted(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return postedChanged_.wait_for(lock, std::chrono::seconds(120),
                                       [&] { return posted_ >= count; });
    }
    std::size_t Drain() {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            run.swap(queue_);
        }
        for (auto& fn : run) {
            fn();
        }
        return run.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable postedChanged_;
    std::vector<std::function<void()>> queue_;
    std::size_t posted_ = 0;
};

// A gate an extraction waits at until the test opens it (or the job is cancelled).
struct TGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

class TTestExtractor : public TViewItemContentExtractor {
public:
    TTestExtractor(TViewItem& item, std::string content, TGate* gate, std::string* fileName)
        : TViewItemContentExtractor(item),
          content_(std::move(content)),
          gate_(gate),
          fileName_(fileName) {}
    TPreviewStatus ExtractContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                  std::string& mimeType) override {
        if (fileName_ != nullptr) {
            if (auto* file = dynamic_cast<TTempFileStream*>(&stream)) {
                *fileName_ = file->FileName();
            }
        }
        if (gate_ != nullptr) {
            std::unique_lock<std::mutex> lock(gate_->mutex);
            gate_->entered = true;
            gate_->changed.notify_all();
            // Polls the cancel check as an extractor does between its steps.
            while (!gate_->open && !cancel.IsCancelled()) {
                gate_->changed.wait_for(lock, std::chrono::milliseconds(5));
            }
            if (cancel.IsCancelled()) {
                return kPreviewFailed;
            }
        }
        stream.WriteBuffer(content_.data(), static_cast<std::int32_t>(content_.size()));
        mimeType = "text/plain";
        return kPreviewShown;
    }

private:
    std::string content_;
    TGate* gate_;
    std::string* fileName_;
};

class TTestItem : public TViewItem {
public:
    explicit TTestItem(std::string content, TGate* gate = nullptr, std::string* fileName = nullptr)
        : content_(std::move(content)), gate_(gate), fileName_(fileName) {}
    std::unique_ptr<TViewItemContentExtractor> CreateContentExtractor() override {
        return std::make_unique<TTestExtractor>(*this, content_, gate_, fileName_);
    }

private:
    std::string content_;
    TGate* gate_;
    std::string* fileName_;
};

using TFakeBrowser = testing::TRecordingBrowser;

class TTestMediaFrm : public TPreviewMediaFrm {
public:
    using TPreviewMediaFrm::TPreviewMediaFrm;
    bool ShowsVideo() override { return video; }
    bool video = false;
};

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "preview-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::chmod(folder_.c_str(), 0700);
        thread_ = std::make_unique<TPreviewThread>(queue_.Poster(), folder_);
        Readers::RegisterDocumentExtractors();
    }
    void TearDown() override {
        thread_.reset();
        queue_.Drain();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::unique_ptr<TPreviewBrowserFrm> BrowserFrame() {
        return std::make_unique<TPreviewBrowserFrm>(environment_, *thread_,
                                                    std::make_unique<TFakeBrowser>(log_));
    }
    std::size_t FilesInTempFolder() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) {
            ++n;
        }
        return n;
    }
    static void WaitEntered(TGate& gate) {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait_for(lock, std::chrono::seconds(120), [&] { return gate.entered; });
    }

    std::string folder_;
    TPostQueue queue_;
    std::unique_ptr<TPreviewThread> thread_;
    testing::TFakeClockEnvironment environment_;
    std::vector<std::string> log_;
};

TEST_F(PreviewTest, ACancelledJobsResultIsDroppedAndOnlyTheNewestShows) {
    // The result of a cancelled job used to reach the newest frame, so the previous item's
    // content showed under the new selection.
    auto frame = BrowserFrame();
    TGate gate;
    auto first = std::make_shared<TTestItem>("first", &gate);
    auto second = std::make_shared<TTestItem>("second");
    frame->StartPreview(first);
    WaitEntered(gate);
    frame->StartPreview(second);  // cancels the first, which stops at its next check
    ASSERT_TRUE(thread_->WaitForFinishedJobs(2));
    queue_.Drain();
    EXPECT_EQ(log_, std::vector<std::string>{"stream text/plain second"});
}

TEST_F(PreviewTest, TheItemLivesUntilItsResultIsDeliveredAndAGoneFrameGetsNothing) {
    std::weak_ptr<TViewItem> watched;
    {
        auto frame = BrowserFrame();
        auto item = std::make_shared<TTestItem>("content");
        watched = item;
        frame->StartPreview(item);
        item.reset();
        ASSERT_TRUE(thread_->WaitForFinishedJobs(1));
        EXPECT_FALSE(watched.expired());  // held by the posted delivery
        // The frame goes before its result is delivered.
    }
    EXPECT_EQ(queue_.Drain(), 1u);
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(log_.empty());
}

TEST_F(PreviewTest, AFrameFreedAfterTheThreadLeavesItAlone) {
    // At program end the thread can go before the frames of the registered categories.
    auto frame = BrowserFrame();
    frame->StartPreview(std::make_shared<TTestItem>("late"));
    ASSERT_TRUE(thread_->WaitForFinishedJobs(1));
    thread_.reset();
    frame.reset();
    EXPECT_EQ(queue_.Drain(), 1u);
    EXPECT_TRUE(log_.empty());
    thread_ = std::make_unique<TPreviewThread>(queue_.Poster(), folder_);
}

TEST_F(PreviewTest, EachJobWritesItsOwnPrivateTemporaryFileAndNoneIsLeft) {
    // The reserved name used to differ from the file opened, so every preview left a file.
    auto frame = BrowserFrame();
    std::string fileName;
    for (int i = 0; i < 3; ++i) {
        frame->StartPreview(
            std::make_shared<TTestItem>("job " + std::to_string(i), nullptr, &fileName));
        ASSERT_TRUE(thread_->WaitForFinishedJobs(static_cast<std::uint64_t>(i + 1)));
        ASSERT_EQ(fileName.rfind(folder_ + "/FilePreview00-", 0), 0u) << fileName;
        struct stat info {};
        ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(FilesInTempFolder(), 1u);
        queue_.Drain();
        EXPECT_NE(::stat(fileName.c_str(), &info), 0);  // deleted with its stream
        EXPECT_EQ(FilesInTempFolder(), 0u);
    }
    EXPECT_EQ(log_.back(), "stream text/plain job 2");
    // Without a temporary folder the job ends with the error page.
    frame.reset();
    thread_ = std::make_unique<TPreviewThread>(queue_.Poster(), folder_ + "/missing");
    auto other = BrowserFrame();
    other->StartPreview(std::make_shared<TTestItem>("x"));
    ASSERT_TRUE(thread_->WaitForFinishedJobs(1));
    queue_.Drain();
    EXPECT_EQ(log_.back(), "page 4");
}

TEST_F(PreviewTest, OnlyTheSelectionThatStaysForTheDelayIsPreviewedAndClearingIsImmediate) {
    auto frame = BrowserFrame();
    for (const char* text : {"one", "two", "three"}) {
        frame->SetItem(std::make_shared<TTestItem>(text));
        environment_.Advance(100);
    }
    EXPECT_EQ(thread_->FinishedJobs(), 0u);
    environment_.Advance(150);
    ASSERT_TRUE(thread_->WaitForFinishedJobs(1));
    queue_.Drain();
    EXPECT_EQ(log_, std::vector<std::string>{"stream text/plain three"});
    EXPECT_TRUE(frame->PanelVisible());
    frame->SetItem(nullptr);
    EXPECT_EQ(log_.back(), "clear");
    EXPECT_FALSE(frame->PanelVisible());
    // A browser that is not ready yet: the start is tried again at every tick.
    auto* browser = static_cast<TFakeBrowser*>(&frame->Browser());
    browser->ready = false;
    frame->SetItem(std::make_shared<TTestItem>("late"));
    environment_.Advance(1000);
    EXPECT_EQ(thread_->FinishedJobs(), 1u);
    browser->ready = true;
    environment_.Advance(250);
    ASSERT_TRUE(thread_->WaitForFinishedJobs(2));
    queue_.Drain();
    EXPECT_EQ(log_.back(), "stream text/plain late");
}

TEST_F(PreviewTest, StatusesSelectTheirPages) {
    auto frame = BrowserFrame();
    vcl::TMemoryStream empty;
    const std::pair<TPreviewStatus, const char*> rows[] = {
        {1, "page 4"}, {2, "page 2"}, {3, "page 2"}, {4, "page 3"}, {5, "page 4"}};
    for (const auto& [status, page] : rows) {
        frame->PreviewReady(empty, status, "text/html");
        EXPECT_EQ(log_.back(), page) << int(status);
    }
    const std::size_t before = log_.size();
    frame->PreviewReady(empty, 6, "text/html");
    EXPECT_EQ(log_.size(), before);
}

TEST_F(PreviewTest, MediaPagesEscapeThePathAndPickThePlayer) {
    // A file name with quotes and angle brackets used to go into the scripted player page as it
    // stood.
    const std::string hostile = folder_ + "/a\"><img src=x onerror=alert(1)>'&.mp3";
    std::ofstream(hostile) << "x";
    const std::string page = MediaPlayerPage(hostile, false, "#FFFFFF");
    EXPECT_EQ(page.find("<img"), std::string::npos) << page;
    EXPECT_EQ(page.find("onerror=alert(1)>"), std::string::npos) << page;
    EXPECT_NE(page.find("<audio"), std::string::npos);
    EXPECT_NE(page.find("/a%22%3E%3Cimg%20src%3Dx%20onerror%3Dalert%281%29%3E%27%26.mp3\""),
              std::string::npos)
        << page;
    EXPECT_EQ(EscapeHtmlAttribute("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");

    TTestMediaFrm media(environment_, *thread_, std::make_unique<TFakeBrowser>(log_));
    EXPECT_EQ(media.ShowMediaFile(hostile), kPreviewShown);
    EXPECT_EQ(log_.back().rfind("html ", 0), 0u);
    EXPECT_EQ(log_.back().find("<img"), std::string::npos);
    EXPECT_EQ(media.ShowMediaFile(folder_ + "/missing.mp3"), kPreviewFileNotFound);
    for (const char* name : {"/clip.ram", "/clip.RA"}) {
        std::ofstream(folder_ + name) << "x";
        EXPECT_EQ(media.ShowMediaFile(folder_ + name), kPreviewNoQuickPreview) << name;
    }
    for (const char* name : {"/movie.mov", "/MOVIE.MOV"}) {
        std::ofstream(folder_ + name) << "x";
        EXPECT_EQ(media.ShowMediaFile(folder_ + name), kPreviewShown);
        EXPECT_NE(log_.back().find("<video"), std::string::npos) << name;
    }
    media.ShowPreviewStatus(nullptr, kPreviewNoQuickPreview);
    EXPECT_EQ(log_.back(), "page 2");
    media.ShowPreviewStatus(nullptr, kPreviewNotAvailable);
    EXPECT_EQ(log_.back(), "page 4");
}

TEST_F(PreviewTest, FilePreviewsNavigateToHtmlAndRefuseTheRest) {
    files::TFilePreviewFrm frame(environment_, *thread_, std::make_unique<TFakeBrowser>(log_));
    auto itemFor = [](const std::string& path) {
        auto item = std::make_shared<TViewItem>();
        item->SetURL(path);
        return item;
    };
    const std::string text = folder_ + "/notes.txt";
    std::ofstream(text) << "plain words";
    const std::string html = folder_ + "/page one.HTML";
    std::ofstream(html) << "<p>x</p>";
    const std::string document = folder_ + "/report.odt";
    std::ofstream(document) << "PK";
    struct Row {
        std::string path;
        std::string shown;
    };
    // No index holds these files: a text file is shown only while its document is indexed.
    const Row rows[] = {
        {text, "page 2"},
        {html, "navigate file://" + folder_ + "/page%20one.HTML"},
        {document, "page 2"},
        {folder_ + "/gone.txt", "page 3"},
    };
    for (const Row& row : rows) {
        log_.clear();
        EXPECT_EQ(frame.StartPreview(itemFor(row.path)), kPreviewFailed);
        ASSERT_EQ(log_.size(), 2u) << row.path;
        EXPECT_EQ(log_[0], "page 1");
        EXPECT_EQ(log_[1], row.shown);
    }
}

// The converter thread of the readers behind the previews' converter: its results reach the
// UI thread's queue, and only the newest job's.
TEST_F(PreviewTest, OnlyTheNewestConversionReportsToThePreview) {
    Readers::TVrelConversionTools& tools = Readers::GetConversionTools();
    const std::string libraries = tools.LibraryFolder();
    // Without the conversion library every conversion fails: each job reports an error.
    tools.SetLibraryFolder(folder_ + "/no-libraries");
    const std::string document = folder_ + "/report.doc";
    std::ofstream(document) << "not a document";
    {
        Readers::TDocumentConverterThread thread(nullptr);
        std::unique_ptr<IDocumentConverter> converter =
            CreateThreadDocumentConverter(thread, queue_.Poster());
        std::vector<std::string> seen;
        auto job = [&](const std::string& name) {
            converter->StartConversion(
                document, "application/msword",
                [&seen, name](const std::string&, bool) { seen.push_back(name + " done"); },
                [&seen, name] { seen.push_back(name + " error"); });
        };
        job("first");
        ASSERT_TRUE(queue_.WaitForPosted(1));
        // A newer job started before the first one's report ran: that report is dropped.
        job("second");
        ASSERT_TRUE(queue_.WaitForPosted(2));
        EXPECT_EQ(queue_.Drain(), 2u);
        EXPECT_EQ(seen, std::vector<std::string>{"second error"});
        // Cancelled after its report was posted: nothing arrives.
        job("third");
        ASSERT_TRUE(queue_.WaitForPosted(3));
        converter->Cancel();
        queue_.Drain();
        EXPECT_EQ(seen, std::vector<std::string>{"second error"});
        // The converter may go before its posted reports run.
        job("fourth");
        ASSERT_TRUE(queue_.WaitForPosted(4));
        converter.reset();
        queue_.Drain();
        EXPECT_EQ(seen, (std::vector<std::string>{"second error", "fourth error"}));
    }
    tools.SetLibraryFolder(libraries);
}

}  // namespace
}  // namespace search
