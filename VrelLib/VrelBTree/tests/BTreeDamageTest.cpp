// Damaged files are refused as invalid B-trees, never read past their bounds.
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "VrelBTree/BTreeException.h"
#include "vrelbtreetest/TestTree.h"
#include "vreltest/TempFolder.h"

namespace btreetest {
namespace {

namespace fs = std::filesystem;

void Patch(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string U64(std::uint64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

// A committed tree of several levels.
void MakeTree(const std::string& path) {
    TestTree tree(path);
    for (int i = 0; i < 3000; ++i) {
        tree.Put(Key(i), std::string(200, 'v'));
    }
    tree.PreCommit();
    tree.Commit();
}

// Opens and reads the whole tree; false when the tree was refused as invalid.
bool OpensAndReads(const std::string& path) {
    try {
        TestTree tree(path);
        tree.All();
        tree.ValidateTree();
        std::string value;
        tree.Get(Key(1500), &value);
        tree.Put("new", "v");
        return true;
    } catch (const VrelBTree::BTreeException&) {
        return false;
    }
}

TEST(BTreeDamageTest, WrongVersionAndPageSize) {
    vreltest::TempFolder folder;
    const std::string path = folder / "v.bt";
    MakeTree(path);
    Patch(path, 0, std::string("\x01\x02\x03\x04", 4));
    try {
        TestTree tree(path);
        FAIL();
    } catch (const VrelBTree::BTreeInvalidVersionException& e) {
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 1);
    }
    Patch(path, 0, std::string("\xE0\xA8\x31\x01\x00\x80\x00\x00", 8));
    EXPECT_THROW(TestTree tree(path), VrelBTree::BTreeInvalidPageSizeException);
}

TEST(BTreeDamageTest, UnfinishedCreationStartsAnew) {
    vreltest::TempFolder folder;
    const std::string path = folder / "c.bt";
    MakeTree(path);
    Patch(path, 74, std::string(1, '\0'));
    TestTree tree(path);
    EXPECT_EQ(tree.Size(), 0u);
}

// Files too short to be a tree: made anew unless their head says that they were created, in
// which case they are refused.
TEST(BTreeDamageTest, ShortFilesStartAnewUnlessTheySayTheyWereCreated) {
    struct Case {
        const char* name;
        std::size_t size;
        bool created;
        bool refused;
    };
    const Case cases[] = {
        {"empty", 0, false, false},
        {"shorter than the head", 50, false, false},
        {"a created head alone", 81, true, true},
        {"two granules, created", 2 * 65536, true, true},
        {"two granules, not created", 2 * 65536, false, false},
    };
    for (const Case& c : cases) {
        vreltest::TempFolder folder;
        const std::string path = folder / "s.bt";
        {
            std::ofstream file(path, std::ios::binary);
            file << std::string(c.size, '\0');
        }
        if (c.created) {
            Patch(path, 74, std::string(1, '\x01'));
        }
        if (c.refused) {
            EXPECT_THROW(TestTree tree(path), VrelBTree::BTreeException) << c.name;
            continue;
        }
        {
            TestTree tree(path);
            EXPECT_EQ(tree.Size(), 0u) << c.name;
            tree.Put("k", "v");
            tree.PreCommit();
            tree.Commit();
        }
        EXPECT_TRUE(OpensAndReads(path)) << c.name;
    }
    vreltest::TempFolder folder;
    const std::string missing = folder / "missing.bt";
    {
        TestTree tree(missing);
        EXPECT_EQ(tree.Size(), 0u);
    }
    EXPECT_TRUE(fs::exists(missing));
}

struct Damage {
    const char* name;
    std::size_t offset;  // 0: truncate the file instead
    std::string bytes;
};

TEST(BTreeDamageTest, DamagedStructuresAreRefused) {
    const Damage damages[] = {
        {"index block count", 56, std::string("\xFF\xFF\x00\x00", 4)},
        {"index block outside the file", 80, U64(1ull << 40)},
        {"index block misaligned", 80, U64(65536 + 8)},
        {"page count beyond the index", 24, U64(1ull << 20)},
        {"root beyond the page count", 16, U64(1ull << 19)},
        {"page entry outside the file", 65536 + 8, U64(1ull << 40)},
        {"page entry misaligned", 65536 + 8, U64(131072 + 100)},
        {"two pages on one copy", 65536 + 8, U64(131072)},
        {"system block as a page", 65536 + 8, U64(0)},
        {"committed block claimed", 72, std::string("\x01", 1)},
        {"commit in progress", 73, std::string("\x01", 1)},
        {"truncated", 0, ""},
    };
    for (const Damage& damage : damages) {
        vreltest::TempFolder folder;
        const std::string path = folder / "d.bt";
        MakeTree(path);
        if (damage.offset == 0) {
            fs::resize_file(path, 4 * 65536 + 1000);  // cuts through the pages
        } else {
            Patch(path, damage.offset, damage.bytes);
        }
        EXPECT_FALSE(OpensAndReads(path)) << damage.name;
    }
}

std::uint64_t ReadU64(const std::string& path, std::uint64_t offset) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    unsigned char bytes[8] = {};
    file.read(reinterpret_cast<char*>(bytes), 8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

std::uint32_t ReadU32(const std::string& path, std::uint64_t offset) {
    return static_cast<std::uint32_t>(ReadU64(path, offset));
}

std::string U32(std::uint32_t value) {
    return U64(value).substr(0, 4);
}

constexpr std::uint64_t kPage = 65536;

// The file offset of a page's committed copy (the first index block follows the system block).
std::uint64_t PageAt(const std::string& path, std::uint64_t page) {
    return ReadU64(path, ReadU64(path, 80) + 8 * page);
}

// The offsets of the committed copies of every page of the tree.
std::vector<std::uint64_t> UsedPages(const std::string& path) {
    std::vector<std::uint64_t> used;
    const std::uint64_t count = ReadU64(path, 24);
    for (std::uint64_t page = 0; page < count; ++page) {
        const std::uint64_t offset = PageAt(path, page);
        if (offset != ~0ull) {
            used.push_back(offset);
        }
    }
    return used;
}

// Offset of the u32 slot (or key offset) number `i` of a page at `page`.
std::uint64_t Slot(const std::string& path, std::uint64_t page, std::uint32_t i) {
    const bool leaf = ReadU64(path, page + 40) % 256 != 0;
    return page + kPage - (leaf ? 4 : 12) * i;
}

// Swaps the slots i and j of the page at `page`.
void SwapSlots(const std::string& path, std::uint64_t page, std::uint32_t i, std::uint32_t j) {
    const std::uint32_t a = ReadU32(path, Slot(path, page, i));
    const std::uint32_t b = ReadU32(path, Slot(path, page, j));
    Patch(path, Slot(path, page, i), U32(b));
    Patch(path, Slot(path, page, j), U32(a));
}

// Writes `key` (as long as the stored one) over key i of the page at `page`.
void SetKey(const std::string& path, std::uint64_t page, std::uint32_t i, const std::string& key) {
    const std::uint64_t record = page + ReadU32(path, Slot(path, page, i));
    ASSERT_EQ(ReadU32(path, record), key.size());
    Patch(path, record + 4, key);
}

// ValidateTree finds damage that opening and reading let through, and says what it is.
TEST(BTreeDamageTest, ValidateTreeNamesTheDamage) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char16_t* message;
    };
    auto root = [](const std::string& path) { return PageAt(path, ReadU64(path, 16)); };
    auto firstLeaf = [&](const std::string& path) {
        std::uint64_t page = root(path);
        while (ReadU64(path, page + 40) % 256 == 0) {
            page = PageAt(path, ReadU64(path, page + kPage - 8));  // child 0
        }
        return page;
    };
    const Case cases[] = {
        {"two leaf slots swapped", [&](const std::string& p) { SwapSlots(p, firstLeaf(p), 3, 4); },
         u"The B-Tree is invalid. RecordBefore > recordCurrent"},
        {"record count one too high",
         [](const std::string& p) { Patch(p, 8, U32(ReadU32(p, 8) + 1)); },
         u"The B-Tree is invalid. Bad size!"},
        {"record count one too low",
         [](const std::string& p) { Patch(p, 8, U32(ReadU32(p, 8) - 1)); },
         u"The B-Tree is invalid. Bad size!"},
        {"two separators swapped", [&](const std::string& p) { SwapSlots(p, root(p), 1, 2); },
         u"The B-Tree is invalid. KeyBefore > KeyCurrent"},
        {"first separator below its left child",
         [&](const std::string& p) { SetKey(p, root(p), 1, "00000000"); },
         u"The B-Tree is invalid. LastRecordChildren > ParentRecord"},
        {"last separator above its right child",
         [&](const std::string& p) {
             const std::uint64_t page = root(p);
             SetKey(p, page, ReadU32(p, page + 24), "99999999");
         },
         u"The B-Tree is invalid. FirstRecordChildren < ParentRecord"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vreltest::TempFolder folder;
        const std::string path = folder / "m.bt";
        MakeTree(path);
        ASSERT_EQ(ReadU64(path, root(path) + 40) % 256, 0u) << "the root is an inner page";
        ASSERT_GE(ReadU32(path, root(path) + 24), 2u);
        c.damage(path);
        TestTree tree(path);
        try {
            tree.ValidateTree();
            ADD_FAILURE() << "not found";
        } catch (const VrelBTree::BTreeException& e) {
            EXPECT_EQ(e.What(), Vrel::WString(c.message));
        }
    }
}

// Damage to the pages the tree uses (never to free space): refused or read, never a crash.
TEST(BTreeDamageTest, GarbagePagesNeverCrash) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        vreltest::TempFolder folder;
        const std::string path = folder / "g.bt";
        MakeTree(path);
        const std::vector<std::uint64_t> used = UsedPages(path);
        ASSERT_GT(used.size(), 3u);
        const std::uint64_t page = used[random() % used.size()];
        std::string garbage(65536, '\0');
        // Whole random pages, or a few random bytes in the header and slots of one.
        if (round % 2 == 0) {
            for (char& c : garbage) {
                c = static_cast<char>(random());
            }
            Patch(path, page, garbage);
        } else {
            for (int i = 0; i < 8; ++i) {
                const std::size_t at =
                    random() % 2 == 0 ? random() % 48 : 65536 - 1 - random() % 400;
                Patch(path, page + at, std::string(1, static_cast<char>(random())));
            }
        }
        OpensAndReads(path);  // refused or read: never a crash
    }
}

// The file offsets of the leaves in their order, along the right links from page 0.
std::vector<std::uint64_t> Leaves(const std::string& path) {
    std::vector<std::uint64_t> leaves;
    for (std::uint64_t page = 0; page != ~0ull && leaves.size() < 1000;) {
        leaves.push_back(PageAt(path, page));
        page = ReadU64(path, leaves.back() + 16);
    }
    return leaves;
}

std::uint64_t RootAt(const std::string& path) {
    return PageAt(path, ReadU64(path, 16));
}

// The page number of the copy at `offset`.
std::uint64_t NumberOf(const std::string& path, std::uint64_t offset) {
    return ReadU64(path, offset);
}

// Walks from the position for `key` forwards (or backwards) at most `limit` steps; true when the
// walk was refused as damaged, false when it ended or ran out of steps.
bool WalkIsRefused(TestTree& tree, const std::string& key, bool forwards, unsigned int limit) {
    try {
        VrelBTree::CacheOperation operation(&tree);
        VrelBTree::BTreeIterator it = tree.Find(TestTree::Make(key));
        for (unsigned int n = 0; n < limit && !it.IsEnd(); ++n) {
            if (forwards) {
                ++it;
            } else {
                --it;
            }
        }
        return false;
    } catch (const VrelBTree::BTreeException&) {
        return true;
    }
}

// Sibling links that go round (the fuzzer's first finding: the first leaf's right link naming
// itself) end a walk with the damaged-file error, in steps bounded by the file's pages, never in
// a walk that does not end.
TEST(BTreeDamageTest, SiblingLinksThatGoRoundAreRefused) {
    vreltest::TempFolder folder;
    const std::string path = folder / "r.bt";
    MakeTree(path);
    const std::vector<std::uint64_t> leaves = Leaves(path);
    ASSERT_GE(leaves.size(), 4u);
    {
        // The first leaf's right link names itself.
        const std::string copy = folder / "self.bt";
        fs::copy_file(path, copy);
        Patch(copy, leaves[0] + 16, U64(0));
        TestTree tree(copy);
        EXPECT_THROW(tree.All(), VrelBTree::BTreeException);
        EXPECT_THROW(tree.ValidateTree(), VrelBTree::BTreeException);
    }
    {
        // Two leaves in the middle linked both ways into a ring: a walk from page 0 meets a left
        // link that does not lead back; walks that start inside the ring go round it in both
        // directions until they have crossed more leaves than the tree has pages.
        const std::string copy = folder / "ring.bt";
        fs::copy_file(path, copy);
        const std::uint64_t first = leaves[1];
        const std::uint64_t second = leaves[2];
        Patch(copy, second + 16, U64(NumberOf(copy, first)));
        Patch(copy, first + 8, U64(NumberOf(copy, second)));
        TestTree tree(copy);
        EXPECT_THROW(tree.All(), VrelBTree::BTreeException);
        std::string key;
        {
            VrelBTree::CacheOperation operation(&tree);
            const VrelBTree::BTree::Record record = tree.GetRecord(NumberOf(copy, first), 1);
            key.assign(static_cast<const char*>(record.key), record.keyLength);
        }
        EXPECT_TRUE(WalkIsRefused(tree, key, true, 1000000));
        EXPECT_TRUE(WalkIsRefused(tree, key, false, 1000000));
    }
}

// A child link to a page number that the committed tree does not use is refused: such a page
// has no copy in the file to read.
TEST(BTreeDamageTest, LinkToAFreePageNumberIsRefused) {
    vreltest::TempFolder folder;
    const std::string path = folder / "f.bt";
    {
        MakeTree(path);
        TestTree tree(path);
        for (int i = 500; i < 2500; ++i) {
            tree.Remove(Key(i));
        }
        tree.PreCommit();
        tree.Commit();
    }
    std::uint64_t free = ~0ull;
    for (std::uint64_t page = 0; page < ReadU64(path, 24) && free == ~0ull; ++page) {
        if (PageAt(path, page) == ~0ull) {
            free = page;
        }
    }
    ASSERT_NE(free, ~0ull) << "the merges left a free page number";
    Patch(path, RootAt(path) + kPage - 8, U64(free));  // child 0 of the root
    TestTree tree(path);
    std::string value;
    EXPECT_THROW(tree.Get(Key(0), &value), VrelBTree::BTreeException);
    EXPECT_THROW(tree.Put(Key(1), "v"), VrelBTree::BTreeException);
}

// Records that share their bytes, so that reading each would take more than the page holds, are
// refused when the page is first read.
TEST(BTreeDamageTest, RecordsLargerTogetherThanThePageAreRefused) {
    vreltest::TempFolder folder;
    const std::string path = folder / "s.bt";
    MakeTree(path);
    const std::uint64_t page = Leaves(path)[0];
    const std::uint32_t count = ReadU32(path, page + 24);
    const std::uint32_t end = ReadU32(path, page + 32);
    const std::uint32_t start = ReadU32(path, Slot(path, page, 1));
    // Record 1 stretched over the whole data area (its value left empty), every slot on it.
    const std::uint32_t keyLength = end - start - 8;
    Patch(path, page + start, U32(keyLength));
    Patch(path, page + start + 4 + keyLength, U32(0));
    for (std::uint32_t i = 2; i <= count; ++i) {
        Patch(path, Slot(path, page, i), U32(start));
    }
    TestTree tree(path);
    EXPECT_THROW(tree.All(), VrelBTree::BTreeException);
}

}  // namespace
}  // namespace btreetest
