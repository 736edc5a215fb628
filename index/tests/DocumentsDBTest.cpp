#include "index/DocumentsDB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <map>
#include <thread>

#include "IndexTestFolder.h"
#include "index/IndexErrors.h"
#include "platform/Utf16.h"

namespace IndexEngine {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// A stream that offers no view of its file: the documents database reads locations by joined
// reads then.
class TViewlessStream : public TDesktopIndexFileStream {
public:
    using TDesktopIndexFileStream::TDesktopIndexFileStream;
    bool GetFile(platform::FileEnv*&, platform::HANDLE&) override { return false; }
};
constexpr TDesktopIndexStreamClass kViewlessStreamClass = &MakeIndexStream<TViewlessStream>;

class DocumentsDBTest : public ::testing::Test {
protected:
    std::unique_ptr<TDesktopIndexDocumentsDB> Open(
        TDesktopIndexStreamClass streamClass = kMappedStreamClass) {
        return std::make_unique<TDesktopIndexDocumentsDB>(platform::PosixFileEnv(), m_dir.Path(),
                                                          streamClass, "Documents");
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

// A rolled-back add leaves its place in the data file to the next add: a search must find the
// new location there, not the one it read before the rollback.
TEST_F(DocumentsDBTest, LocationFoundBeforeARollbackIsNotFoundAfterIt) {
    auto db = Open();
    for (int i = 0; i < 40; ++i) {
        Add(*db, u"/home/u/kept-" + platform::Utf8ToUtf16(std::to_string(100 + i)));
    }
    Commit(*db);
    const std::int32_t dropped = Add(*db, u"/home/u/new-a.txt");
    EXPECT_EQ(db->FindDocument(u"/home/u/new-a.txt"), dropped);
    EXPECT_EQ(db->FindDocument(u"/home/u/kept-120"), 20);
    db->Rollback();
    EXPECT_EQ(db->FindDocument(u"/home/u/new-a.txt"), -1);
    const std::int32_t added = Add(*db, u"/home/u/new-b.txt");
    EXPECT_EQ(added, dropped);
    EXPECT_EQ(db->FindDocument(u"/home/u/new-b.txt"), added);
    EXPECT_EQ(db->FindDocument(u"/home/u/new-a.txt"), -1);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(
            db->FindDocument(u"/home/u/kept-" + platform::Utf8ToUtf16(std::to_string(100 + i))), i);
    }
}

// The live count of an opening comes from the deleted bits: deletions at the edges of their
// words, and a last word that is only partly used.
TEST_F(DocumentsDBTest, OpeningCountsTheLiveDocumentsFromTheDeletedBits) {
    auto db = Open();
    const std::vector<std::int32_t> deleted = {0, 31, 32, 63, 64, 65, 100, 127, 128, 149};
    for (std::int32_t i = 0; i < 150; ++i) {
        ASSERT_EQ(Add(*db, u"/home/u/" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                               platform::Utf8ToUtf16(std::to_string(i))),
                  i);
    }
    for (std::int32_t id : deleted) {
        ASSERT_TRUE(db->DeleteDocument(id));
    }
    Commit(*db);
    db.reset();
    db = Open();
    EXPECT_EQ(db->GetIDCount(), 150);
    EXPECT_EQ(db->GetLiveCount(), 150 - static_cast<std::int32_t>(deleted.size()));
    EXPECT_FALSE(db->IsLive(149));
    EXPECT_TRUE(db->IsLive(148));
}

// Over 4,095 locations the search's deeper steps are kept too: locations rolled back and others
// written where they lay are told apart, and every location is found where it is.
TEST_F(DocumentsDBTest, DeepLocationSearchesFollowARollback) {
    auto db = Open();
    const auto uri = [](char16_t folder, std::int32_t i) {
        std::u16string number = platform::Utf8ToUtf16(std::to_string(100000 + i));
        return u"/home/" + std::u16string(1, folder) + u"/" + number + u".txt";
    };
    constexpr std::int32_t kCount = 5000;
    for (std::int32_t i = 0; i < kCount; ++i) {
        ASSERT_EQ(Add(*db, uri(u'm', i)), i);
    }
    Commit(*db);
    for (std::int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(Add(*db, uri(u'n', i)), kCount + i);
    }
    for (std::int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(db->FindDocument(uri(u'n', i)), kCount + i);
    }
    db->Rollback();
    for (std::int32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(Add(*db, uri(u'a', i)), kCount + i);  // the same lengths, at the same places
    }
    for (std::int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(db->FindDocument(uri(u'n', i)), -1) << i;
        EXPECT_EQ(db->FindDocument(uri(u'a', i)), kCount + i) << i;
    }
    for (std::int32_t i = 0; i < kCount; i += 7) {
        ASSERT_EQ(db->FindDocument(uri(u'm', i)), i) << i;
    }
    EXPECT_THROW(Add(*db, uri(u'm', 4321)), EDesktopIndexWriteError);
}

// Two writers add at once, their locations side by side in the map, and both try the same
// locations: each location is taken once, and every location is found under the ID its add gave.
TEST_F(DocumentsDBTest, WritersAddingAtOnceKeepTheLocationMapWhole) {
    auto db = Open();
    const auto uriOf = [](const char* kind, std::int32_t i) {
        return platform::Utf8ToUtf16("/home/u/" + std::to_string(100000 + i) + kind);
    };
    constexpr std::int32_t kEach = 300;
    constexpr std::int32_t kShared = 50;
    std::vector<std::pair<std::u16string, std::int32_t>> added[2];
    const auto writer = [&](int side) {
        for (std::int32_t i = 0; i < kEach; ++i) {
            const std::u16string uri = uriOf(side == 0 ? "a" : "b", i);
            added[side].emplace_back(uri, db->AddDocument(uri, nullptr, i, 0, nullptr));
            if (i < kShared) {
                const std::u16string shared = uriOf("s", i);
                try {
                    added[side].emplace_back(shared,
                                             db->AddDocument(shared, nullptr, i, 0, nullptr));
                } catch (const EDesktopIndexWriteError&) {
                    // the other writer took it first
                }
            }
        }
    };
    std::thread other(writer, 1);
    writer(0);
    other.join();
    std::map<std::u16string, std::int32_t> ids;
    for (const auto& side : added) {
        for (const auto& [uri, id] : side) {
            ASSERT_GE(id, 0);
            EXPECT_TRUE(ids.emplace(uri, id).second);  // each location once
        }
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(2 * kEach + kShared));
    EXPECT_EQ(db->GetLiveCount(), static_cast<std::int32_t>(ids.size()));
    for (const auto& [uri, id] : ids) {
        EXPECT_EQ(db->FindDocument(uri), id);
    }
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
    TDesktopIndexDocumentsDB target(platform::PosixFileEnv(), other.Path(), kMappedStreamClass,
                                    "Documents");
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
    // A URI map entry that points past the fast data file; the map is read when a location is
    // first looked up (and refused again at every later look-up, an add's among them).
    std::string dur = ReadBytes(m_dir.File("Documents.dur"));
    ASSERT_EQ(dur.size(), 12u);
    dur[4] = '\x7f';
    WriteBytes(m_dir.File("Documents.dur"), dur);
    for (const std::string& damaged : {dur, std::string(5, 'x')}) {
        WriteBytes(m_dir.File("Documents.dur"), damaged);
        auto db = Open();
        EXPECT_THROW(db->FindDocument(u"/a"), EDesktopIndexFileError);
        EXPECT_THROW(db->FindDocument(u"/a"), EDesktopIndexFileError);
        EXPECT_THROW(Add(*db, u"/b"), EDesktopIndexFileError);
        EXPECT_THROW(Commit(*db), EDesktopIndexWriteError);
    }
}

// The URI map is read on first use: a reopened database finds, adds, deletes and commits as
// one that read it at opening, and a rollback or a commit leaves it right.
TEST_F(DocumentsDBTest, URIMapReadOnFirstUse) {
    {
        auto db = Open();
        for (const char16_t* uri : {u"/c", u"/a", u"/b"}) {
            Add(*db, uri);
        }
        Commit(*db);
    }
    {
        auto db = Open();
        EXPECT_EQ(db->FindDocument(u"/b"), 2);
        db->DeleteDocument(0);
        Add(*db, u"/d");
        db->Rollback();
        EXPECT_EQ(db->FindDocument(u"/c"), 0);
        EXPECT_EQ(db->FindDocument(u"/d"), -1);
    }
    {
        auto db = Open();
        Add(*db, u"/d");  // the first use is an add
        db->DeleteDocument(1);
        Commit(*db);
        EXPECT_EQ(db->FindDocument(u"/d"), 3);
        EXPECT_EQ(db->FindDocument(u"/a"), -1);
    }
    {
        auto db = Open();
        db->DeleteDocument(2);  // the first use is a delete
        Commit(*db);
    }
    auto db = Open();
    EXPECT_EQ(db->FindDocument(u"/c"), 0);
    EXPECT_EQ(db->FindDocument(u"/a"), -1);
    EXPECT_EQ(db->FindDocument(u"/b"), -1);
    EXPECT_EQ(db->FindDocument(u"/d"), 3);
    EXPECT_EQ(db->GetLiveCount(), 2);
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

// Reads each ID as GetDocument does: (false) or (true, date, URI).
std::vector<std::string> OneByOne(TDesktopIndexDocumentsDB& db,
                                  const std::vector<std::int32_t>& ids) {
    std::vector<std::string> out;
    for (std::int32_t id : ids) {
        std::string data;
        double date = 0;
        std::u16string uri;
        if (db.GetDocument(id, true, nullptr, data, false, date, uri)) {
            out.push_back(std::to_string(date) + " " + platform::Utf16ToUtf8(uri));
        } else {
            out.push_back("(not live)");
        }
    }
    return out;
}

std::vector<std::string> Together(TDesktopIndexDocumentsDB& db,
                                  const std::vector<std::int32_t>& ids) {
    TDesktopIndexDocumentLocations locations;
    db.GetDocumentLocations(ids, locations);
    EXPECT_EQ(locations.entries.size(), ids.size());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < locations.entries.size(); ++i) {
        if (locations.entries[i].live) {
            out.push_back(std::to_string(locations.entries[i].date) + " " +
                          platform::Utf16ToUtf8(locations.URI(i)));
        } else {
            out.push_back("(not live)");
        }
    }
    return out;
}

TEST_F(DocumentsDBTest, LocationsReadTogetherAreTheOnesReadOneByOne) {
    auto db = Open();
    constexpr std::int32_t kCount = 3000;
    for (std::int32_t i = 0; i < kCount; ++i) {
        // URIs of many lengths, some beyond the Basic Multilingual Plane; now and then a long
        // fast field between two URIs, so that some neighbours lie too far apart to be joined.
        std::u16string uri = u"/home/u/" + platform::Utf8ToUtf16(std::to_string(i)) + u"/" +
                             std::u16string(static_cast<std::size_t>(i % 97), u'n') +
                             (i % 5 == 0 ? u"\U0001F600\u00e9.txt" : u".txt");
        TDesktopIndexCustomFieldsList fields;
        fields.AddValue(0, kTextKind, std::u16string(i % 13 == 0 ? 1500 : 3, u'f'), true);
        db->AddDocument(uri, nullptr, 40000.0 + i, 0, &fields);
        if (i == 1999) {
            Commit(*db);
        }
    }
    for (std::int32_t id : {5, 6, 1500, 2500, 2999}) {
        ASSERT_TRUE(db->DeleteDocument(id));
    }
    std::vector<std::int32_t> all(kCount);
    for (std::int32_t i = 0; i < kCount; ++i) {
        all[static_cast<std::size_t>(i)] = i;
    }
    auto every = [&](std::int32_t step) {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < kCount; i += step) {
            ids.push_back(i);
        }
        return ids;
    };
    struct Case {
        const char* name;
        std::vector<std::int32_t> ids;
    };
    const Case cases[] = {
        {"none", {}},
        {"all, committed and not", all},
        {"every tenth", every(10)},
        {"far apart", every(997)},
        {"descending", std::vector<std::int32_t>(all.rbegin(), all.rend())},
        {"repeated and mixed", {7, 3, 7, 2999, 0, 3, 1200, 7}},
        {"deleted, negative and unknown",
         {5, -1, 6, kCount, 4, 1500, INT32_MAX, INT32_MIN, 2998, 2999}},
    };
    // Through views of the files, then again after a commit, then by joined reads.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Together(*db, c.ids), OneByOne(*db, c.ids));
        }
        Commit(*db);
        db.reset();
        db = Open(pass == 0 ? kMappedStreamClass : kViewlessStreamClass);
    }
    EXPECT_EQ(Together(*db, {1, 5})[1], "(not live)");
}

TEST_F(DocumentsDBTest, DamagedRecordsAreRefusedWhenReadTogether) {
    {
        auto db = Open();
        Add(*db, u"/a");
        Add(*db, u"/b");
        Add(*db, u"/c");
        Commit(*db);
    }
    const std::string did = ReadBytes(m_dir.File("Documents.did"));
    ASSERT_EQ(did.size(), 24u + 3 * 48);
    struct Case {
        const char* name;
        std::size_t at;  // a byte of record 1
        char value;
    };
    const Case cases[] = {
        {"another ID", 24 + 48 + 0, '\x09'},
        {"a URI past the file", 24 + 48 + 12 + 3, '\x40'},
        {"an odd URI length", 24 + 48 + 16, '\x03'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = did;
        damaged[c.at] = c.value;
        WriteBytes(m_dir.File("Documents.did"), damaged);
        for (TDesktopIndexStreamClass streamClass : {kMappedStreamClass, kViewlessStreamClass}) {
            auto db = Open(streamClass);
            std::string data;
            double date = 0;
            std::u16string uri;
            EXPECT_THROW(db->GetDocument(1, true, nullptr, data, false, date, uri),
                         EDesktopIndexFileError);
            TDesktopIndexDocumentLocations locations;
            EXPECT_THROW(db->GetDocumentLocations({0, 1, 2}, locations), EDesktopIndexFileError);
            // The records around it still read.
            EXPECT_EQ(Together(*db, {0, 2}), OneByOne(*db, {0, 2}));
        }
    }
}

// A writer adds and deletes while locations are read together: every entry read is either not
// live or the URI and date that its ID was given, whatever the interleaving.
TEST_F(DocumentsDBTest, LocationsReadTogetherWhileAWriterAddsAndDeletes) {
    auto db = Open();
    auto uriOf = [](std::int32_t id) {
        return u"/w/" + platform::Utf8ToUtf16(std::to_string(id)) + u".txt";
    };
    for (std::int32_t id = 0; id < 500; ++id) {
        db->AddDocument(uriOf(id), nullptr, id, 0, nullptr);
    }
    Commit(*db);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::int32_t round = 0; round < 400; ++round) {
            const std::int32_t id = db->GetIDCount();
            EXPECT_EQ(db->AddDocument(uriOf(id), nullptr, id, 0, nullptr), id);
            db->DeleteDocument(round * 2);
            if (round % 50 == 49) {
                Commit(*db);
            }
        }
        done = true;
    });
    std::vector<std::int32_t> ids(1000);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = static_cast<std::int32_t>(i);
    }
    std::int32_t reads = 0;
    while (!done || reads == 0) {
        TDesktopIndexDocumentLocations locations;
        db->GetDocumentLocations(ids, locations);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (locations.entries[i].live) {
                ASSERT_EQ(locations.URI(i), uriOf(ids[i]));
                ASSERT_EQ(locations.entries[i].date, ids[i]);
            }
        }
        ++reads;
    }
    writer.join();
    EXPECT_EQ(Together(*db, ids), OneByOne(*db, ids));
}

}  // namespace
}  // namespace IndexEngine
