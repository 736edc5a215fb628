/*
 * Drives the background converter as a preview would. Requests are made on the test's thread, the
 * conversion runs on the converter's thread, and the outcome comes back as a callback on the main
 * loop, which is bound to the test's thread. A test therefore has to pump the loop until the
 * expected number of reports has arrived. The hook that runs before each conversion lets a test
 * hold or cancel one at a known moment.
 */
#include "readers/extractors/DocumentConverterThread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "ExtractorsTestSupport.h"
#include "Zem/ZemFileStream.h"
#include "platform/MainLoop.h"
#include "readers/extractors/ConversionWatchdog.h"
#include "readers/extractors/DocumentFileInfo.h"

// After the headers above: it defines LOCK_WRITE, which the COM layer names too.
#include <fcntl.h>

namespace {

using ExtractorsTest::ReadFile;
using ExtractorsTest::Utf8OfWideBytes;
using Readers::TConversionFailure;
using Readers::TDocumentConverterThread;

std::string Docfilters(const std::string& name) {
    return std::string(VREL_TESTDATA_ROOT) + "/docfilters/" + name;
}

std::string FileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

class DocumentConverterThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExtractorsTest::UseBuiltLibraries();
        // Makes the test's thread the loop thread, so the callbacks can change the fixture's
        // members without a lock.
        m_loop.BindToCurrentThread();
        m_thread = std::make_unique<TDocumentConverterThread>(&m_loop);
        m_thread->SetOnConverted([this](const std::string& text, const std::string& html,
                                        Zem::TZemStringValueMap& properties) {
            EXPECT_TRUE(m_loop.IsLoopThread());
            m_texts.push_back(text);
            m_htmls.push_back(html);
            m_titles.push_back(properties.GetValue("Title"));
            ++m_reports;
        });
        m_thread->SetOnError([this] {
            // Read inside the callback, so that each entry belongs to the error being reported.
            m_failures.push_back(m_thread->LastFailure());
            ++m_errors;
            ++m_reports;
        });
    }

    // The count runs from the start of the test and includes successes and errors alike, so a
    // second request waits for 2.
    void WaitForReports(int count) {
        m_loop.WaitPumping([&] { return m_reports >= count; });
    }

    std::vector<TConversionFailure> m_failures;
    // Declared before m_thread and so destroyed after it, because the converter holds a pointer to
    // the loop.
    platform::TMainLoop m_loop;
    std::unique_ptr<TDocumentConverterThread> m_thread;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_htmls;
    std::vector<std::string> m_titles;
    int m_reports = 0;
    int m_errors = 0;
};

TEST_F(DocumentConverterThreadTest, ConvertsIntoReusedPreviewFiles) {
    m_thread->Request(Docfilters("features.doc"), u"application/msword", true, true);
    WaitForReports(1);
    ASSERT_EQ(m_errors, 0);
    // The first 13 characters are the fixed name and a two-digit number; what follows is not
    // checked.
    EXPECT_EQ(FileName(m_texts[0]).substr(0, 13), "FilePreview00");
    EXPECT_EQ(m_texts[0].substr(m_texts[0].size() - 4), ".txt");
    EXPECT_EQ(m_htmls[0].substr(m_htmls[0].size() - 4), ".htm");
    EXPECT_NE(Utf8OfWideBytes(ReadFile(m_texts[0])).find("Introduction heading"),
              std::string::npos);
    EXPECT_NE(ReadFile(m_htmls[0]).find("Introduction heading"), std::string::npos);
    EXPECT_EQ(m_titles[0], "Feature tour");
    // The next request rewrites the same two files; a text-only request names no HTML file.
    m_thread->Request(Docfilters("long.doc"), u"application/msword", true, false);
    WaitForReports(2);
    EXPECT_EQ(m_texts[1], m_texts[0]);
    EXPECT_EQ(m_htmls[1], "");
    // The HTML file is still listed although the second request did not ask for one, so it is also
    // deleted at the end.
    const std::set<std::string> files = m_thread->TemporaryFiles();
    EXPECT_EQ(files, (std::set<std::string>{m_texts[0], m_htmls[0]}));
    // Deleted at the end. Other processes share the temporary folder and may take a freed name
    // at once, so what is checked is that the files themselves lost their names.
    std::vector<int> opened;
    for (const std::string& file : files) {
        // An open descriptor keeps the file itself reachable after its name is gone; fstat then
        // reports 0 links, whoever has taken the name since.
        opened.push_back(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(opened.back(), 0) << file;
    }
    m_thread.reset();
    for (const int fd : opened) {
        struct stat info {};
        ASSERT_EQ(fstat(fd, &info), 0);
        EXPECT_EQ(info.st_nlink, 0u);
        close(fd);
    }
}

// The preview of an RTF file: the RTF reader's text, an HTML form and the title.
TEST_F(DocumentConverterThreadTest, RtfPreviewHasTheReadersTextAndHtml) {
    m_thread->Request(std::string(VREL_TESTDATA_ROOT) + "/rtf/libreoffice-letter.rtf",
                      u"application/rtf", true, true);
    WaitForReports(1);
    ASSERT_EQ(m_errors, 0);
    EXPECT_EQ(Utf8OfWideBytes(ReadFile(m_texts[0])).rfind("Dear reader,\r\n", 0), 0u);
    // Each paragraph of the letter is a block of its own, its words in the document's font.
    EXPECT_NE(ReadFile(m_htmls[0]).find(">Dear reader,</span></div><br />"), std::string::npos);
    EXPECT_EQ(m_titles[0], "Quarterly letter");
}

// A preview conversion past its time budget is stopped and reported as an error.
TEST_F(DocumentConverterThreadTest, PreviewPastItsTimeBudgetIsAnError) {
    auto now = std::chrono::steady_clock::time_point();
    std::mutex clockMutex;
    // Each reading moves the clock on by an hour, so any budget shorter than that is over at the
    // next reading. The lock is there because the converter's thread may read the clock too.
    Readers::TConversionWatchdog watchdog(false, [&] {
        std::lock_guard lock(clockMutex);
        return now += std::chrono::hours(1);
    });
    Readers::TConversionWatchdog::SetSharedForTesting(&watchdog);
    m_thread->Request(std::string(VREL_TESTDATA_ROOT) + "/formats/report.pdf", u"application/pdf",
                      true, true);
    WaitForReports(1);
    // The watchdog is local to the test, so it is taken out of use before the next request, and
    // only after the report shows that the first conversion has ended.
    Readers::TConversionWatchdog::SetSharedForTesting(nullptr);
    EXPECT_EQ(m_errors, 1);
    EXPECT_NE(ExtractorsTest::LastLogLine().find("report.pdf\" took too long"), std::string::npos)
        << ExtractorsTest::LastLogLine();
    // Within the budget the same file previews.
    m_thread->Request(std::string(VREL_TESTDATA_ROOT) + "/formats/report.pdf", u"application/pdf",
                      true, true);
    WaitForReports(2);
    EXPECT_EQ(m_errors, 1);
    // The stopped conversion added no entry, so the single one belongs to the second request.
    ASSERT_EQ(m_htmls.size(), 1u);
    EXPECT_NE(ReadFile(m_htmls[0]).find("Rightcolumnend"), std::string::npos);
}

// The first conversion is held in the hook while three more requests arrive. Four requests give
// two runs: the one already started and the last one made; the two between are never converted.
TEST_F(DocumentConverterThreadTest, RequestsMadeDuringAConversionCollapseIntoTheLast) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    m_thread->SetBeforeRunHookForTesting([&] {
        if (runs++ == 0) {
            // The counter changes on the converter's thread without any loop event, so the loop is
            // woken to look at the condition again.
            m_loop.Wake();
            released.wait();
        }
    });
    m_thread->Request(Docfilters("features.doc"), u"application/msword", true, false);
    // Waits until the first request has really been taken up; otherwise it could be replaced by
    // the later ones as well.
    m_loop.WaitPumping([&] { return runs.load() == 1; });
    m_thread->Request(Docfilters("long.doc"), u"application/msword", true, false);
    m_thread->Request(Docfilters("endsintable.doc"), u"application/msword", true, false);
    m_thread->Request(Docfilters("features.doc"), u"application/msword", true, false);
    release.set_value();
    WaitForReports(2);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(m_titles, (std::vector<std::string>{"Feature tour", "Feature tour"}));
}

TEST_F(DocumentConverterThreadTest, ALockedPreviewFileMakesTheNextNameBeTaken) {
    m_thread->Request(Docfilters("features.doc"), u"application/msword", true, true);
    WaitForReports(1);
    // A viewer holds the HTML file for itself.
    Zem::TZemFileStream viewer(m_htmls[0], Zem::TZemFileStream::kAccessReadWrite, 0,
                               Zem::TZemFileStream::kOpenExisting, 0);
    m_thread->Request(Docfilters("features.doc"), u"application/msword", true, true);
    WaitForReports(2);
    // Only the HTML file is held, yet the text file moves to 01 too: the pair shares one number.
    EXPECT_EQ(FileName(m_htmls[1]).substr(0, 13), "FilePreview01");
    EXPECT_EQ(FileName(m_texts[1]).substr(0, 13), "FilePreview01");
    EXPECT_NE(ReadFile(m_htmls[1]).find("Introduction heading"), std::string::npos);
}

TEST_F(DocumentConverterThreadTest, CancelledConversionReportsNothing) {
    std::atomic<int> runs{0};
    // Cancels the first run from the converter's own thread, just before it converts. The second
    // run finds the counter at 1 and goes ahead.
    m_thread->SetBeforeRunHookForTesting([&] {
        if (runs.load() == 0) {
            m_thread->Cancel();
        }
        ++runs;
        m_loop.Wake();
    });
    m_thread->Request(Docfilters("long.doc"), u"application/msword", true, true);
    // The second request is made only after the cancel has happened, so the cancel cannot hit it.
    m_loop.WaitPumping([&] { return runs.load() == 1; });
    m_thread->Request(Docfilters("features.doc"), u"application/msword", true, false);
    // The one report is that of the second request: the cancelled one gives neither a result nor
    // an error.
    WaitForReports(1);
    EXPECT_EQ(m_errors, 0);
    EXPECT_EQ(m_titles, std::vector<std::string>{"Feature tour"});
}

TEST_F(DocumentConverterThreadTest, MissingOrDamagedSourceReportsAnError) {
    m_thread->Request(::testing::TempDir() + "absent.doc", u"application/msword", true, false);
    WaitForReports(1);
    m_thread->Request(Docfilters("encrypted.doc"), u"application/msword", true, false);
    WaitForReports(2);
    EXPECT_EQ(m_errors, 2);
}

// Every failed preview said "an error occurred": the error tells why, for real files that are
// password-protected (qpdf's and LibreOffice's) or cut short, and for a missing one.
TEST_F(DocumentConverterThreadTest, AnErrorTellsEncryptedDamagedAndOtherFailuresApart) {
    const std::string formats = std::string(VREL_TESTDATA_ROOT) + "/formats/";
    m_thread->Request(Docfilters("encrypted.doc"), u"application/msword", false, true);
    // Each report is awaited before the next request, since requests made during a conversion
    // would collapse into the last and their failures would be missing from the list.
    WaitForReports(1);
    m_thread->Request(formats + "locked.pdf", u"application/pdf", false, true);
    WaitForReports(2);
    m_thread->Request(formats + "damaged.pdf", u"application/pdf", false, true);
    WaitForReports(3);
    m_thread->Request(::testing::TempDir() + "absent.doc", u"application/msword", false, true);
    WaitForReports(4);
    EXPECT_EQ(m_failures, (std::vector<TConversionFailure>{
                              TConversionFailure::kEncrypted, TConversionFailure::kEncrypted,
                              TConversionFailure::kDamaged, TConversionFailure::kOther}));
}

// File information comes through a callback of its own that does not touch m_reports, so the test
// waits on its own flag. The content is copied within the callback, where the stream is handed
// over by reference, and the flag is set last. The reader object passes into the converter's
// ownership with the request.
TEST_F(DocumentConverterThreadTest, FileInfoRequestHandsOverItsContent) {
    std::string content;
    bool unicode = false;
    bool loaded = false;
    m_thread->SetOnFileInfoLoaded([&](vcl::TStream& text, bool isUnicode) {
        content.resize(static_cast<std::size_t>(text.GetSize()));
        text.Read(content.data(), static_cast<std::int32_t>(content.size()));
        unicode = isUnicode;
        loaded = true;
    });
    m_thread->RequestFileInfo(Docfilters("features.doc"),
                              std::make_unique<Readers::TZemFileInfoDocumentWord>());
    m_loop.WaitPumping([&] { return loaded; });
    EXPECT_TRUE(unicode);
    EXPECT_NE(Utf8OfWideBytes(content).find("Plain words"), std::string::npos);
}

}  // namespace
