// The folder walk and the file operation over a real folder tree: what is queued, what each
// document holds, what a second walk does after changes, and bad input on the way.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "Zem/ClassRepository.h"
#include "Zem/DateTimeHelpers.h"
#include "appconfig/AppConfig.h"
#include "crawlers/FileIndexingQueries.h"
#include "crawlers/filter/FileIndexingCtrl.h"
#include "crawlers/filter/OptionFilesFrm.h"
#include "crawlerstest/CrawlerTestSupport.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "vreltest/Descriptors.h"

namespace Crawlers::testing {
namespace {

namespace fs = std::filesystem;
using namespace IndexEngine;

std::int32_t CountRuns(const std::vector<TRun>& runs, const std::string& className) {
    return static_cast<std::int32_t>(std::count_if(
        runs.begin(), runs.end(), [&](const auto& run) { return run.className == className; }));
}

class FileCrawlTest : public CrawlerTest {
protected:
    void MakeTree() {
        WriteFile(m_tree + "a.txt", "alpha beta\n");
        WriteFile(m_tree + "sub/b.txt", "alpha gamma\n");
        WriteFile(m_tree + "sub/deep/c.html",
                  "<html><body><p>delta <b>alpha</b></p></body></html>");
        WriteFile(m_tree + "My.Docs/readme", "epsilon\n");
        WriteFile(m_tree + ".hidden.txt", "alpha hidden\n");
        WriteFile(m_tree + ".config/d.txt", "alpha config\n");
        WriteFile(m_tree + "notes.unknownext", "zeta\n");
        for (const char* path :
             {"a.txt", "sub/b.txt", "sub/deep/c.html", "My.Docs/readme", "notes.unknownext"}) {
            SetModified(m_tree + path, 1700000000);
        }
    }
    std::vector<TRun> Crawl() {
        Queue(new TFolderIndexingOperation(m_tree));
        return RunQueued();
    }
};

TEST_F(FileCrawlTest, ATreeIsIndexedAndSearchable) {
    MakeTree();
    const auto runs = Crawl();
    EXPECT_EQ(CountRuns(runs, "TFolderIndexingOperation"), 4);  // tree, sub, sub/deep, My.Docs
    EXPECT_EQ(CountRuns(runs, "TFileIndexingOperation"), 5);
    EXPECT_EQ(m_index->GetDocumentCount(), 5);
    EXPECT_EQ(Count("alpha"), 3);    // hidden files and folders are never crawled
    EXPECT_EQ(Count("delta"), 1);    // HTML through the converters
    EXPECT_EQ(Count("epsilon"), 0);  // no extension, no extractor: name and path only
    EXPECT_EQ(Count("readme"), 1);
    EXPECT_EQ(Count("@DocLocation=\"" + m_tree + "*\""), 5);
    EXPECT_EQ(Count("@DocLocation=\"" + m_tree + "sub/*\""), 2);
    EXPECT_EQ(Count("@DocLocation=\"" + m_tree + "sub/\""), 1);
    EXPECT_EQ(Count("@FileExtension=txt"), 2);
    EXPECT_EQ(Count("alpha AND @FileName=b"), 1);

    const std::int32_t a = Find(m_tree + "a.txt");
    ASSERT_NE(a, -1);
    EXPECT_EQ(FieldText(a, Fields::kFileIndexedContent), "3");
    EXPECT_EQ(FieldText(a, Fields::kFileSize), "11");
    EXPECT_EQ(FieldText(a, Fields::kFileName), "a");
    EXPECT_EQ(FieldText(a, Fields::kDisplayFolder), m_tree.substr(0, m_tree.size() - 1));
    EXPECT_EQ(FieldText(a, Fields::kTopic), "3");
    double date = 0;
    ASSERT_TRUE(m_index->GetDocumentDate(a, date));
    EXPECT_DOUBLE_EQ(date, Zem::UnixToDateTime(1700000000));
    // No extractor for the extension: the document with its name and path words only.
    const std::int32_t unknown = Find(m_tree + "notes.unknownext");
    ASSERT_NE(unknown, -1);
    EXPECT_EQ(FieldText(unknown, Fields::kFileIndexedContent), "1");
    EXPECT_EQ(Count("zeta"), 0);
    EXPECT_EQ(Count("unknownext"), 1);
}

// Names that are not UTF-8 became locations with U+FFFD: two names that differ in such a byte
// were one document, and every walk compared the names read back (with U+FFFD) with the raw
// names of the folder, deleted every such document and folder, and the next walk added them
// again.
TEST_F(FileCrawlTest, NamesThatAreNotUtf8AreKeptAcrossWalks) {
    const std::vector<std::string> files = {"caf\xE9.txt", "caf\xE8.txt", "\xFF\xFE.txt",
                                            "d\xE9j\xE0/inner.txt", "ok/\xC3(.txt"};
    for (const std::string& name : files) {
        WriteFile(m_tree + name, "alpha " + std::to_string(name.size()) + "\n");
        SetModified(m_tree + name, 1700000000);
    }
    const auto first = Crawl();
    EXPECT_EQ(CountRuns(first, "TFileIndexingOperation"), 5);
    EXPECT_EQ(m_index->GetDocumentCount(), 5);
    EXPECT_EQ(Count("alpha"), 5);
    std::vector<std::int32_t> ids;
    for (const std::string& name : files) {
        ids.push_back(Find(m_tree + name));
        EXPECT_NE(ids.back(), -1) << name;
    }
    EXPECT_NE(ids[0], ids[1]) << "two names that differ in one byte are two documents";
    // A second walk finds every document as it was: nothing deleted, nothing queued again.
    const auto second = Crawl();
    EXPECT_EQ(CountRuns(second, "TFolderIndexingOperation"), 3);
    EXPECT_EQ(CountRuns(second, "TFileIndexingOperation"), 0);
    EXPECT_EQ(m_index->GetDocumentCount(), 5);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(Find(m_tree + files[i]), ids[i]) << files[i];
    }
    // A file that goes is deleted by the walk, and only that one.
    fs::remove(m_tree + files[1]);
    Crawl();
    EXPECT_EQ(Find(m_tree + files[1]), -1);
    EXPECT_EQ(Find(m_tree + files[0]), ids[0]);
    EXPECT_EQ(m_index->GetDocumentCount(), 4);
    // Re-indexing by a query turns each location back into the file's own name.
    EXPECT_TRUE(ReindexQueryDocuments("alpha"));
    const auto again = RunQueued();
    EXPECT_EQ(CountRuns(again, "TFileIndexingOperation"), 4);
    EXPECT_EQ(m_index->GetDocumentCount(), 4);
    EXPECT_NE(Find(m_tree + files[2]), -1);
}

// The extension was taken from the whole path: "My.Docs/readme" gave "Docs/readme".
// The words of a page as a browser shows them: the title and the first word of the body are
// words of their own, references are the characters they name.
TEST_F(FileCrawlTest, HtmlWordsAreSeparatedByBlockTagsAndReferencesDecoded) {
    WriteFile(m_tree + "page.html",
              "<html><head><title>Ledger</title></head><body>Quarterly<br>report<p>caf&eacute; "
              "&#x41;rbor Tom&amp;Jerry w<b>ho</b>le</p></body></html>");
    Crawl();
    struct Row {
        const char* query;
        std::int32_t found;
    };
    const Row rows[] = {
        {"ledger", 1},          {"quarterly", 1}, {"report", 1},
        {"caf\xC3\xA9", 1},     {"arbor", 1},     {"tom", 1},
        {"jerry", 1},           {"whole", 1},     {"ledgerquarterly", 0},
        {"quarterlyreport", 0}, {"eacute", 0},    {"amp", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Count(row.query), row.found) << row.query;
    }
}

TEST_F(FileCrawlTest, TheExtensionComesFromTheFileNameAlone) {
    MakeTree();
    Crawl();
    const std::int32_t readme = Find(m_tree + "My.Docs/readme");
    ASSERT_NE(readme, -1);
    EXPECT_EQ(FieldText(readme, Fields::kFileExtension), "");
    EXPECT_EQ(FieldText(readme, Fields::kFileName), "readme");
    EXPECT_EQ(FileExtensionOf("/home/a/My.Docs/readme"), "");
    EXPECT_EQ(FileExtensionOf("/home/a/Report.TXT"), ".txt");
    EXPECT_EQ(FileExtensionOf("/home/a/archive.tar.gz"), ".gz");
    EXPECT_EQ(FileExtensionOf("/home/a/.profile"), ".profile");
}

TEST_F(FileCrawlTest, ASecondWalkQueuesOnlyWhatChangedAndDeletesWhatIsGone) {
    MakeTree();
    Crawl();
    const std::int32_t before = Find(m_tree + "a.txt");
    // Unchanged: only the folder operations run.
    auto runs = Crawl();
    EXPECT_EQ(CountRuns(runs, "TFileIndexingOperation"), 0);
    EXPECT_EQ(Find(m_tree + "a.txt"), before);

    WriteFile(m_tree + "a.txt", "omega beta\n");
    SetModified(m_tree + "a.txt", 1700000002);
    fs::rename(m_tree + "sub/b.txt", m_tree + "sub/b2.txt");
    fs::remove_all(m_tree + "sub/deep");
    runs = Crawl();
    EXPECT_EQ(CountRuns(runs, "TFileIndexingOperation"), 2);  // a.txt and b2.txt
    EXPECT_EQ(Count("omega"), 1);
    EXPECT_EQ(Count("alpha"), 1);  // b2.txt; a.txt lost it, c.html is gone
    EXPECT_EQ(Count("delta"), 0);
    EXPECT_EQ(Find(m_tree + "sub/b.txt"), -1);
    EXPECT_NE(Find(m_tree + "sub/b2.txt"), -1);
    EXPECT_EQ(Find(m_tree + "sub/deep/c.html"), -1);
    EXPECT_NE(Find(m_tree + "a.txt"), before);  // replaced: a new document
    EXPECT_EQ(m_index->GetDocumentCount(), 4);
}

TEST_F(FileCrawlTest, AFileOperationOfAnUnchangedFileIsDropped) {
    MakeTree();
    Crawl();
    Queue(new TFileIndexingOperation(m_tree + "a.txt", 0));
    auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(runs[0].delayMs, 0u);
}

TEST_F(FileCrawlTest, AFolderThatNoLongerExistsLosesAllItsDocuments) {
    MakeTree();
    Crawl();
    fs::remove_all(m_tree + "sub");
    Queue(new TFolderIndexingOperation(m_tree + "sub/"));
    const auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(Count("@DocLocation=\"" + m_tree + "sub/*\""), 0);
    EXPECT_EQ(m_index->GetDocumentCount(), 3);
}

// The JPEG reader wrote its date with strftime("%x") and the date field refused that form, so
// no picture ever had a PictureDate. The picture (testdata/media/tagged.jpg, made by exiftool)
// was taken 2004-07-15.
TEST_F(FileCrawlTest, APicturesDateIsFoundByItsDateField) {
    App::GetAppConfig().UserSection().SetString(App::UserKeys::ImageFileExtensionList, ".jpg");
    for (const platform::ShortDateFormat format :
         {platform::ShortDateFormat{},
          platform::ShortDateFormat{platform::DateOrder::kDayMonthYear, '.'}}) {
        platform::SetShortDateFormatOverride(format);
        fs::copy_file(VREL_TESTDATA_DIR "/media/tagged.jpg", m_tree + "photo.jpg",
                      fs::copy_options::overwrite_existing);
        SetModified(m_tree + "photo.jpg", 1700000000 + (format == platform::ShortDateFormat{}));
        Crawl();
        // Query dates are short dates too.
        auto date = [&format](int month, int day) {
            return "\"" + platform::FormatShortDate(2004, month, day, format) + "\"";
        };
        EXPECT_EQ(Count("@PictureDate=" + date(7, 15)), 1) << date(7, 15);
        EXPECT_EQ(Count("@PictureDate=" + date(7, 16)), 0);
        EXPECT_EQ(Count("@PictureDate>" + date(7, 15)), 0);
        EXPECT_EQ(Count("@PictureDate>=" + date(7, 1) + " AND @PictureDate<" + date(8, 1)), 1);
    }
    platform::SetShortDateFormatOverride(std::nullopt);
}

// A password-protected or truncated document was found by its name only and nothing said why:
// its operation's done text (the index status log's line) says which.
TEST_F(FileCrawlTest, ADocumentWithoutTextSaysWhyInItsDoneText) {
    fs::copy_file(VREL_TESTDATA_DIR "/formats/locked.pdf", m_tree + "locked.pdf");
    fs::copy_file(VREL_TESTDATA_DIR "/formats/damaged.pdf", m_tree + "damaged.pdf");
    fs::copy_file(VREL_TESTDATA_DIR "/docfilters/encrypted.doc", m_tree + "secret.doc");
    fs::copy_file(VREL_TESTDATA_DIR "/formats/report.pdf", m_tree + "report.pdf");
    std::map<std::string, std::string> done;
    for (const TRun& run : Crawl()) {
        done[run.key] = run.doneText;
    }
    const std::string key = "TFileIndexingOperation" + m_tree;
    EXPECT_EQ(done[key + "locked.pdf"],
              "locked.pdf was indexed by its name only: the document is encrypted (protected by "
              "a password)");
    EXPECT_EQ(done[key + "secret.doc"],
              "secret.doc was indexed by its name only: the document is encrypted (protected by "
              "a password)");
    EXPECT_EQ(done[key + "damaged.pdf"],
              "damaged.pdf was indexed by its name only: the document is damaged or incomplete");
    EXPECT_EQ(done[key + "report.pdf"], "File indexed");
    // Found by their names.
    for (const char* name : {"locked.pdf", "damaged.pdf", "secret.doc"}) {
        EXPECT_NE(Find(m_tree + name), -1) << name;
    }
}

TEST_F(FileCrawlTest, KeysAndComparisons) {
    TFolderIndexingOperation shallow(m_tree);
    TFolderIndexingOperation deep(m_tree + "x/y");
    EXPECT_EQ(shallow.GetKey(), "TFolderIndexingOperation" + m_tree);
    EXPECT_EQ(deep.GetFolder(), m_tree + "x/y/");
    EXPECT_EQ(shallow.Compare(deep), 2);
    EXPECT_EQ(deep.GetTopics(), kFileTopics);
    TFileIndexingOperation older(m_tree + "p.jpg", 100);
    TFileIndexingOperation newer(m_tree + "q.txt", 200);
    EXPECT_EQ(older.Compare(newer), -1);
    EXPECT_EQ(newer.Compare(older), 1);
    EXPECT_EQ(older.GetInternalTopic(), otPictures);
    EXPECT_EQ(newer.GetInternalTopic(), otFiles);
    EXPECT_EQ(older.GetTopics(), TopicBit(otPictures));
    EXPECT_EQ(newer.GetKey(), "TFileIndexingOperation" + m_tree + "q.txt");
}

TEST_F(FileCrawlTest, OperationsGoThroughTheQueueFileByClassNameAndProperties) {
    TFileIndexingOperation file(m_tree + "p.jpg", 45123.5);
    TFolderIndexingOperation folder(m_tree + "x/y");
    for (TIndexingOperation* operation :
         std::initializer_list<TIndexingOperation*>{&file, &folder}) {
        vcl::TMemoryStream stream;
        Zem::SaveObjectWithClassName(*operation, stream);
        stream.SetPosition(0);
        std::unique_ptr<vcl::TObject> loaded(
            Zem::LoadObjectWithClassName(stream, nullptr, nullptr, nullptr));
        auto* copy = dynamic_cast<TIndexingOperation*>(loaded.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ClassName(), operation->ClassName());
        EXPECT_EQ(copy->GetKey(), operation->GetKey());
        EXPECT_EQ(copy->GetTopics(), operation->GetTopics());
        EXPECT_EQ(copy->GetPriority(), operation->GetPriority());
    }
    vcl::TMemoryStream stream;
    Zem::SaveObjectWithClassName(file, stream);
    stream.SetPosition(0);
    std::unique_ptr<vcl::TObject> loaded(
        Zem::LoadObjectWithClassName(stream, nullptr, nullptr, nullptr));
    auto* copy = dynamic_cast<TFileIndexingOperation*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFileAge(), 45123.5);
    EXPECT_EQ(copy->GetInternalTopic(), otPictures);
}

TEST_F(FileCrawlTest, CancelledOperationsAreUnfinishedAndAddNothing) {
    MakeTree();
    TFolderIndexingOperation folder(m_tree);
    std::uint32_t delay = 0;
    ASSERT_TRUE(folder.CanExecute(delay));
    folder.Cancel();
    EXPECT_FALSE(folder.Execute(delay));
    EXPECT_TRUE(m_queued.empty());
    TFileIndexingOperation file(m_tree + "a.txt", 0);
    ASSERT_TRUE(file.CanExecute(delay));
    file.Cancel();
    EXPECT_FALSE(file.Execute(delay));
    EXPECT_EQ(delay, 0u);
    EXPECT_EQ(m_index->GetDocumentCount(), 0);
    // Run again once the queue resets the cancel state: it finishes.
    file.ResetCancel();
    EXPECT_TRUE(file.Execute(delay));
    EXPECT_EQ(Count("alpha"), 1);
}

TEST_F(FileCrawlTest, ByReferenceAndAsTextModes) {
    WriteFile(m_tree + "code.cpp", "int main() { return frobnicate(); }\n");
    WriteFile(m_tree + "big.log", "quux\n");
    WriteFile(m_tree + "skip.bin", "nothing\n");
    m_filter.modes = {{".cpp", fimAsText}, {".log", fimByReference}, {".bin", fimNotIndexed}};
    Crawl();
    EXPECT_EQ(Count("frobnicate"), 1);
    EXPECT_EQ(FieldText(Find(m_tree + "code.cpp"), Fields::kFileIndexedContent), "3");
    EXPECT_EQ(Count("quux"), 0);
    EXPECT_EQ(FieldText(Find(m_tree + "big.log"), Fields::kFileIndexedContent), "1");
    EXPECT_EQ(Find(m_tree + "skip.bin"), -1);
}

TEST_F(FileCrawlTest, TheProgramsFilterDecidesWhatIsCrawled) {
    WriteFile(m_tree + "kept.txt", "kept words\n");
    WriteFile(m_tree + "private/secret.txt", "secret words\n");
    WriteFile(m_tree + "music/song.txt", "lyrics words\n");
    SetFileIndexingFilter(nullptr);
    TOptionFilesFrm::ResetIndexedFolders();
    // The tree for every type, a folder excluded, a folder for music only.
    TOptionFilesFrm::SaveIndexLocalFolders(
        {m_tree + "015", m_tree + "private/000", m_tree + "music/001"});
    FreeFileIndexingCtrl();
    Crawl();
    EXPECT_EQ(Count("kept"), 1);
    EXPECT_EQ(Count("secret"), 0);
    EXPECT_EQ(Count("lyrics"), 0);  // a document in a folder indexed for music only
    EXPECT_EQ(m_index->GetDocumentCount(), 1);
    FreeFileIndexingCtrl();
}

TEST(ExtensionListTest, EntriesCompareWhole) {
    // ".tif" was accepted through ".tiff" by a substring test of the list text.
    const std::vector<std::tuple<std::string, std::string, bool>> rows = {
        {".tiff,.png", ".tif", false}, {".tiff,.png", ".tiff", true}, {".JPG;.png", ".jpg", true},
        {"jpg png", ".png", true},     {"", ".jpg", false},           {".jpeg", ".jpe", false},
        {".mp3,.mp4", ".mp", false},   {".a,.b", "", false},
    };
    for (const auto& [list, extension, expected] : rows) {
        EXPECT_EQ(ExtensionListHas(list, extension), expected) << list << " " << extension;
    }
}

// FileSize kept the low 32 bits as signed: files of 2 GiB and more wrapped and escaped the limit.
TEST_F(FileCrawlTest, TheSizeLimitIsTestedOnTheWholeSizeAndTheFieldIsClamped) {
    const std::string huge = m_tree + "huge.txt";
    const std::string wrapped = m_tree + "wrapped.txt";
    for (const auto& [path, size] : {std::pair{huge, (std::int64_t{3} << 30)},
                                     std::pair{wrapped, (std::int64_t{1} << 32) + 10}}) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);  // sparse: no disk space is used
        ::close(fd);
    }
    Crawl();
    for (const std::string& path : {huge, wrapped}) {
        const std::int32_t id = Find(path);
        ASSERT_NE(id, -1) << path;
        EXPECT_EQ(FieldText(id, Fields::kFileIndexedContent), "2") << path;
        EXPECT_EQ(FieldText(id, Fields::kFileSize), "2147483647") << path;
    }
}

TEST_F(FileCrawlTest, AFileExactlyAtTheLimitIsConverted) {
    App::GetAppConfig().UserSection().SetInteger(App::UserKeys::SkipDocumentsLargerThanXMB, 1);
    std::string text;
    while (text.size() < 1048576) {
        text += "word ";
    }
    WriteFile(m_tree + "at.txt", text.substr(0, 1048576));
    WriteFile(m_tree + "above.txt", text.substr(0, 1048576) + "x");
    Crawl();
    EXPECT_EQ(FieldText(Find(m_tree + "at.txt"), Fields::kFileIndexedContent), "3");
    EXPECT_EQ(FieldText(Find(m_tree + "above.txt"), Fields::kFileIndexedContent), "2");
    App::GetAppConfig().UserSection().SetInteger(App::UserKeys::SkipDocumentsLargerThanXMB, 0);
    Queue(new TFileIndexingOperation(m_tree + "above.txt", 0));
    m_index->DeleteDocument(Find(m_tree + "above.txt"));
    RunQueued();
    EXPECT_EQ(FieldText(Find(m_tree + "above.txt"), Fields::kFileIndexedContent), "3");
}

TEST_F(FileCrawlTest, BadInputIsSkippedOrIndexedWithoutContentAndTheCrawlGoesOn) {
    WriteFile(m_tree + "good.txt", "survivor\n");
    WriteFile(m_tree + "damaged.rtf",
              "{\\rtf1\\ansi {\\fonttbl{\\f0 \\'zz{{{{{{ broken \\bin999999");
    WriteFile(m_tree + "wrong.txt", std::string("caf\xe9 \xff\xfe\x80 na\xefve text ok\n"));
    fs::create_directories(m_tree + "loop");
    fs::create_symlink(m_tree + "loop", m_tree + "loop/again");  // a folder that holds itself
    fs::create_symlink(m_tree + "one", m_tree + "two");          // links to each other
    fs::create_symlink(m_tree + "two", m_tree + "one");
    fs::create_symlink(m_tree + "good.txt", m_tree + "link.txt");  // the file is indexed once
    ASSERT_EQ(::mkfifo((m_tree + "pipe.txt").c_str(), 0644), 0);   // reading it would block
    const auto runs = Crawl();
    EXPECT_EQ(Count("survivor"), 1);
    EXPECT_EQ(Count("ok"), 1);
    EXPECT_NE(Find(m_tree + "damaged.rtf"), -1);
    EXPECT_EQ(Find(m_tree + "link.txt"), -1);
    EXPECT_EQ(Find(m_tree + "pipe.txt"), -1);
    EXPECT_EQ(m_index->GetDocumentCount(), 3);
    EXPECT_EQ(CountRuns(runs, "TFolderIndexingOperation"), 2);  // the tree and loop, once each
    std::set<std::string> keys;
    for (const auto& run : runs) {
        EXPECT_TRUE(keys.insert(run.key).second) << run.key << " ran twice";
    }
}

// A queued folder swapped for a symbolic link (here "ln -s . sub") was opened through the link
// and the whole tree was indexed a second time under the link's path, whether the swap came
// before the operation's check or between the check and the walk.
TEST_F(FileCrawlTest, AQueuedFolderSwappedForALinkIsNotEntered) {
    MakeTree();
    Crawl();
    ASSERT_EQ(m_index->GetDocumentCount(), 5);
    auto swap = [&] {
        fs::rename(m_tree + "sub", m_root + "sub-moved");
        fs::create_directory_symlink(".", m_tree + "sub");
    };
    auto unswap = [&] {
        fs::remove(m_tree + "sub");
        fs::rename(m_root + "sub-moved", m_tree + "sub");
    };
    // Before the check: the link is not the folder, so the folder's documents go.
    swap();
    Queue(new TFolderIndexingOperation(m_tree + "sub/"));
    auto runs = RunQueued();
    EXPECT_EQ(CountRuns(runs, "TFolderIndexingOperation"), 1);
    EXPECT_EQ(CountRuns(runs, "TFileIndexingOperation"), 0);
    EXPECT_EQ(Count("@DocLocation=\"" + m_tree + "sub/*\""), 0);
    EXPECT_EQ(m_index->GetDocumentCount(), 3);

    // Between the check and the walk: nothing is listed through the link.
    unswap();
    Crawl();
    ASSERT_EQ(m_index->GetDocumentCount(), 5);
    TFolderIndexingOperation folder(m_tree + "sub/");
    std::uint32_t delay = 0;
    ASSERT_TRUE(folder.CanExecute(delay));
    swap();
    EXPECT_TRUE(folder.Execute(delay));
    runs = RunQueued();
    EXPECT_EQ(runs.size(), 0u);
    EXPECT_EQ(m_index->GetDocumentCount(), 5);
    EXPECT_EQ(Find(m_tree + "sub/a.txt"), -1);
}

// A folder the user chose may itself be a link to where the files lie (a Documents folder on
// another disk): it is crawled under its own path, while links below it are still not entered.
TEST_F(FileCrawlTest, AChosenFolderThatIsALinkIsCrawledButNoLinkBelowIt) {
    WriteFile(m_root + "elsewhere/kept.txt", "alpha kept\n");
    WriteFile(m_root + "outside/secret.txt", "alpha secret\n");
    fs::create_directory_symlink(m_root + "outside", m_root + "elsewhere/inner");
    const std::string chosen = m_root + "chosen";
    fs::create_directory_symlink(m_root + "elsewhere", chosen);
    m_filter.roots = {chosen + "/"};
    Queue(new TFolderIndexingOperation(chosen + "/"));
    RunQueued();
    EXPECT_NE(Find(chosen + "/kept.txt"), -1);
    EXPECT_EQ(Count("secret"), 0);
    EXPECT_EQ(m_index->GetDocumentCount(), 1);
}

// The document's building opened the file again by its name, so a file swapped for a symbolic
// link after its check was read through the link: the text of a file outside the indexed
// folders became the document's content. The building reads the file that the check opened.
TEST_F(FileCrawlTest, AFileSwappedForALinkAfterItsCheckIsNotReadThroughIt) {
    ASSERT_TRUE(LoadConversionLibrary());
    WriteFile(m_root + "secret.txt", "classified\n");
    WriteFile(m_root + "secret.html", "<html><body><p>classified</p></body></html>");
    const struct {
        const char* name;
        const char* bytes;
        const char* secret;
    } cases[] = {
        {"plain.txt", "alpha\n", "secret.txt"},
        {"page.html", "<html><body><p>alpha</p></body></html>", "secret.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_tree + c.name;
        WriteFile(path, c.bytes);
        TFileIndexingOperation file(path, 0);
        std::uint32_t delay = 0;
        ASSERT_TRUE(file.CanExecute(delay));
        fs::remove(path);
        fs::create_symlink(m_root + c.secret, path);
        EXPECT_TRUE(file.Execute(delay));
        EXPECT_NE(Find(path), -1);
    }
    EXPECT_EQ(Count("classified"), 0);
    EXPECT_EQ(Count("alpha"), 2);
}

// The check opens the file once and the document's building reads that descriptor: the
// summary of a compound document (whatever its extension) still arrives, and every descriptor
// is closed again whether the file was indexed, unchanged, gone or its operation cancelled.
// Descriptors open on files of the crawled tree (the settings store keeps its own lock files).
std::int32_t OpenDescriptorCount(const std::string& tree) {
    return static_cast<std::int32_t>(vreltest::OpenDescriptorsUnder(tree).size());
}

TEST_F(FileCrawlTest, CompoundDocumentSummariesArriveAndNoDescriptorStaysOpen) {
    MakeTree();
    fs::copy_file(VREL_TESTDATA_DIR "/office/properties.doc", m_tree + "report.doc");
    fs::copy_file(VREL_TESTDATA_DIR "/office/properties.doc", m_tree + "renamed.unknownext");
    const std::int32_t before = OpenDescriptorCount(m_tree);
    Crawl();
    for (const char* name : {"report.doc", "renamed.unknownext"}) {
        const std::int32_t id = Find(m_tree + name);
        ASSERT_NE(id, -1) << name;
        EXPECT_EQ(FieldText(id, Fields::kNTFSTitle), "Quarterly report") << name;
    }
    EXPECT_EQ(Count("quarterly"), 2);
    EXPECT_EQ(OpenDescriptorCount(m_tree), before);

    // Unchanged, gone, cancelled: none keeps its file open.
    Queue(new TFileIndexingOperation(m_tree + "a.txt", 0));
    fs::remove(m_tree + "sub/b.txt");
    Queue(new TFileIndexingOperation(m_tree + "sub/b.txt", 0));
    m_index->DeleteDocument(Find(m_tree + "report.doc"));
    auto* cancelled = new TFileIndexingOperation(m_tree + "report.doc", 0);
    cancelled->Cancel();
    Queue(cancelled);
    RunQueued();
    EXPECT_EQ(Find(m_tree + "sub/b.txt"), -1);
    EXPECT_EQ(OpenDescriptorCount(m_tree), before);
}

TEST_F(FileCrawlTest, AFileThatVanishesBeforeItsOperationRunsLosesItsDocument) {
    MakeTree();
    Crawl();
    ASSERT_NE(Find(m_tree + "a.txt"), -1);
    fs::remove(m_tree + "a.txt");
    Queue(new TFileIndexingOperation(m_tree + "a.txt", 0));
    const auto runs = RunQueued();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].executed);
    EXPECT_EQ(Find(m_tree + "a.txt"), -1);
}

// Files and folders the crawler may not read, tried as a user without rights (the tests may
// run as root, who reads everything): a child process drops to "nobody" and crawls a tree of
// its own.
TEST_F(FileCrawlTest, UnreadableFilesAndFoldersAsAnOrdinaryUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to change to an ordinary user";
    }
    // A scratch folder every user may enter, wherever the checkout and $TMPDIR lie: a folder of
    // its own in /tmp, which every user may enter, whose parents are open to all.
    std::string pattern = "/tmp/crawlers-shared-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    struct RemoveScratch {
        std::string path;
        ~RemoveScratch() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeScratch{pattern};
    const std::string shared = pattern + "/shared/";
    fs::create_directories(shared + "tree");
    fs::permissions(pattern, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(shared, fs::perms::all);
    fs::permissions(shared + "tree", fs::perms::all);
    WriteFile(shared + "tree/open.txt", "readable words\n");
    WriteFile(shared + "tree/secret.txt", "hidden words\n");
    WriteFile(shared + "tree/closed/inner.txt", "inner words\n");
    fs::permissions(shared + "tree/open.txt", fs::perms::all);
    fs::permissions(shared + "tree/secret.txt", fs::perms::none);
    fs::permissions(shared + "tree/closed", fs::perms::none);
    // The libraries come from the build tree, which the ordinary user may not enter: they are
    // loaded before the fork.
    ASSERT_TRUE(LoadConversionLibrary());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(90);
        }
        // Temporary and data files of the ordinary user go below the shared scratch too.
        ::setenv("TMPDIR", shared.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (shared + "data").c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        try {
            m_index.reset();
            SetCrawlerIndex(nullptr);
            m_index = std::make_unique<TDesktopIndex>(shared + "index/", FileFieldsSchema(), 0);
            TDesktopIndex* index = m_index.get();
            SetCrawlerIndex([index]() -> TDesktopIndex& { return *index; });
            m_filter.roots = {shared + "tree/"};
            Queue(new TFolderIndexingOperation(shared + "tree/"));
            RunQueued();
            if (Count("readable") != 1) {
                status |= 1;
            }
            const std::int32_t secret = Find(shared + "tree/secret.txt");
            if (secret == -1 || FieldText(secret, Fields::kFileIndexedContent) != "1" ||
                Count("secret") != 1 || Count("hidden") != 0) {
                status |= 2;
            }
            if (Find(shared + "tree/closed/inner.txt") != -1 || !m_delayed.empty()) {
                status |= 4;
            }
            m_index.reset();
        } catch (...) {
            status |= 8;
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 readable, 2 unreadable file, 4 closed folder, 8 threw";
}

}  // namespace
}  // namespace Crawlers::testing
