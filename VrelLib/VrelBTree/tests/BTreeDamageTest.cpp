// Damaged files are refused as invalid B-trees, never read past their bounds.
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestTree.h"
#include "VrelBTree/BTreeException.h"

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
    platformtest::TempFolder folder;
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
    platformtest::TempFolder folder;
    const std::string path = folder / "c.bt";
    MakeTree(path);
    Patch(path, 74, std::string(1, '\0'));
    TestTree tree(path);
    EXPECT_EQ(tree.Size(), 0u);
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
        platformtest::TempFolder folder;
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

TEST(BTreeDamageTest, GarbagePagesNeverCrash) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        platformtest::TempFolder folder;
        const std::string path = folder / "g.bt";
        MakeTree(path);
        const std::size_t units = fs::file_size(path) / 65536;
        const std::size_t unit = 2 + random() % (units - 2);
        std::string garbage(65536, '\0');
        // Whole random pages, or a few random bytes in the header and slots of one.
        if (round % 2 == 0) {
            for (char& c : garbage) {
                c = static_cast<char>(random());
            }
            Patch(path, unit * 65536, garbage);
        } else {
            for (int i = 0; i < 8; ++i) {
                const std::size_t at =
                    random() % 2 == 0 ? random() % 48 : 65536 - 1 - random() % 400;
                Patch(path, unit * 65536 + at, std::string(1, static_cast<char>(random())));
            }
        }
        OpensAndReads(path);  // refused or read: never a crash
    }
}

}  // namespace
}  // namespace btreetest
