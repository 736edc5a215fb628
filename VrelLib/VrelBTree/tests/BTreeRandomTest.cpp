// Random inserts, updates and erasures against a std::map model, validating the tree and
// comparing its content as it goes, across commits, a rollback and reopening.
#include <algorithm>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestTree.h"

namespace btreetest {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kOperations = 20000;
#else
constexpr int kOperations = 100000;
#endif
constexpr int kKeys = 20000;

// Keys of many lengths (long ones make inner pages hold few keys, so that the tree has several
// inner levels); the number prefix keeps them distinct and in order.
std::string RandomKey(int number) {
    const std::size_t extra = static_cast<std::size_t>((number * 2654435761u) % 1500u);
    return Key(number) + std::string(extra, 'k');
}

TEST(BTreeRandomTest, MatchesAMapThroughSplitsBorrowingAndMerging) {
    platformtest::TempFolder folder;
    const std::string path = folder / "random.bt";
    std::mt19937 random(20240611);
    std::map<std::string, std::string> model;
    std::map<std::string, std::string> committed;
    auto tree = std::make_unique<TestTree>(path);
    auto check = [&]() {
        tree->ValidateTree();
        const auto all = tree->All();
        ASSERT_EQ(all.size(), model.size());
        auto expected = model.begin();
        for (const auto& entry : all) {
            ASSERT_EQ(entry.first, expected->first);
            ASSERT_EQ(entry.second, expected->second);
            ++expected;
        }
    };
    for (int step = 1; step <= kOperations; ++step) {
        const int number = static_cast<int>(random() % kKeys);
        const std::string key = RandomKey(number);
        const unsigned kind = random() % 10;
        // Mostly short values, now and then a long one that moves its record on update.
        const std::size_t length = random() % 20 == 0 ? 2000 + random() % 6000 : random() % 300;
        const std::string value(length, static_cast<char>('a' + step % 26));
        // Growing phases insert more, shrinking phases erase more.
        const bool shrinking = (step / (kOperations / 4)) % 2 == 1;
        if (kind < (shrinking ? 2u : 6u)) {
            const bool inserted = tree->Put(key, value);
            ASSERT_EQ(inserted, model.count(key) == 0) << step;
            model.emplace(key, value);
        } else if (kind < (shrinking ? 4u : 8u)) {
            ASSERT_EQ(tree->Set(key, value), model.count(key) != 0) << step;
            if (model.count(key) != 0) {
                model[key] = value;
            }
        } else {
            ASSERT_EQ(tree->Remove(key), model.erase(key)) << step;
        }
        ASSERT_EQ(tree->Size(), model.size());
        if (step % (kOperations / 10) == 0) {
            check();
        }
        if (step % (kOperations / 5) == 0) {
            tree->PreCommit();
            tree->Commit();
            committed = model;
            tree.reset();
            tree = std::make_unique<TestTree>(path);
            check();
        }
        if (step == kOperations / 2 + 77) {
            // Changes since the last commit go back.
            tree->Rollback();
            model = committed;
            check();
        }
    }
    check();
}

}  // namespace
}  // namespace btreetest

namespace btreetest {
namespace {

// Short records whose leaf splits push long separators into inner pages that have room for a
// short key only: the parent is split before it takes the separator.
TEST(BTreeRandomTest, LongSeparatorsSplitFullParents) {
    platformtest::TempFolder folder;
    TestTree tree(folder / "long.bt");
    std::mt19937 random(5);
    std::map<std::string, std::string> model;
    for (int i = 0; i < 12000; ++i) {
        const std::size_t length = random() % 3 == 0 ? 6000 + random() % 7000 : 1 + random() % 8;
        std::string key(length, 'k');
        for (std::size_t j = 0; j < std::min<std::size_t>(length, 6); ++j) {
            key[j] = static_cast<char>('a' + random() % 26);
        }
        const bool inserted = tree.Put(key, "v");
        ASSERT_EQ(inserted, model.emplace(key, "v").second);
    }
    tree.ValidateTree();
    ASSERT_EQ(tree.Size(), model.size());
    int erased = 0;
    for (auto it = model.begin(); it != model.end(); ++erased) {
        if (erased % 4 != 0) {
            ASSERT_EQ(tree.Remove(it->first), 1u);
            it = model.erase(it);
        } else {
            ++it;
        }
    }
    tree.ValidateTree();
    const auto all = tree.All();
    ASSERT_EQ(all.size(), model.size());
    EXPECT_TRUE(std::equal(all.begin(), all.end(), model.begin(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }));
}

}  // namespace
}  // namespace btreetest
