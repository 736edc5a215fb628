/*
 * Runs a file-backed B-tree through inserts, lookups, updates, removals and transactions, and
 * checks both what the tree returns and what the file holds. Tests open a TestTree on a path in a
 * temporary folder, and two helpers read the same file through a separate stream. A change lasts
 * only after PreCommit and then Commit; closing or rolling back earlier drops it or leaves it
 * pending. Inner blocks close one tree before the next opens the path, because a file open for
 * writing refuses a second tree. The failure tests switch on faults in the platform layer, which
 * outlive the tree and have to be switched off again.
 */
#include "VrelBTree/BTree.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "VrelBTree/BTreeException.h"
#include "VrelFile/FileException.h"
#include "platform/FileMapping.h"
#include "platform/FileSystem.h"
#include "platform/Utf16.h"
#include "vrelbtreetest/TestTree.h"
#include "vreltest/TempFolder.h"

namespace btreetest {
namespace {

namespace fs = std::filesystem;
using VrelBTree::BTreeException;

// The string is filled with zeros first and keeps its full length, so bytes that could not be read
// come back as zeros, not as a shorter string.
std::string ReadBytes(const std::string& path, std::size_t offset, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
}

// Builds the value from eight little-endian bytes by starting at the highest one: 00 00 01 00 00
// 00 00 00 gives 1 << 16 = 65536. The cast to unsigned char keeps a byte such as 0xFF from being
// sign-extended over the higher bits.
std::uint64_t ReadU64(const std::string& path, std::size_t offset) {
    const std::string bytes = ReadBytes(path, offset, 8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

TEST(BTreeTest, NewFileHasTheDocumentedLayout) {
    vreltest::TempFolder folder;
    const std::string path = folder / "new.bt";
    {
        // The block closes the tree before the file's size and bytes are checked, so they are
        // those a closed, never committed file is left with.
        TestTree tree(path);
        EXPECT_EQ(tree.Size(), 0u);
        EXPECT_TRUE(tree.Begin() == tree.End());
        EXPECT_EQ(tree.GetMaxRecordSize(), 13085u);
        tree.ValidateTree();
    }
    // 22 units of 65536 bytes.
    EXPECT_EQ(fs::file_size(path), 1441792u);
    // The length is passed because the literal contains zero bytes; without it the string would
    // stop at the first of them.
    EXPECT_EQ(ReadBytes(path, 0, 8), std::string("\xE0\xA8\x31\x01\x00\x00\x01\x00", 8));
    EXPECT_EQ(ReadU64(path, 24), 1u);     // page number count
    EXPECT_EQ(ReadU64(path, 48), ~0ull);  // no pending transaction
    EXPECT_EQ(ReadU64(path, 64), ~0ull);  // no committed block
    EXPECT_EQ(ReadBytes(path, 72, 3), std::string("\0\0\x01", 3));
    // The next checks follow a chain of file offsets: the header names the index block at 65536,
    // its first entry names page 0 at 131072, and the last two look inside that page.
    EXPECT_EQ(ReadU64(path, 80), 65536u);         // the first index block
    EXPECT_EQ(ReadU64(path, 65536), 131072u);     // page 0
    EXPECT_EQ(ReadU64(path, 131072 + 8), ~0ull);  // no left sibling
    EXPECT_EQ(ReadBytes(path, 131072 + 32, 9), std::string("\x30\0\0\0\0\0\0\0\x01", 9));
}

TEST(BTreeTest, RefusesAnotherPageSizeWithoutCreatingTheFile) {
    vreltest::TempFolder folder;
    const std::string path = folder / "p.bt";
    // Differs from a usable tree in the 32768 passed to the base constructor. Less calls all
    // records equivalent, which does not matter because no record is ever put in.
    struct Wrong : VrelBTree::BTree {
        explicit Wrong(const std::string& p)
            : BTree(p, false, false, true, false, 32768, 65536, false, false) {}
        bool Less(const Record&, const Record&) const override { return false; }
    };
    try {
        Wrong tree(path);
        // Reached only if the constructor returns; FAIL then ends the test, so the checks in the
        // handler cannot be skipped unnoticed.
        FAIL();
    } catch (const BTreeException& e) {
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 0);
        EXPECT_EQ(platform::Utf16ToUtf8(e.What()), "The B-Tree " + path + " is invalid.");
    }
    // The refusal has to come before the file is created, or a failed open would leave a stray
    // file behind.
    EXPECT_FALSE(fs::exists(path));
}

TEST(BTreeTest, InsertFindUpdateEraseAcrossSplits) {
    vreltest::TempFolder folder;
    TestTree tree(folder / "t.bt");
    const int count = 5000;
    for (int i = 0; i < count; ++i) {
        // 7 and 5000 share no factor, so i * 7 % count yields each key from 0 to 4999 exactly
        // once, yet not in ascending order: 714 gives 4998 and 715 gives 5. Inserts therefore keep
        // landing between existing records and split pages in the middle of the key range.
        ASSERT_TRUE(tree.Put(Key(i * 7 % count), std::string(40, static_cast<char>('a' + i % 26))));
    }
    // Without duplicates, a Put on an existing key returns false and leaves the old value: the
    // length read back is still 40, not the 5 of "other".
    EXPECT_FALSE(tree.Put(Key(3), "other"));
    EXPECT_EQ(tree.Size(), static_cast<unsigned>(count));
    std::string value;
    ASSERT_TRUE(tree.Get(Key(3), &value));
    EXPECT_EQ(value.size(), 40u);
    // One value shrinks from 40 to 5 bytes and its neighbour grows to 5000, so records have to
    // move within, or out of, pages that are already filled.
    EXPECT_TRUE(tree.Set(Key(3), "short"));
    EXPECT_TRUE(tree.Set(Key(4), std::string(5000, 'L')));
    ASSERT_TRUE(tree.Get(Key(3), &value));
    EXPECT_EQ(value, "short");
    ASSERT_TRUE(tree.Get(Key(4), &value));
    EXPECT_EQ(value, std::string(5000, 'L'));
    tree.ValidateTree();
    EXPECT_EQ(tree.End() - tree.Begin(), static_cast<unsigned>(count));
    // Removing the even keys thins out all pages instead of emptying them one by one. The 2500 odd
    // keys stay, so the first is 1 and the last 4999.
    for (int i = 0; i < count; i += 2) {
        ASSERT_EQ(tree.Remove(Key(i)), 1u) << i;
    }
    EXPECT_EQ(tree.Size(), static_cast<unsigned>(count / 2));
    tree.ValidateTree();
    const auto all = tree.All();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(count / 2));
    EXPECT_EQ(all.front().first, Key(1));
    EXPECT_EQ(all.back().first, Key(count - 1));
    for (int i = 1; i < count; i += 2) {
        ASSERT_EQ(tree.Remove(Key(i)), 1u) << i;
    }
    EXPECT_EQ(tree.Size(), 0u);
    // A tree emptied by removals has to look like a new one, with Begin equal to End.
    EXPECT_TRUE(tree.Begin() == tree.End());
    tree.ValidateTree();
}

TEST(BTreeTest, BoundsAndIterators) {
    vreltest::TempFolder folder;
    TestTree tree(folder / "b.bt");
    // Keys 0, 10, ... 2990 make 300 records, or about five pages, so the steps and distances below
    // cross page borders. The gaps of ten leave room to search for absent keys.
    for (int i = 0; i < 3000; i += 10) {
        tree.Put(Key(i), std::string(1000, 'v'));  // some 60 records a page
    }
    auto keyAt = [&](const VrelBTree::BTreeIterator& it) {
        // The operation object lives until the returned string is built. The record holds only a
        // pointer and a length for the key, so the bytes are copied out while the operation is
        // still open.
        VrelBTree::CacheOperation operation(&tree);
        const auto record = tree.GetRecord(it.GetCurrentPage(), it.GetCurrentRecord());
        return std::string(static_cast<const char*>(record.key), record.keyLength);
    };
    // LowerBound gives the first key not less than the one asked for (15 gives 20, 20 gives 20),
    // UpperBound the first one greater (20 gives 30). Past the last key, 2990, the result is the
    // end, and Find gives the end for any key that is not there.
    EXPECT_EQ(keyAt(tree.LowerBound(TestTree::Make(Key(15)))), Key(20));
    EXPECT_EQ(keyAt(tree.LowerBound(TestTree::Make(Key(20)))), Key(20));
    EXPECT_EQ(keyAt(tree.UpperBound(TestTree::Make(Key(20)))), Key(30));
    EXPECT_TRUE(tree.LowerBound(TestTree::Make(Key(2995))).IsEnd());
    EXPECT_TRUE(tree.Find(TestTree::Make(Key(25))).IsEnd());
    VrelBTree::BTreeIterator last = tree.End();
    --last;
    EXPECT_EQ(keyAt(last), Key(2990));
    VrelBTree::BTreeIterator first = tree.Begin();
    EXPECT_EQ(first - tree.Begin(), 0u);
    // Stepping back from the first record leads to the end position, not to an invalid one.
    --first;
    EXPECT_TRUE(first.IsEnd());
    // Record numbers within a page start at 1: record 3 of page 0 is two steps from Begin. It also
    // shows that page 0 still holds the lowest keys after the splits.
    VrelBTree::BTreeIterator third(0, 3, &tree);
    EXPECT_EQ(third - tree.Begin(), 2u);
    // FindEx searches from the hint onwards. From 2000 it finds 2500, but reports the end for 100
    // although that key exists, because it lies before the hint.
    const VrelBTree::BTreeIterator hint = tree.Find(TestTree::Make(Key(2000)));
    EXPECT_EQ(keyAt(tree.FindEx(hint, TestTree::Make(Key(2500)))), Key(2500));
    EXPECT_TRUE(tree.FindEx(hint, TestTree::Make(Key(100))).IsEnd());
    // A position is equal whatever its changed flag.
    VrelBTree::BTreeIterator copy = last;
    EXPECT_TRUE(copy == last);
}

TEST(BTreeTest, DuplicatesAreFoundAndErasedTogether) {
    vreltest::TempFolder folder;
    Options options;
    options.duplicates = true;
    TestTree tree(folder / "d.bt", options);
    tree.Put("a", "1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tree.Put("m", std::to_string(i)));
    }
    tree.Put("z", "9");
    // The order is a, m, m, m, z, so the bounds enclose three records and the lower one is one
    // step from Begin. Remove takes the whole run and returns its length, leaving a and z.
    const auto lower = tree.LowerBound(TestTree::Make("m"));
    const auto upper = tree.UpperBound(TestTree::Make("m"));
    EXPECT_EQ(upper - lower, 3u);
    EXPECT_EQ(lower - tree.Begin(), 1u);
    EXPECT_EQ(tree.Remove("m"), 3u);
    EXPECT_EQ(tree.Size(), 2u);
    tree.ValidateTree();
}

TEST(BTreeTest, FixedLengthsAreEnforced) {
    vreltest::TempFolder folder;
    Options options;
    options.fixedKey = true;
    options.keyLength = 8;
    options.fixedValue = true;
    options.valueLength = 20;
    TestTree tree(folder / "f.bt", options);
    EXPECT_TRUE(tree.Put(Key(1), std::string(20, 'v')));
    try {
        // "short" has 5 bytes where the tree demands 8; below, a value of 1 byte is refused where
        // 20 are demanded.
        tree.Put("short", std::string(20, 'v'));
        FAIL();
    } catch (const VrelBTree::BTreeInvalidPageSizeException& e) {
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 2);
    }
    EXPECT_THROW(tree.Put(Key(2), "v"), VrelBTree::BTreeInvalidPageSizeException);
    for (int i = 2; i < 20000; ++i) {
        ASSERT_TRUE(tree.Put(Key(i), std::string(20, 'v')));
    }
    tree.ValidateTree();
    // Eight bytes more than the 13085 of a tree whose keys and values vary in length.
    EXPECT_EQ(tree.GetMaxRecordSize(), 13093u);
}

TEST(BTreeTest, RecordSizeLimit) {
    vreltest::TempFolder folder;
    TestTree tree(folder / "r.bt");
    // The limit covers key and value together: 1 + 13084 is exactly 13085 and fits, while "k2"
    // makes it 13086 and is refused. Set obeys the same limit, as 1 + 13085 is also one too many.
    EXPECT_TRUE(tree.Put("k", std::string(13085 - 1, 'x')));
    EXPECT_THROW(tree.Put("k2", std::string(13085 - 1, 'x')),
                 VrelBTree::BTreeRecordTooLargeException);
    try {
        tree.Set("k", std::string(13085, 'x'));
        FAIL();
    } catch (const BTreeException& e) {
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 6);
    }
    // No more than five values of 13000 bytes fit into 65536, so pages split while holding very
    // few records.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(tree.Put(Key(i), std::string(13000, static_cast<char>('a' + i % 26))));
    }
    tree.ValidateTree();
}

TEST(BTreeTest, ReadOnlyTreesRefuseChanges) {
    vreltest::TempFolder folder;
    const std::string path = folder / "ro.bt";
    {
        TestTree tree(path);
        tree.Put("a", "1");
        // The record must be committed before the tree closes, or the reader would not find it.
        tree.PreCommit();
        tree.Commit();
    }
    Options options;
    options.readOnly = true;
    TestTree reader(path, options);
    std::string value;
    EXPECT_TRUE(reader.Get("a", &value));
    try {
        reader.Put("b", "2");
        FAIL();
    } catch (const BTreeException& e) {
        EXPECT_EQ(platform::Utf16ToUtf8(e.What()),
                  "This operation cannot be performed on a read-only B-Tree (" + path + ").");
    }
    EXPECT_THROW(reader.Commit(), VrelBTree::BTreeReadOnlyException);
    EXPECT_THROW(reader.Clear(), VrelBTree::BTreeReadOnlyException);
    // Unlike Commit and Clear, these two are accepted on a read-only tree and must not throw.
    reader.PreCommit();
    reader.Rollback();
    // A second tree cannot write the file while one reads it.
    EXPECT_THROW(TestTree writer(path), VrelFile::FileCannotOpenException);
}

TEST(BTreeTest, SecondWriterOfOneFileIsRefused) {
    vreltest::TempFolder folder;
    const std::string path = folder / "w.bt";
    TestTree first(path);
    first.Put("a", "1");
    EXPECT_THROW(TestTree second(path), VrelFile::FileCannotOpenException);
    std::string value;
    // The refused second open must not disturb the first tree, whose uncommitted record is still
    // readable.
    EXPECT_TRUE(first.Get("a", &value));
}

TEST(BTreeTest, TransactionsCommitAndRollBack) {
    vreltest::TempFolder folder;
    const std::string path = folder / "tx.bt";
    {
        TestTree tree(path);
        tree.Put("kept", "1");
        tree.PreCommit();
        tree.Commit();
        tree.Put("lost", "2");
        tree.Commit();  // without a pre-commit nothing happens
    }
    {
        TestTree tree(path);
        std::string value;
        EXPECT_TRUE(tree.Get("kept", &value));
        EXPECT_FALSE(tree.Get("lost", &value));
        EXPECT_EQ(ReadBytes(path, 72, 2), std::string("\0\0", 2));
        tree.Put("pending", "3");
        // The block ends between PreCommit and Commit, as if the program had stopped there. The
        // byte at offset 72 is then 1, and goes back to 0 once the transaction is finished.
        tree.PreCommit();
    }
    EXPECT_EQ(ReadBytes(path, 72, 1), std::string("\x01", 1));
    {
        TestTree tree(path);
        std::string value;
        // A pending transaction stays invisible after reopening until Commit completes it, even
        // though another session prepared it.
        EXPECT_FALSE(tree.Get("pending", &value));
        tree.Commit();
        EXPECT_TRUE(tree.Get("pending", &value));
        tree.ValidateTree();
        tree.Put("undone", "4");
        tree.Remove("kept");
        // Undoes the insert and the removal together, back to the two committed records, "kept"
        // and "pending". The second rollback below shows that a pre-commit can still be undone.
        tree.Rollback();
        EXPECT_FALSE(tree.Get("undone", &value));
        EXPECT_TRUE(tree.Get("kept", &value));
        EXPECT_EQ(tree.Size(), 2u);
        tree.Put("later", "5");
        tree.PreCommit();
        tree.Rollback();
        EXPECT_FALSE(tree.Get("later", &value));
        tree.ValidateTree();
    }
    EXPECT_EQ(ReadBytes(path, 72, 2), std::string("\0\0", 2));
    EXPECT_EQ(ReadU64(path, 64), ~0ull);
}

// Values rewritten with the same length, as the lexicon rewrites its fixed-size values: each
// rewrite lands in the transaction's copy of the page, so a rollback brings back the committed
// values and a commit keeps the new ones, across a tree of many pages.
TEST(BTreeTest, SameLengthUpdatesRollBackAndCommitLikeAnyOther) {
    vreltest::TempFolder folder;
    const std::string path = folder / "same.bt";
    const int count = 4000;  // some 30 leaves
    // Rounds stay below 31, so i * 31 + round differs for each pair (key 2 in round 3 gives 65),
    // and a value left over from another key or round cannot pass. The width of 20 keeps the
    // lengths equal.
    auto value = [](int i, int round) { return Key(i * 31 + round, 20); };
    // A failed ASSERT leaves only this lambda, not the test that calls it.
    auto expectRound = [&](TestTree& tree, int round) {
        for (int i = 0; i < count; ++i) {
            std::string got;
            ASSERT_TRUE(tree.Get(Key(i), &got)) << i;
            ASSERT_EQ(got, value(i, round)) << i << " round " << round;
        }
    };
    {
        TestTree tree(path);
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(tree.Put(Key(i), value(i, 0)));
        }
        tree.PreCommit();
        tree.Commit();
        // All three rounds belong to one transaction, so later rounds rewrite pages that the first
        // has already changed. The rollback must return to round 0, not to round 2.
        for (int round = 1; round <= 3; ++round) {
            for (int i = 0; i < count; ++i) {
                ASSERT_TRUE(tree.Set(Key(i), value(i, round)));
            }
        }
        expectRound(tree, 3);
        tree.Rollback();
        expectRound(tree, 0);
        tree.ValidateTree();
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(tree.Set(Key(i), value(i, 7)));
        }
        // A longer and a shorter value among them take the ordinary way.
        ASSERT_TRUE(tree.Set(Key(5), std::string(300, 'x')));
        ASSERT_TRUE(tree.Set(Key(6), "y"));
        tree.PreCommit();
        tree.Commit();
    }
    TestTree tree(path);
    tree.ValidateTree();
    EXPECT_EQ(tree.Size(), static_cast<unsigned>(count));
    std::string got;
    ASSERT_TRUE(tree.Get(Key(5), &got));
    EXPECT_EQ(got, std::string(300, 'x'));
    ASSERT_TRUE(tree.Get(Key(6), &got));
    EXPECT_EQ(got, "y");
    for (int i = 0; i < count; ++i) {
        if (i != 5 && i != 6) {
            ASSERT_TRUE(tree.Get(Key(i), &got));
            ASSERT_EQ(got, value(i, 7)) << i;
        }
    }
}

// A rollback straight after opening has nothing to undo unless the file holds a pending commit;
// every other rollback still undoes what the transaction changed, and the tree stays usable.
TEST(BTreeTest, RollbackAfterOpeningUndoesExactlyWhatIsPending) {
    struct Case {
        const char* name;
        bool preCommittedOnDisk;  // the last session pre-committed "pending" and stopped
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*steps)(TestTree&);
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"nothing", false, [](TestTree&) {}, {"kept"}, {"pending"}},
        {"pending commit on the file", true, [](TestTree&) {}, {"kept"}, {"pending"}},
        {"reads only",
         false,
         [](TestTree& t) {
             std::string v;
             t.Get("kept", &v);
         },
         {"kept"},
         {"pending"}},
        {"an insert", false, [](TestTree& t) { t.Put("new", "n"); }, {"kept"}, {"new"}},
        {"a same-length update", false, [](TestTree& t) { t.Set("kept", "2"); }, {"kept"}, {}},
        {"a pre-commit",
         false,
         [](TestTree& t) {
             t.Put("new", "n");
             t.PreCommit();
         },
         {"kept"},
         {"new"}},
        {"a commit, then an insert",
         false,
         [](TestTree& t) {
             t.Put("first", "f");
             t.PreCommit();
             t.Commit();
             // Comes after a commit, so the rollback may undo only this insert and "first" has to
             // stay.
             t.Put("second", "s");
         },
         {"kept", "first"},
         {"second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vreltest::TempFolder folder;
        const std::string path = folder / "rb.bt";
        {
            TestTree tree(path);
            tree.Put("kept", "1");
            tree.PreCommit();
            tree.Commit();
            if (c.preCommittedOnDisk) {
                tree.Put("pending", "3");
                tree.PreCommit();
            }
        }
        {
            TestTree tree(path);
            c.steps(tree);
            tree.Rollback();
            // The second rollback finds nothing left to undo and must change nothing.
            tree.Rollback();
            for (const std::string& key : c.present) {
                std::string value;
                EXPECT_TRUE(tree.Get(key, &value)) << key;
            }
            std::string value;
            ASSERT_TRUE(tree.Get("kept", &value));
            EXPECT_EQ(value, "1");  // the committed value, whatever the transaction wrote
            for (const std::string& key : c.absent) {
                EXPECT_FALSE(tree.Get(key, &value)) << key;
            }
            tree.ValidateTree();
            // Still writable: a later transaction commits.
            tree.Put("later", "l");
            tree.PreCommit();
            tree.Commit();
        }
        EXPECT_EQ(ReadBytes(path, 72, 2), std::string("\0\0", 2));
        EXPECT_EQ(ReadU64(path, 64), ~0ull);
        // Reopened to show that the rolled-back keys did not reach the file along with the later
        // commit.
        TestTree tree(path);
        std::string value;
        EXPECT_TRUE(tree.Get("later", &value));
        for (const std::string& key : c.absent) {
            EXPECT_FALSE(tree.Get(key, &value)) << key;
        }
        tree.ValidateTree();
    }
}

// Makes the flushes fail from the `at`-th on.
struct Fault {
    // Sets the fault once, and it stays set until cleared, so later flushes fail too: with at = 2
    // the first passes and the second and those after it fail. It is static so that it can be
    // passed as a plain function.
    static void Hook() {
        if (++count == at) {
            platform::SetViewFlushFault(EIO);
        }
    }
    // Shared by all uses of the hook, so it must be set back to 0 before each run. Counting starts
    // before the comparison, so an at of 0 sets no fault.
    static inline int count = 0;
    static inline int at = 0;
};

// A flush of a commit that fails (msync reports a write error) stops the tree: nothing more
// is written until the file is opened again, which shows the state before or after.
TEST(BTreeTest, FailedFlushOfACommitIsStickyUntilReopened) {
    vreltest::TempFolder folder;
    const std::string path = folder / "flush.bt";
    for (const int failAt : {1, 2, 3}) {
        // The rounds share one folder, so each has to start without the file of the round before.
        fs::remove(path);
        {
            TestTree tree(path);
            tree.Put("old", "1");
            tree.PreCommit();
            tree.Commit();
            tree.Put("new", "2");
            tree.PreCommit();
            // Commit's first flushes are of the system block's flags.
            Fault::count = 0;
            // Set only after the pre-commit, so that the flushes counted are those of Commit
            // alone.
            Fault::at = failAt;
            platform::SetFileSyncHook(&Fault::Hook);
            EXPECT_THROW(tree.Commit(), VrelFile::WriteErrorException) << failAt;
            // Hook and fault are cleared before the next checks, so the exceptions that follow
            // come from the tree remembering its failure, not from another failing flush.
            platform::SetFileSyncHook(nullptr);
            platform::SetViewFlushFault(0);
            EXPECT_THROW(tree.Put("more", "3"), BTreeException) << failAt;
            EXPECT_THROW(tree.Commit(), BTreeException) << failAt;
            std::string value;
            EXPECT_TRUE(tree.Get("old", &value)) << "reading goes on";
        }
        TestTree tree(path);
        tree.ValidateTree();
        std::string value;
        EXPECT_TRUE(tree.Get("old", &value));
        EXPECT_FALSE(tree.Get("more", &value));
        // Finishes the transaction if the file still shows it as pending, and does nothing if the
        // failed commit had got far enough. "new" must be readable either way.
        tree.Commit();
        EXPECT_TRUE(tree.Get("new", &value)) << failAt;
    }
}

// A new file's name reaches the disk with its folder: a folder that cannot be synced fails
// the creation; opening an existing file does not sync the folder.
TEST(BTreeTest, NewFileIsSyncedWithItsFolder) {
    vreltest::TempFolder folder;
    const std::string path = folder / "new.bt";
    { TestTree tree(path); }
    platform::SetFolderFlushFault(EIO);
    EXPECT_NO_THROW(TestTree tree(path));
    EXPECT_THROW(TestTree tree(folder / "other.bt"), BTreeException);
    platform::SetFolderFlushFault(0);
    // The same name works once the fault is cleared, so whatever the failed creation left does not
    // block another attempt.
    EXPECT_NO_THROW(TestTree tree(folder / "other.bt"));
}

TEST(BTreeTest, FreedPageNumbersAreReusedAfterTheCommit) {
    vreltest::TempFolder folder;
    const std::string path = folder / "reuse.bt";
    TestTree tree(path);
    for (int i = 0; i < 2000; ++i) {
        tree.Put(Key(i), std::string(100, 'x'));
    }
    tree.PreCommit();
    tree.Commit();
    // The page number count is read from the file, so each reading follows a commit.
    const std::uint64_t pages = ReadU64(path, 24);
    for (int i = 0; i < 2000; ++i) {
        tree.Remove(Key(i));
    }
    tree.PreCommit();
    tree.Commit();
    // Removing all records does not lower the count. The refill below needs as many pages again,
    // and an unchanged count shows that it took the freed numbers instead of new ones.
    EXPECT_EQ(ReadU64(path, 24), pages);
    for (int i = 0; i < 2000; ++i) {
        tree.Put(Key(i), std::string(100, 'y'));
    }
    tree.PreCommit();
    tree.Commit();
    EXPECT_EQ(ReadU64(path, 24), pages);
    tree.ValidateTree();
}

TEST(BTreeTest, TheFileGrowsAndCacheOperationsNest) {
    vreltest::TempFolder folder;
    TestTree tree(folder / "g.bt");
    // Without arguments, Add and Remove open and close a nested cache operation and return the
    // depth reached; this Remove erases no record.
    EXPECT_EQ(tree.Add(), 1);
    EXPECT_EQ(tree.Add(), 2);
    EXPECT_EQ(tree.Remove(), 1);
    EXPECT_EQ(tree.Remove(), 0);
    EXPECT_EQ(tree.GetDiskSpaceUsed(), 2818048u);  // 22 units and 21 more
    tree.Clear();
    EXPECT_EQ(tree.Size(), 0u);
    tree.ValidateTree();
}

}  // namespace
}  // namespace btreetest
