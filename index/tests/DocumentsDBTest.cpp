#include "index/DocumentsDB.h"

#include <gtest/gtest.h>

#include "IndexTestFolder.h"
#include "index/IndexErrors.h"

namespace IndexEngine {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class DocumentsDBTest : public ::testing::Test {
protected:
    std::unique_ptr<TDesktopIndexDocumentsDB> Open() {
        return std::make_unique<TDesktopIndexDocumentsDB>(m_dir.Path(), kMappedStreamClass,
                                                          "Documents");
    }
    static std::int32_t Add(TDesktopIndexDocumentsDB& db, const std::u16string& uri,
                            const std::string& blob = {},
                            const TDesktopIndexCustomFieldsList* fields = nullptr) {
        return db.AddDocument(uri, blob.empty() ? nullptr : blob.data(), 38000.5,
                              static_cast<std::int32_t>(blob.size()), fields);
    }
    static void Commit(TDesktopIndexDocumentsDB& db) {
        db.PreCommit();
        db.Commit();
    }
    TempFolder m_dir;
};

TEST_F(DocumentsDBTest, StoresAndReadsBackDocuments) {
    auto db = Open();
    TDesktopIndexCustomFieldsList fields;
    fields.AddValue(0, kTextKind, std::u16string(u"Folder \u00e9"), true);
    fields.AddValue(4000, kDateKind, TDateValue{38001.25});
    fields.AddValue(4001, kIntegerKind, std::int32_t{-5});
    fields.AddValue(6003, kTextKind, std::u16string(u"Subj\u00e9ct"));
    fields.AddValue(6004, kIntegerKind, std::u16string(u"wrong kind is not stored"));
    EXPECT_EQ(Add(*db, u"/home/u/a.txt", std::string("blob\0data", 9), &fields), 0);
    EXPECT_EQ(Add(*db, u"/home/u/b.txt"), 1);
    Commit(*db);
    db.reset();

    db = Open();
    EXPECT_EQ(db->GetIDCount(), 2);
    EXPECT_EQ(db->GetLiveCount(), 2);
    EXPECT_EQ(db->FindDocument(u"/home/u/a.txt"), 0);
    EXPECT_EQ(db->FindDocument(u"/home/u/A.txt"), -1);

    TDesktopIndexCustomFieldsList back;
    std::string data;
    double date = 0;
    std::u16string uri;
    ASSERT_TRUE(db->GetDocument(0, true, &back, data, true, date, uri));
    EXPECT_EQ(uri, u"/home/u/a.txt");
    EXPECT_EQ(data, std::string("blob\0data", 9));
    EXPECT_EQ(date, 38000.5);
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(std::get<std::u16string>(back.GetItem(0).value), u"Folder \u00e9");
    EXPECT_TRUE(back.GetItem(0).fast);
    EXPECT_EQ(std::get<TDateValue>(back.GetItem(1).value).days, 38001.25);
    EXPECT_EQ(std::get<std::int32_t>(back.GetItem(2).value), -5);
    EXPECT_EQ(std::get<std::u16string>(back.GetItem(3).value), u"Subj\u00e9ct");
    EXPECT_FALSE(back.GetItem(3).fast);

    TDesktopIndexCustomFieldInfoDynArray requested;
    ASSERT_TRUE(db->GetDocumentFields(0, false, requested, {7, 4000}, data, false, date, uri));
    ASSERT_EQ(requested.size(), 2u);
    EXPECT_EQ(requested[0].fieldID, -1);
    EXPECT_EQ(requested[1].fieldID, 4000);
    EXPECT_TRUE(uri.empty());
}

// A location already in the index was refused only after its record was written, and the
// error asked for a rollback of every other uncommitted document.
TEST_F(DocumentsDBTest, DuplicateLocationIsRefusedBeforeAnythingIsWritten) {
    auto db = Open();
    Add(*db, u"/a");
    const std::int32_t before = db->GetIDCount();
    try {
        Add(*db, u"/a");
        FAIL();
    } catch (const EDesktopIndexMemoryWriteError& e) {
        EXPECT_TRUE(e.MaintainsIntegrity());
    }
    EXPECT_EQ(db->GetIDCount(), before);
    EXPECT_EQ(db->FindDocument(u"/a"), 0);
    // Locations compare case-sensitively: another case is another document.
    EXPECT_EQ(Add(*db, u"/A"), 1);
}

TEST_F(DocumentsDBTest, DeleteAndRollback) {
    auto db = Open();
    Add(*db, u"/a");
    Add(*db, u"/b");
    Commit(*db);
    EXPECT_TRUE(db->DeleteDocument(0));
    EXPECT_FALSE(db->DeleteDocument(0));
    EXPECT_EQ(db->FindDocument(u"/a"), -1);
    std::string data;
    double date = 0;
    std::u16string uri;
    EXPECT_FALSE(db->GetDocument(0, true, nullptr, data, false, date, uri));
    EXPECT_EQ(db->GetIDCount(), 2);
    Add(*db, u"/c");
    db->Rollback();
    EXPECT_EQ(db->GetIDCount(), 2);
    EXPECT_EQ(db->GetLiveCount(), 2);
    EXPECT_EQ(db->FindDocument(u"/a"), 0);
    EXPECT_EQ(db->FindDocument(u"/c"), -1);
}

TEST_F(DocumentsDBTest, NewDeletedIDSetIsWrittenWithItsSize) {
    auto db = Open();
    Commit(*db);
    std::string ddi = ReadBytes(m_dir.File("Documents.ddi"));
    ASSERT_EQ(ddi.size(), 12504u);
    EXPECT_EQ(ddi.substr(0, 12500), std::string(12500, '\0'));
    EXPECT_EQ(ddi.substr(12500), std::string("\xa0\x86\x01\x00", 4));
}

TEST_F(DocumentsDBTest, CopyKeepsLiveDocumentsInOrder) {
    auto db = Open();
    Add(*db, u"/a");
    Add(*db, u"/b");
    Add(*db, u"/c");
    db->DeleteDocument(1);
    TempFolder other;
    TDesktopIndexDocumentsDB target(other.Path(), kMappedStreamClass, "Documents");
    std::vector<std::pair<std::int32_t, std::int32_t>> map;
    EXPECT_TRUE(target.AddDocumentsOfDB(*db, map, nullptr, false));
    EXPECT_EQ(map, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {2, 1}}));
    EXPECT_EQ(target.FindDocument(u"/c"), 1);
}

TEST_F(DocumentsDBTest, DamagedFilesAreRefused) {
    {
        auto db = Open();
        Add(*db, u"/a");
        Commit(*db);
    }
    // A URI map entry that points past the fast data file.
    std::string dur = ReadBytes(m_dir.File("Documents.dur"));
    ASSERT_EQ(dur.size(), 12u);
    dur[4] = '\x7f';
    WriteBytes(m_dir.File("Documents.dur"), dur);
    EXPECT_THROW(Open(), EDesktopIndexFileError);
    WriteBytes(m_dir.File("Documents.dur"), std::string(5, 'x'));
    EXPECT_THROW(Open(), EDesktopIndexFileError);
}

// Removing the deleted documents from a result cut it to the deleted set's size (100,000 bits
// until an ID beyond it is deleted): in a larger index every hit from ID 100,000 on was lost.
TEST_F(DocumentsDBTest, RemovingDeletedDocumentsKeepsHitsBeyondTheDeletedSet) {
    auto db = Open();
    for (int i = 0; i < 4; ++i) {
        Add(*db, u"/d/" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    db->DeleteDocument(1);
    Commit(*db);
    const std::vector<std::int32_t> hits = {0, 1, 2, 3, 99999, 100000, 150001, 249999};
    for (int pass = 0; pass < 2; ++pass) {
        TDesktopIndexBits bits;
        bits.FromList(hits);
        db->RemoveDeleted(bits);
        std::vector<std::int32_t> kept;
        bits.ToList(kept);
        EXPECT_EQ(kept, (std::vector<std::int32_t>{0, 2, 3, 99999, 100000, 150001, 249999}));
        EXPECT_EQ(bits.Size(), 250000);
        db.reset();
        db = Open();
    }
}

}  // namespace
}  // namespace IndexEngine
