// The maintenance queries: folder selections (exact for any folder name), the option-change
// routines and the re-queueing of files.
#include <algorithm>

#include "crawlers/CustomFieldsListWrapper.h"
#include "crawlers/FileIndexingQueries.h"
#include "crawlers/KeywordExtractors.h"
#include "crawlerstest/CrawlerTestSupport.h"
#include "platform/Utf16.h"

namespace Crawlers::testing {
namespace {

using namespace IndexEngine;

// Fixture whose tests compare paths instead of ids, since a path shows directly which documents a
// query picked or left alone.
class QueriesTest : public CrawlerTest {
protected:
    // Ids whose document can't be read are dropped without a failure. The result is sorted by
    // byte, so capitals come first ("/docs/Sub/d.jpg" before "/docs/a.txt") and expected lists
    // must be written in that order. Duplicates are kept, so a document selected twice makes a
    // comparison fail.
    std::vector<std::string> URIs(const std::vector<std::int32_t>& ids) {
        std::vector<std::string> uris;
        for (std::int32_t id : ids) {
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
    // Tries each id below the id count and relies on URIs() to leave out those of deleted
    // documents.
    std::vector<std::string> Live() {
        std::vector<std::int32_t> ids;
        for (std::int32_t id = 0; id < m_index->GetDocumentIDCount(); ++id) {
            ids.push_back(id);
        }
        return URIs(ids);
    }
};

// "/docs2/c.txt" shares the text "/docs" but lies in another folder, so matching by bare prefix
// would fail here. The folder is passed both with and without its closing slash.
TEST_F(QueriesTest, FolderDocumentsDirectlyOrBelow) {
    AddDocument("/docs/a.txt", otFiles, 3, 1);
    AddDocument("/docs/Sub/X/b.txt", otFiles, 3, 1);
    AddDocument("/docs2/c.txt", otFiles, 3, 1);
    AddDocument("/docs/Sub/d.jpg", otPictures, 3, 1);
    std::vector<std::int32_t> ids;
    FindFolderDocuments("/docs", false, ids);
    EXPECT_EQ(URIs(ids), (std::vector<std::string>{"/docs/a.txt"}));
    ids.clear();
    FindFolderDocuments("/docs/", true, ids);
    EXPECT_EQ(URIs(ids),
              (std::vector<std::string>{"/docs/Sub/X/b.txt", "/docs/Sub/d.jpg", "/docs/a.txt"}));
    ids.clear();
    FindTopicFolderDocuments(otPictures, "/docs", true, ids);
    EXPECT_EQ(URIs(ids), (std::vector<std::string>{"/docs/Sub/d.jpg"}));
    std::vector<std::string> names;
    ListFolderSubfolderNames("/docs", names);
    std::sort(names.begin(), names.end());
    // Two documents lie below "Sub", so its name may be reported more than once; the test accepts
    // repeats. "X" must not appear, being one level further down.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sub"}));
    names.clear();
    ListFolderDocumentNames("/docs/Sub/X", names);
    EXPECT_EQ(names, (std::vector<std::string>{"b.txt"}));
}

// A folder name with a quotation mark ended the query's clause early: the rest became free
// query text and the clean-up selected (and deleted) documents of unrelated folders.
TEST_F(QueriesTest, FolderNamesWithQuotesBlanksQueryWordsAndCaseSelectOnlyTheirDocuments) {
    // The names hold quotation marks, brackets and query operators. Two pairs differ by little:
    // "Case" and "case" by one capital, the two Cyrillic names by their last letter alone.
    const std::vector<std::string> folders = {"/t/My \"best\" docs/",
                                              "/t/a\"b/",
                                              "/t/x\") OR (@all/",
                                              "/t/q\"/",
                                              "/t/Case/",
                                              "/t/case/",
                                              "/t/\u041f\u0430\u043f\u043a\u0430/",
                                              "/t/\u041f\u0430\u043f\u043a\u0438/",
                                              "/t/AND NOT/"};
    for (const auto& folder : folders) {
        AddDocument(folder + "f.txt", otFiles, 3, 1);
        AddDocument(folder + "inner/g.txt", otFiles, 3, 1);
    }
    // Belongs to none of the listed folders, so it must not turn up in a selection.
    AddDocument("/t/other/h.txt", otFiles, 3, 1);
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        std::vector<std::int32_t> ids;
        FindFolderDocuments(folder, true, ids);
        EXPECT_EQ(URIs(ids), (std::vector<std::string>{folder + "f.txt", folder + "inner/g.txt"}));
        ids.clear();
        FindFolderDocuments(folder, false, ids);
        EXPECT_EQ(URIs(ids), (std::vector<std::string>{folder + "f.txt"}));
    }
    // Nine folders with two documents each, plus the one in "other", make 19. The two deletions
    // take two each, which leaves 15.
    const std::size_t before = Live().size();
    DeleteFolderDocumentsByLocation("/t/q\"", true);
    DeleteFolderDocumentsByLocation("/t/case/", true);
    const auto left = Live();
    EXPECT_EQ(left.size(), before - 4);
    // Differs from the deleted "/t/case/" by case alone, so it survives only if the match is
    // case-sensitive.
    EXPECT_TRUE(std::find(left.begin(), left.end(), "/t/Case/f.txt") != left.end());
    EXPECT_TRUE(std::find(left.begin(), left.end(), "/t/a\"b/f.txt") != left.end());
}

TEST_F(QueriesTest, SizeLimitChangesRequeueOrDeleteTheRightFiles) {
    AddDocument("/f/skipped60.doc", otFiles, 2, 60 << 20);
    AddDocument("/f/skipped90.doc", otFiles, 2, 90 << 20);
    AddDocument("/f/indexed70.doc", otFiles, 3, 70 << 20);
    AddDocument("/f/indexed10.doc", otFiles, 3, 10 << 20);
    AddDocument("/m/mail|1", otEMails, 2, 60 << 20);
    // The limit counts in units of 1 << 20 bytes: 60 is within 80, while 90 is not. The mail entry
    // also has 60 and the same state 2, but its topic is otEMails, so it isn't queued.
    ReindexSkippedFilesUpTo(80);
    ASSERT_EQ(m_queued.size(), 1u);
    EXPECT_EQ(m_queued.front()->GetKey(), "TFileIndexingOperation/f/skipped60.doc");
    // The document goes as soon as its file is queued. The operation is only held in m_queued
    // here, so nothing adds it again.
    EXPECT_EQ(Find("/f/skipped60.doc"), -1);
    EXPECT_NE(Find("/f/skipped90.doc"), -1);
    m_queued.clear();
    // Of the two files with state 3, 70 is over 50 and 10 is not. The skipped file of 90 is over
    // the limit too, but must not be queued.
    ReindexIndexedFilesAbove(50);
    ASSERT_EQ(m_queued.size(), 1u);
    EXPECT_EQ(m_queued.front()->GetKey(), "TFileIndexingOperation/f/indexed70.doc");
    m_queued.clear();
    DeleteSkippedLargeFileDocuments();
    // The skipped file of 90 is deleted now; those of 60 and 70 went when they were queued. The
    // mail entry stays despite its state and size.
    EXPECT_EQ(Live(), (std::vector<std::string>{"/f/indexed10.doc", "/m/mail|1"}));
    // A limit past what a 32-bit size holds selects nothing and wraps nothing.
    DeleteIndexedFileDocumentsAbove(4096);
    // 4096 << 20 is 2^32, which cut to 32 bits would be 0, and every file larger than nothing
    // would then be deleted.
    EXPECT_NE(Find("/f/indexed10.doc"), -1);
    DeleteIndexedFileDocumentsAbove(5);
    EXPECT_EQ(Find("/f/indexed10.doc"), -1);
}

// An attachment's URI is its message's URI followed by "|" and a number. The routines judge the
// attachment but delete the message's document.
TEST_F(QueriesTest, AttachmentQueriesDeleteTheirMessages) {
    AddDocument("outlook:/Inbox/00AB", otEMails, 0, 1);
    AddDocument("outlook:/Inbox/00AB|2", otEMails, 2, 60 << 20);
    AddDocument("outlook:/Inbox/00CD", otEMails, 0, 1);
    AddDocument("outlook:/Inbox/00CD|1", otEMails, 3, 1);
    DeleteMessagesOfSkippedAttachments();
    EXPECT_EQ(Find("outlook:/Inbox/00AB"), -1);
    // The attachment's own document is left in place.
    EXPECT_NE(Find("outlook:/Inbox/00AB|2"), -1);
    EXPECT_NE(Find("outlook:/Inbox/00CD"), -1);
    // The attachment of 00CD has size 1, just over the limit of 0, so this time its message goes.
    DeleteMessagesOfIndexedAttachmentsAbove(0);
    EXPECT_EQ(Find("outlook:/Inbox/00CD"), -1);
}

TEST_F(QueriesTest, SmallPicturesAndShortSongs) {
    // Adds the document straight to the index, because these tests need picture and music fields.
    auto add = [&](const std::string& uri, TOperationTopic topic,
                   std::vector<std::pair<std::int32_t, std::int64_t>> values) {
        TDesktopIndexCustomFieldsListWrapper fields(m_index->Definitions(), {});
        fields.AddField(Fields::kTopic, static_cast<std::int64_t>(topic));
        for (const auto& [field, value] : values) {
            fields.AddField(field, value);
        }
        m_index->AddDocument(platform::Utf8ToUtf16(uri), nullptr, 45000, 0, &fields, nullptr,
                             nullptr);
    };
    add("/p/thin.jpg", otPictures, {{Fields::kPictureHeight, 15}, {Fields::kPictureWidth, 300}});
    add("/p/square.jpg", otPictures, {{Fields::kPictureHeight, 16}, {Fields::kPictureWidth, 16}});
    add("/p/short.mp3", otMusic, {{Fields::kMusicDuration, 9}});
    add("/p/long.mp3", otMusic, {{Fields::kMusicDuration, 10}});
    // One side below its minimum is enough: thin.jpg is 300 wide but only 15 high. Values equal to
    // the limit are kept, as with the 16 by 16 picture and the song of 10.
    DeleteSmallPictureDocuments(16, 16);
    DeleteShortMusicDocuments(10);
    EXPECT_EQ(Live(), (std::vector<std::string>{"/p/long.mp3", "/p/square.jpg"}));
}

TEST_F(QueriesTest, DocumentsOutsideIndexedFoldersAreDeleted) {
    m_filter.roots = {"/kept/"};
    AddDocument("/kept/a.txt", otFiles, 3, 1);
    AddDocument("/kept/sub/b.txt", otFiles, 3, 1);
    AddDocument("/gone/c.txt", otFiles, 3, 1);
    AddDocument("/gone/d.txt", otFiles, 3, 1);
    DeleteDocumentsOutsideIndexedFolders("/", true);
    EXPECT_EQ(Live(), (std::vector<std::string>{"/kept/a.txt", "/kept/sub/b.txt"}));
    // The folder is still among the filter's roots, so nothing is deleted.
    DeleteUnindexedFolderDocuments(otFiles, "/kept/", true);
    EXPECT_EQ(Live().size(), 2u);
    // Goes by topic alone, so even files in an indexed folder are removed.
    DeleteTopicDocuments(otFiles);
    EXPECT_TRUE(Live().empty());
}

TEST_F(QueriesTest, TopicsOfExtensionsAndFolders) {
    EXPECT_EQ(GetExtensionTopic(".jpg", otFiles), otPictures);
    EXPECT_EQ(GetExtensionTopic(".mp3", otFiles), otMusic);
    EXPECT_EQ(GetExtensionTopic(".avi", otFiles), otVideos);
    // An extension without a topic of its own gives back the topic passed in.
    EXPECT_EQ(GetExtensionTopic(".txt", otFavorites), otFavorites);
    EXPECT_EQ(GetFolderTopics(m_tree, 0), kFileTopics);
    // For a folder outside the known ones, the topics passed in come back unchanged.
    EXPECT_EQ(GetFolderTopics("/elsewhere/", TopicBit(otMusic)), TopicBit(otMusic));
}

}  // namespace
}  // namespace Crawlers::testing
