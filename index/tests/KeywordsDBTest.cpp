#include "index/KeywordsDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "IndexTestFolder.h"
#include "TestLexiconBinding.h"
#include "Zem/BitsReaderWriter.h"
#include "index/CustomFields.h"
#include "index/IndexChunk.h"
#include "index/IndexEncoding.h"
#include "index/IndexErrors.h"

namespace IndexEngine {
namespace {

using testing::TempFolder;

class KeywordsDBTest : public ::testing::Test {
protected:
    void SetUp() override { testing::UseTestLexicon(); }
    std::unique_ptr<TDesktopIndexKeywordsDB> Open() {
        return std::make_unique<TDesktopIndexKeywordsDB>(platform::PosixFileEnv(), m_dir.Path(),
                                                         kMappedStreamClass, "Keywords");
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

// Documents gathered in memory before the commit are found exactly as once they are written:
// under every operator, for keys already in the lexicon and new ones, whether the gathered
// documents are written at the pre-commit, early by the memory budget, or one at a time.
TEST_F(KeywordsDBTest, GatheredDocumentsAreFoundAsWrittenOnes) {
    struct Probe {
        std::int32_t field;
        TLexiconKey key;
        std::int32_t op;
    };
    const std::vector<Probe> probes = {
        {-2, std::string("cat"), 0},    {-2, std::string("cat"), 6},
        {-2, std::string("ca"), 6},     {-2, std::string("cat"), 1},
        {-2, std::string("cat"), 2},    {-2, std::string("cat"), 3},
        {-2, std::string("cat"), 4},    {-2, std::string("cat"), 5},
        {-2, std::string(""), 6},       {-2, std::string("\xc3"), 6},
        {4001, std::int32_t{200}, 0},   {4001, std::int32_t{200}, 1},
        {4001, std::int32_t{200}, 2},   {4001, std::int32_t{200}, 3},
        {4001, std::int32_t{200}, 4},   {4001, std::int32_t{200}, 5},
        {4001, std::int32_t{200}, 6},   {4000, TLexiconDate{38000.5}, 0},
        {4000, TLexiconDate{38000}, 4}, {4000, TLexiconDate{38001}, 2},
        {4000, TLexiconDate{38000}, 6}, {6003, std::string("cat"), 0},
        {4001, std::string("200"), 0},
    };
    auto addAll = [](TDesktopIndexKeywordsDB& db, std::int32_t from, std::int32_t to) {
        const char* words[] = {"cat", "cats", "ca", "dog", "\xc3\xa9t\xc3\xa9", "car"};
        for (std::int32_t id = from; id < to; ++id) {
            for (int w = 0; w < 6; ++w) {
                if ((id + w) % 3 != 0) {
                    db.AddKeywordWithPositions(id, {w, w + 3}, std::string(words[w]), -2);
                }
            }
            db.AddKeyword(id, 4001, std::int32_t{100 * (id % 4)});
            // UTC 18:00 on a day: the local day depends on the zone, the same in both runs.
            db.AddKeyword(id, 4000, TLexiconDate{37999.75 + id % 3});
            db.AddKeyword(id, 6003, std::string(id % 2 == 0 ? "cat" : "dog"));
        }
    };
    auto answers = [&](TDesktopIndexKeywordsDB& db) {
        std::vector<std::vector<std::int32_t>> all;
        for (const Probe& p : probes) {
            all.push_back(Find(db, p.field, p.key, p.op));
            TDocIDWithPositions entries;
            db.FindKeywordDocsWithPositions(p.field, p.key, p.op, entries, true);
            std::vector<std::int32_t> positions;
            std::sort(entries.begin(), entries.end());
            for (const auto& [id, coded] : entries) {
                TDesktopIndexPositionsList list;
                db.ReadPositions(coded, list);
                positions.push_back(id);
                positions.insert(positions.end(), list.begin(), list.end());
            }
            all.push_back(positions);
        }
        return all;
    };
    // The reference: every document written as it is added.
    TempFolder referenceFolder;
    TDesktopIndexKeywordsDB reference(platform::PosixFileEnv(), referenceFolder.Path(),
                                      kMappedStreamClass, "Keywords");
    reference.SetPendingBudget(0);
    addAll(reference, 0, 20);
    reference.PreCommit();
    reference.Commit();
    addAll(reference, 20, 60);
    const auto expected = answers(reference);

    for (std::size_t budget : {std::size_t{32} << 20, std::size_t{4096}}) {
        TempFolder folder;
        TDesktopIndexKeywordsDB db(platform::PosixFileEnv(), folder.Path(), kMappedStreamClass,
                                   "Keywords");
        db.SetPendingBudget(budget);
        addAll(db, 0, 20);
        db.PreCommit();
        db.Commit();
        addAll(db, 20, 60);
        auto compare = [&](const char* when) {
            const auto found = answers(db);
            ASSERT_EQ(found.size(), expected.size());
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(found[i], expected[i]) << when << ", budget " << budget << ", probe "
                                                 << i / 2 << (i % 2 ? " with positions" : "");
            }
        };
        compare("partly gathered");
        std::int32_t count = 0;
        std::int32_t referenceCount = 0;
        ASSERT_TRUE(db.TryGetKeywordCount(count));
        ASSERT_TRUE(reference.TryGetKeywordCount(referenceCount));
        EXPECT_EQ(count, referenceCount) << budget;
        db.PreCommit();
        db.Commit();
        EXPECT_EQ(db.PendingBytes(), 0u);
        compare("all written");
    }
}

// A rollback drops the gathered documents, also those that the memory budget wrote early.
TEST_F(KeywordsDBTest, RollbackDropsGatheredDocuments) {
    auto db = Open();
    db->AddKeyword(0, -2, std::string("kept"));
    db->PreCommit();
    db->Commit();
    db->SetPendingBudget(200);
    for (std::int32_t id = 1; id < 50; ++id) {
        db->AddKeyword(id, -2, std::string("kept"));
        db->AddKeyword(id, -2, std::string("word") + std::to_string(id));
    }
    EXPECT_EQ(Find(*db, -2, std::string("kept")).size(), 50u);
    EXPECT_EQ(Find(*db, -2, std::string("word"), 6).size(), 49u);
    db->Rollback();
    EXPECT_EQ(Find(*db, -2, std::string("kept")), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(Find(*db, -2, std::string("word"), 6), (std::vector<std::int32_t>{}));
    std::int32_t count = 0;
    ASSERT_TRUE(db->TryGetKeywordCount(count));
    EXPECT_EQ(count, 1);
    db.reset();
    db = Open();
    EXPECT_EQ(Find(*db, -2, std::string("kept")), (std::vector<std::int32_t>{0}));
}

// The index's position coder gives the very bits and bytes of the core library's bit coder.
void ExpectBitCodersBytes(const TDesktopIndexPositionsList& positions) {
    std::vector<std::uint8_t> ours;
    const std::int32_t bits = CodePositionList(positions, ours);
    vcl::TMemoryStream stream;
    std::int32_t libraryBits = 0;
    {
        Zem::TBitsReaderWriter writer(&stream, false);
        std::vector<std::uint32_t> values(positions.begin(), positions.end());
        libraryBits = Zem::EliasDeltaEncodeList(
            values.data(), static_cast<std::int32_t>(values.size()), writer, 0, true, false);
    }
    ASSERT_EQ(bits, libraryBits);
    ASSERT_EQ(std::string(ours.begin(), ours.end()),
              std::string(static_cast<const char*>(stream.Memory()),
                          static_cast<std::size_t>(stream.GetSize())));
}

// Codes of every length, up to the 31-bit positions that the index allows: one position far
// out, gaps of each power of two and around it, and long runs of one-bit codes.
TEST(PositionCodesTest, CodesOfEveryLengthAreTheBitCodersBytes) {
    std::vector<TDesktopIndexPositionsList> lists = {
        {0}, {0x7FFFFFFE}, {0, 0x7FFFFFFE}, {0x3FFFFFFF, 0x40000000, 0x7FFFFFFE}};
    TDesktopIndexPositionsList powers;
    std::int32_t p = 0;
    for (int bit = 0; bit < 29; ++bit) {
        for (std::int32_t step : {(1 << bit) - 1, 1 << bit, (1 << bit) + 1}) {
            p += std::max(step, 1);
            powers.push_back(p);
        }
    }
    lists.push_back(powers);
    TDesktopIndexPositionsList run(2000);
    for (std::size_t i = 0; i < run.size(); ++i) {
        run[i] = static_cast<std::int32_t>(i);
    }
    lists.push_back(run);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        ASSERT_NO_FATAL_FAILURE(ExpectBitCodersBytes(lists[i])) << "list " << i;
    }
}

// The index's own position coder writes the very bytes of the core library's bit coder, and
// what it writes reads back, inline and from the positions file.
TEST_F(KeywordsDBTest, PositionCodesAreTheBitCodersBytes) {
    auto db = Open();
    std::uint32_t seed = 7;
    std::vector<TDesktopIndexPositionsList> lists;
    for (int round = 0; round < 300; ++round) {
        TDesktopIndexPositionsList positions;
        const int count = round < 10 ? round + 1 : static_cast<int>(seed % 300) + 1;
        std::int32_t p = -1;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int spread = round % 7 == 0 ? 100000 : 9;
            const int step = round % 3 == 0 ? 1 : static_cast<int>((seed >> 8) % spread) + 1;
            p += step;
            positions.push_back(p);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectBitCodersBytes(positions)) << round;
        db->AddKeywordWithPositions(round, positions, std::string("w"), -2);
        lists.push_back(positions);
    }
    // Before the commit (the long lists still in memory), after it, and after reopening.
    for (int pass = 0; pass < 3; ++pass) {
        TDocIDWithPositions entries;
        db->FindKeywordDocsWithPositions(-2, std::string("w"), 0, entries, false);
        ASSERT_EQ(entries.size(), 300u);
        std::sort(entries.begin(), entries.end());
        for (int round = 0; round < 300; ++round) {
            TDesktopIndexPositionsList back;
            db->ReadPositions(entries[round].second, back);
            EXPECT_EQ(back, lists[static_cast<std::size_t>(round)]) << pass << " " << round;
        }
        if (pass == 0) {
            db->PreCommit();
            db->Commit();
        } else {
            db.reset();
            db = Open();
        }
    }
    // Damaged lists in the positions file are refused, never decoded into nonsense or a hang.
    TDocIDWithPositions entries;
    db->FindKeywordDocsWithPositions(-2, std::string("w"), 0, entries, false);
    db.reset();
    const std::string kpf = m_dir.Path() + "/Keywords.kpf";
    const std::string original = testing::ReadBytes(kpf);
    for (const char fill : {'\0', '\xff'}) {
        testing::WriteBytes(kpf, original.substr(0, 24) + std::string(original.size() - 24, fill));
        db = Open();
        int refused = 0;
        for (const auto& [id, coded] : entries) {
            if ((coded & 1u) != 0) {
                continue;  // inline: not in the file
            }
            TDesktopIndexPositionsList back;
            try {
                db->ReadPositions(coded, back);
                EXPECT_LE(back.size(), (original.size() - 24) * 8);
            } catch (const EDesktopIndexFileError&) {
                ++refused;
            }
        }
        if (fill == '\0') {
            EXPECT_GT(refused, 0);  // runs of zeros are no codes; all ones decode as short lists
        }
        db.reset();
    }
    TDesktopIndexPositionsList repeated{3, 3};
    std::vector<std::uint8_t> bytes;
    EXPECT_THROW(CodePositionList(repeated, bytes), Zem::EEliasDeltaCodesError);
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
    TDesktopIndexKeywordsDB target(platform::PosixFileEnv(), other.Path(), kMappedStreamClass,
                                   "Keywords");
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

// One flush writes the new blocks of many keys at once: more than one piece of them, a block
// larger than a piece, and blocks of an earlier commit filled further. Every list reads back
// whole before and after a reopen, and a rollback forgets the blocks of a flush.
TEST_F(KeywordsDBTest, BlocksGatheredInOneFlushReadBack) {
    std::map<std::string, std::vector<std::int32_t>> model;
    auto add = [&](TDesktopIndexKeywordsDB& db, std::int32_t from, std::int32_t to) {
        for (std::int32_t id = from; id < to; ++id) {
            // 6,000 keys of 1 to 40 documents a round: about 500 KiB of new blocks.
            for (int k = 0; k < 6000; ++k) {
                if (id % 40 < 1 + k % 40) {
                    const std::string key = "k" + std::to_string(k);
                    db.AddKeyword(id, -2, key);
                    model[key].push_back(id);
                }
            }
            db.AddKeyword(id, -2, std::string("long"));
            model["long"].push_back(id);
        }
    };
    auto check = [&](TDesktopIndexKeywordsDB& db, const char* when) {
        for (const auto& [key, ids] : model) {
            ASSERT_EQ(Find(db, -2, key), ids) << key << " " << when;
        }
    };
    auto db = Open();
    add(*db, 0, 40);
    db->PreCommit();
    db->Commit();
    check(*db, "after the first commit");
    // 36,000 more documents of one key: its committed block is filled, then one new block of
    // about 144 KiB holds the rest.
    for (std::int32_t round = 1; round <= 12; ++round) {
        for (std::int32_t id = round * 4000; id < round * 4000 + 3000; ++id) {
            db->AddKeyword(id, -2, std::string("long"));
            model["long"].push_back(id);
        }
    }
    add(*db, 52000, 52040);
    check(*db, "gathered");
    db->PreCommit();
    db->Commit();
    check(*db, "after the second commit");
    db.reset();
    db = Open();
    check(*db, "after a reopen");
    // A rollback after a flush forgets every block it wrote; the committed ones stay.
    db->SetPendingBudget(4096);
    add(*db, 60000, 60040);
    db->Rollback();
    for (auto& [key, ids] : model) {
        ids.erase(
            std::remove_if(ids.begin(), ids.end(), [](std::int32_t id) { return id >= 60000; }),
            ids.end());
    }
    check(*db, "after the rollback");
    add(*db, 70000, 70040);
    db->PreCommit();
    db->Commit();
    db.reset();
    db = Open();
    check(*db, "after adds that followed the rollback");
}

// The documents gathered under each key come in ascending order however the adds of keys
// interleave, before they are written (the postings' gathered part) and after (a filter that
// walks the written blocks in order): a key's documents, its positions values beside them.
TEST_F(KeywordsDBTest, GatheredDocumentsOfInterleavedKeysStayInOrder) {
    constexpr std::int32_t kDocuments = 600;
    constexpr int kKeys = 40;
    std::vector<std::vector<std::int32_t>> expected(kKeys);
    auto db = Open();
    for (std::int32_t id = 0; id < kDocuments; ++id) {
        // Keys in another order for every document, each in every (k + 1)th document.
        for (int j = 0; j < kKeys; ++j) {
            const int k = (j * 7 + id) % kKeys;
            if (id % (k + 1) == 0) {
                const std::string key = "key" + std::to_string(k);
                db->AddTextKeyword(id, -2, key, KeyTextHash(key), nullptr);
                db->AddKeywordWithPositions(id, {k, k + 1 + id}, key, 6003);
                expected[static_cast<std::size_t>(k)].push_back(id);
            }
        }
    }
    auto check = [&](const char* when) {
        std::vector<std::int32_t> all(kDocuments);
        for (std::int32_t id = 0; id < kDocuments; ++id) {
            all[static_cast<std::size_t>(id)] = id;
        }
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "key" + std::to_string(k);
            const auto& ids = expected[static_cast<std::size_t>(k)];
            db->BeginRead();
            TKeywordPostings postings;
            db->PrepareKeywordDocs(-2, key, 0, postings);
            std::vector<std::int32_t> gathered;
            for (const auto& entry : postings.pending) {
                gathered.push_back(entry.first);
            }
            std::vector<std::int32_t> kept = all;
            db->FilterByPostings(postings, kept, nullptr, {});
            TKeywordPostings placed;
            db->PrepareKeywordDocs(6003, key, 0, placed);
            std::vector<std::int32_t> withPositions = all;
            std::vector<std::uint32_t> values;
            db->FilterByPostings(placed, withPositions, &values, {});
            db->EndRead();
            EXPECT_TRUE(std::is_sorted(gathered.begin(), gathered.end())) << key << " " << when;
            EXPECT_EQ(kept, ids) << key << " " << when;
            ASSERT_EQ(withPositions, ids) << key << " " << when;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                TDesktopIndexPositionsList positions;
                db->ReadPositions(values[i], positions);
                EXPECT_EQ(positions, (TDesktopIndexPositionsList{k, k + 1 + ids[i]}))
                    << key << " " << when;
            }
        }
    };
    check("gathered");
    db->PreCommit();
    db->Commit();
    check("written");
}

// A text key given through its text and hash lands in the list that AddKeyword and
// AddKeywordWithPositions use: one list per field and key, duplicates ignored.
TEST_F(KeywordsDBTest, TextKeywordsJoinTheListsOfKeyObjects) {
    auto db = Open();
    auto hashOf = [](std::string_view text) { return KeyTextHash(text); };
    const TDesktopIndexPositionsList positions{2, 7};
    db->AddKeyword(1, -2, std::string("word"));
    db->AddTextKeyword(2, -2, "word", hashOf("word"), nullptr);
    db->AddTextKeyword(2, -2, "word", hashOf("word"), nullptr);  // the same document again
    db->AddKeyword(2, -2, std::string("word"));
    db->AddTextKeyword(3, 6003, "word", hashOf("word"), nullptr);
    db->AddTextKeyword(4, -2, "placed", hashOf("placed"), &positions);
    db->AddKeywordWithPositions(5, {1}, std::string("placed"), -2);
    db->AddTextKeyword(6, -2, "", hashOf(""), nullptr);
    for (bool committed : {false, true}) {
        EXPECT_EQ(Find(*db, -2, std::string("word")), (std::vector<std::int32_t>{1, 2}));
        EXPECT_EQ(Find(*db, 6003, std::string("word")), (std::vector<std::int32_t>{3}));
        EXPECT_EQ(Find(*db, -2, std::string("")), (std::vector<std::int32_t>{6}));
        TDocIDWithPositions entries;
        db->FindKeywordDocsWithPositions(-2, std::string("placed"), 0, entries, false);
        ASSERT_EQ(entries.size(), 2u) << committed;
        TDesktopIndexPositionsList back;
        db->ReadPositions(entries[0].second, back);
        EXPECT_EQ(back, positions);
        db->ReadPositions(entries[1].second, back);
        EXPECT_EQ(back, (TDesktopIndexPositionsList{1}));
        db->PreCommit();
        db->Commit();
    }
    std::int32_t count = 0;
    ASSERT_TRUE(db->TryGetKeywordCount(count));
    EXPECT_EQ(count, 4);
}

// A document's keyword table gives its keys in byte order (bytes above 0x7F after ASCII, a key
// after its own prefixes, keys equal in their first eight bytes ordered by the rest) and starts
// empty again after Clear, also after a document of more keys than it keeps memory for.
TEST(KeywordTableTest, SortedInByteOrderAndClearedBetweenDocuments) {
    const std::vector<std::vector<std::string>> documents = {
        {"abcdefgh", "abcdefgh1", "abcdefgh\x80", "abcdefg", "abcdefgh0", "b", "a*", "ab*",
         "\xc3\xa9t\xc3\xa9", "\x7f", "", "abcdefgh", "z\xff", "z\xfe\x01"},
        {},
        {"one", "two", "one", "three"},
    };
    std::vector<std::string> large;
    for (int i = 0; i < 5000; ++i) {
        large.push_back("w" + std::to_string(i * 7919 % 5000));
    }
    TDesktopIndexKeywordsWithPositions table;
    for (int round = 0; round < 2; ++round) {
        for (const auto& words : documents) {
            table.Clear();
            std::map<std::string, TDesktopIndexPositionsList> expected;
            std::int32_t position = 0;
            for (std::size_t w = 0; w < words.size(); ++w) {
                const bool withPosition = w % 3 != 2;
                table.Add(words[w], withPosition);
                auto& positions = expected[words[w]];
                if (withPosition) {
                    positions.push_back(position++);
                }
            }
            const auto sorted = table.Sorted();
            ASSERT_EQ(sorted.size(), expected.size());
            ASSERT_EQ(table.Count(), expected.size());
            auto it = expected.begin();
            for (const auto* item : sorted) {
                EXPECT_EQ(item->key, it->first);
                EXPECT_EQ(item->positions, it->second) << it->first;
                EXPECT_EQ(item->hasPositions, !it->second.empty()) << it->first;
                EXPECT_EQ(item->hash, KeyTextHash(it->first));
                ++it;
            }
        }
        // Between the rounds a document of 5,000 keys: the table lets its memory go after it.
        table.Clear();
        for (const std::string& word : large) {
            table.Add(word, true);
        }
        EXPECT_EQ(table.Count(), 5000u);
    }
}

// A table sized for a large document and reset after a small one frees only the slots in use:
// runs of colliding hashes, runs that wrap past the last slot and items whose hashes lie inside
// another's run must all end free, and the table must find what is added after.
TEST(FlatHashIndexTest, ResetAfterFewItemsFreesEveryUsedSlot) {
    const std::vector<std::vector<std::uint32_t>> cases = {
        {},
        {5},
        {5, 5, 5, 6, 7},               // one run, hashes inside it
        {1023, 1023, 0, 1022, 1},      // a run that wraps past the last slot (1,024 slots)
        {7, 9, 8, 7, 10, 2055, 3079},  // runs joined, equal slots through the mask
        {100, 300, 100, 301, 299, 300},
    };
    for (const auto& hashes : cases) {
        TFlatHashIndex index;
        std::vector<std::uint32_t> items;
        // Grow to 1,024 slots, then start again with few items.
        for (std::uint32_t i = 0; i < 500; ++i) {
            items.push_back(i * 2654435761u);
            index.Add(items.back());
        }
        auto hashOf = [&](std::size_t item) { return items[item]; };
        index.Reset(1u << 20, hashOf);
        ASSERT_EQ(index.UsedSlots(), 0u);
        items.clear();
        for (std::uint32_t hash : hashes) {
            items.push_back(hash);
            index.Add(hash);
        }
        ASSERT_EQ(index.UsedSlots(), hashes.size());
        index.Reset(1u << 20, hashOf);
        EXPECT_EQ(index.UsedSlots(), 0u) << hashes.size();
        EXPECT_EQ(index.Count(), 0u);
        items = {42, 42};
        index.Add(42);
        index.Add(42);
        EXPECT_EQ(index.Find(42, [](std::uint32_t item) { return item == 1; }), 1);
        EXPECT_EQ(index.Find(5, [](std::uint32_t) { return true; }), -1);
    }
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

// A library without the lexicon's exports: the first one missing is named, the library stays
// loaded and the exports are looked for again at the next use (zlib, which every build has).
TEST(LexiconLibraryTest, MissingExportRaisesTheLoadErrorWithItsName) {
    LexiconLibrary::Unload();
    LexiconLibrary::SetFolder("");
    LexiconLibrary::SetFileName("libz.so.1");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            LexiconLibrary::EnsureLoaded();
            FAIL();
        } catch (const EDesktopIndexLexiconDLLLoadError& e) {
            EXPECT_EQ(e.Message().rfind("Cannot load lexicon DLL proc \"LexiconCreate\": ", 0), 0u)
                << e.Message();
            EXPECT_NE(e.Message().find("LexiconCreate"), std::string::npos);
        }
    }
    LexiconLibrary::SetFileName("");
    testing::UseTestLexicon();
}

// A large posting list's bit set is kept between reads; every change (an add, a commit, a
// rollback) gives the next read the documents as they are then.
TEST_F(KeywordsDBTest, KeptPostingBitsFollowEveryChange) {
    auto db = Open();
    const TLexiconKey topic = std::int32_t{2};
    constexpr std::int32_t kField = 4002;
    auto bitsOf = [&]() {
        db->BeginRead();
        TKeywordPostings postings;
        db->PrepareKeywordDocs(kField, topic, 0, postings);
        TDesktopIndexBits bits;
        db->ReadPostingBits(postings, bits);
        db->EndRead();
        std::vector<std::int32_t> ids;
        bits.ToList(ids);
        return ids;
    };
    std::vector<std::int32_t> expected;
    for (std::int32_t id = 0; id < 12000; id += 1) {
        db->AddKeyword(id, kField, topic);
        expected.push_back(id);
    }
    EXPECT_EQ(bitsOf(), expected);
    EXPECT_EQ(bitsOf(), expected);  // the kept set
    db->AddKeyword(12005, kField, topic);
    expected.push_back(12005);
    EXPECT_EQ(bitsOf(), expected);
    db->PreCommit();
    db->Commit();
    EXPECT_EQ(bitsOf(), expected);
    db->AddKeyword(12010, kField, topic);
    EXPECT_EQ(bitsOf().back(), 12010);
    db->Rollback();
    EXPECT_EQ(bitsOf(), expected);
    EXPECT_EQ(bitsOf(), expected);
}

}  // namespace
}  // namespace IndexEngine
