#include "index/KeywordsDB.h"

#include <gtest/gtest.h>

#include "IndexTestFolder.h"
#include "TestLexiconBinding.h"
#include "index/CustomFields.h"
#include "index/IndexErrors.h"

namespace IndexEngine {
namespace {

using testing::TempFolder;

class KeywordsDBTest : public ::testing::Test {
protected:
    void SetUp() override { testing::UseTestLexicon(); }
    std::unique_ptr<TDesktopIndexKeywordsDB> Open() {
        return std::make_unique<TDesktopIndexKeywordsDB>(m_dir.Path(), kMappedStreamClass,
                                                         "Keywords");
    }
    static std::vector<std::int32_t> Find(TDesktopIndexKeywordsDB& db, std::int32_t field,
                                          const TLexiconKey& key, std::int32_t op = 0) {
        std::vector<std::int32_t> ids;
        db.FindKeywordDocs(field, key, op, ids);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    TempFolder m_dir;
};

TEST_F(KeywordsDBTest, InlineThenBlocks) {
    auto db = Open();
    const TLexiconKey key = std::string("word");
    for (std::int32_t id : {5, 9, 12, 20}) {
        db->AddKeyword(id, -2, key);
    }
    EXPECT_EQ(Find(*db, -2, key), (std::vector<std::int32_t>{5, 9, 12, 20}));
    db->AddKeyword(31, -2, key);
    // The fifth moves all five into a first block of 32 bytes.
    EXPECT_EQ(Find(*db, -2, key), (std::vector<std::int32_t>{5, 9, 12, 20, 31}));
    db->AddKeyword(7, -2, key);  // not above the last ID: nothing happens
    for (std::int32_t id = 32; id < 200; ++id) {
        db->AddKeyword(id, -2, key);
    }
    auto all = Find(*db, -2, key);
    EXPECT_EQ(all.size(), 5u + 168u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 7), 0);
    db->PreCommit();
    db->Commit();
    db.reset();
    db = Open();
    EXPECT_EQ(Find(*db, -2, key).size(), 173u);
}

TEST_F(KeywordsDBTest, PositionsInlineAndInTheFile) {
    auto db = Open();
    db->AddKeywordWithPositions(3, {0}, std::string("a"), -2);
    TDesktopIndexPositionsList many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(i * 7 + 1);
    }
    db->AddKeywordWithPositions(4, many, std::string("a"), -2);
    db->AddKeyword(5, -2, std::string("a"));  // a with-positions key: stored with value 1
    TDocIDWithPositions entries;
    db->FindKeywordDocsWithPositions(-2, std::string("a"), 0, entries, true);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].second & 1u, 1u);
    EXPECT_NE(entries[0].second, 1u);
    EXPECT_EQ(entries[1].second & 1u, 0u);
    EXPECT_EQ(entries[2].second, 1u);
    TDesktopIndexPositionsList back;
    db->ReadPositions(entries[0].second, back);
    EXPECT_EQ(back, (TDesktopIndexPositionsList{0}));
    db->ReadPositions(entries[1].second, back);
    EXPECT_EQ(back, many);
    entries.clear();
    db->FindKeywordDocsWithPositions(-2, std::string("a"), 0, entries, false);
    EXPECT_EQ(entries.size(), 2u);
}

TEST_F(KeywordsDBTest, OperatorsOnIntegerDateAndTextKeys) {
    auto db = Open();
    db->AddKeyword(0, 4001, std::int32_t{100});
    db->AddKeyword(1, 4001, std::int32_t{200});
    db->AddKeyword(2, 4001, std::int32_t{300});
    db->AddKeyword(0, 4000, TLexiconDate{38000.75});
    db->AddKeyword(1, 6003, std::string("report"));
    db->AddKeyword(2, 6003, std::string("repeat"));
    EXPECT_EQ(Find(*db, 4001, std::int32_t{200}, 5), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Find(*db, 4001, std::int32_t{200}, 2), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(Find(*db, 4001, std::int32_t{200}, 1), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(Find(*db, 4001, std::int32_t{200}, 6), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(Find(*db, 4000, TLexiconDate{38000}, 0), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(Find(*db, 6003, std::string("rep"), 6), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Find(*db, 6003, std::string("rep"), 0), (std::vector<std::int32_t>{}));
    std::int32_t count = 0;
    EXPECT_TRUE(db->TryGetKeywordCount(count));
    EXPECT_EQ(count, 6);
}

TEST_F(KeywordsDBTest, RollbackAndCopyThroughAnIDMap) {
    auto db = Open();
    db->AddKeyword(0, -2, std::string("x"));
    db->AddKeywordWithPositions(2, {4, 9}, std::string("y"), -2);
    db->PreCommit();
    db->Commit();
    db->AddKeyword(3, -2, std::string("x"));
    db->Rollback();
    EXPECT_EQ(Find(*db, -2, std::string("x")), (std::vector<std::int32_t>{0}));

    TempFolder other;
    TDesktopIndexKeywordsDB target(other.Path(), kMappedStreamClass, "Keywords");
    TDocIDMap map{{2, 0}};
    EXPECT_TRUE(target.AddKeywordsOfDB(*db, &map, nullptr));
    EXPECT_EQ(Find(target, -2, std::string("x")), (std::vector<std::int32_t>{}));
    TDocIDWithPositions entries;
    target.FindKeywordDocsWithPositions(-2, std::string("y"), 0, entries, false);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, 0);
    TDesktopIndexPositionsList back;
    target.ReadPositions(entries[0].second, back);
    EXPECT_EQ(back, (TDesktopIndexPositionsList{4, 9}));
}

TEST_F(KeywordsDBTest, ParseFieldValue) {
    TLexiconKey key;
    EXPECT_TRUE(TDesktopIndexKeywordsDB::ParseFieldValue(u"-42", kIntegerKind, key));
    EXPECT_EQ(std::get<std::int32_t>(key), -42);
    EXPECT_FALSE(TDesktopIndexKeywordsDB::ParseFieldValue(u"abc", kIntegerKind, key));
    EXPECT_FALSE(TDesktopIndexKeywordsDB::ParseFieldValue(u"2147483648", kIntegerKind, key));
    EXPECT_TRUE(TDesktopIndexKeywordsDB::ParseFieldValue(u"caf\u00e9", kTextKind, key));
    EXPECT_EQ(std::get<std::string>(key), "caf\xc3\xa9");
    EXPECT_TRUE(TDesktopIndexKeywordsDB::ParseFieldValue(u"2006-01-02", kDateKind, key));
    EXPECT_FALSE(TDesktopIndexKeywordsDB::ParseFieldValue(u"x", 0, key));
}

TEST(LexiconLibraryTest, MissingLibraryRaisesTheLoadError) {
    LexiconLibrary::Unload();
    LexiconLibrary::SetFolder("/nonexistent-folder");
    try {
        LexiconLibrary::EnsureLoaded();
        FAIL();
    } catch (const EDesktopIndexLexiconDLLLoadError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot load lexicon DLL \"/nonexistent-folder/", 0), 0u);
    }
    testing::UseTestLexicon();
}

}  // namespace
}  // namespace IndexEngine
