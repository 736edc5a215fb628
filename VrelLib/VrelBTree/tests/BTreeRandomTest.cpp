// Random inserts, updates and erasures against a std::map model, validating the tree and
// comparing its content as it goes, across commits, a rollback and reopening.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "VrelBTree/BTreeMap.h"
#include "vrelbtreetest/TestTree.h"
#include "vreltest/TempFolder.h"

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
    vreltest::TempFolder folder;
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

// The key of the record at `it`.
std::string KeyAt(TestTree& tree, const VrelBTree::BTreeIterator& it) {
    VrelBTree::CacheOperation operation(&tree);
    const auto record = tree.GetRecord(it.GetCurrentPage(), it.GetCurrentRecord());
    return std::string(static_cast<const char*>(record.key), record.keyLength);
}

using Model = std::multimap<std::string, std::string>;

// Walks `steps` records from `it` and from the model's `expected` together, forward or back.
void ExpectSameMoves(TestTree& tree, VrelBTree::BTreeIterator it, const Model& model,
                     Model::const_iterator expected, int steps, bool forward) {
    for (int i = 0; i < steps; ++i) {
        if (forward) {
            if (expected == model.end()) {
                return;
            }
            ++it;
            ++expected;
        } else {
            --it;
            if (expected == model.begin()) {
                ASSERT_TRUE(it.IsEnd()) << "before the first record";
                return;
            }
            --expected;
        }
        if (expected == model.end()) {
            ASSERT_TRUE(it.IsEnd());
        } else {
            ASSERT_FALSE(it.IsEnd());
            ASSERT_EQ(KeyAt(tree, it), expected->first);
        }
    }
}

// LowerBound, UpperBound and Find of `key`, and moves from each bound, against the model; with
// `positions`, also each bound's distance from the first record.
void ExpectSameBounds(TestTree& tree, const Model& model, const std::string& key, bool positions) {
    const auto probe = TestTree::Make(key);
    const std::pair<VrelBTree::BTreeIterator, Model::const_iterator> bounds[] = {
        {tree.LowerBound(probe), model.lower_bound(key)},
        {tree.UpperBound(probe), model.upper_bound(key)},
    };
    for (const auto& [it, expected] : bounds) {
        if (expected == model.end()) {
            ASSERT_TRUE(it.IsEnd()) << key;
        } else {
            ASSERT_FALSE(it.IsEnd()) << key;
            ASSERT_EQ(KeyAt(tree, it), expected->first);
            if (positions) {
                ASSERT_EQ(it - tree.Begin(),
                          static_cast<unsigned>(std::distance(model.begin(), expected)));
            }
        }
        ExpectSameMoves(tree, it, model, expected, 3, true);
        ExpectSameMoves(tree, it, model, expected, 3, false);
    }
    if (positions) {
        ASSERT_EQ(bounds[1].first - bounds[0].first, model.count(key));
    }
    const VrelBTree::BTreeIterator found = tree.Find(probe);
    ASSERT_EQ(found.IsEnd(), model.count(key) == 0);
    if (!found.IsEnd()) {
        ASSERT_EQ(KeyAt(tree, found), key);
    }
}

// The tree's records against the model: keys in order, and for each key its values (in any
// order among duplicates).
void ExpectSameContent(TestTree& tree, const Model& model) {
    tree.ValidateTree();
    const auto all = tree.All();
    ASSERT_EQ(all.size(), model.size());
    auto expected = model.begin();
    std::size_t i = 0;
    while (i < all.size()) {
        const auto [first, last] = model.equal_range(expected->first);
        std::multiset<std::string> want;
        for (auto it = first; it != last; ++it) {
            want.insert(it->second);
        }
        std::multiset<std::string> seen;
        for (std::size_t n = 0; n < want.size(); ++n, ++i) {
            ASSERT_EQ(all[i].first, expected->first);
            seen.insert(all[i].second);
        }
        ASSERT_EQ(seen, want) << expected->first;
        expected = last;
    }
    if (!model.empty()) {
        VrelBTree::BTreeIterator last = tree.End();
        --last;
        ASSERT_EQ(KeyAt(tree, last), model.rbegin()->first);
    }
}

struct ModelRun {
    Options options;
    int operations;
    std::function<std::string(std::mt19937&)> key;
    std::function<std::string(std::mt19937&, int)> value;
};

// Random inserts, updates (trees without duplicates) and erasures, with bounds and moves
// checked often, content and validation now and then, commits, reopening and a rollback.
void RunAgainstModel(const ModelRun& run, const std::string& path) {
    std::mt19937 random(1234);
    Model model;
    Model committed;
    auto tree = std::make_unique<TestTree>(path, run.options);
    const int n = run.operations;
    for (int step = 1; step <= n; ++step) {
        const std::string key = run.key(random);
        const unsigned kind = random() % 10;
        const bool shrinking = (step / (n / 4)) % 2 == 1;
        if (kind < (shrinking ? 2u : 6u)) {
            const std::string value = run.value(random, step);
            const bool inserted = tree->Put(key, value);
            ASSERT_EQ(inserted, run.options.duplicates || model.count(key) == 0) << step;
            if (inserted) {
                model.emplace(key, value);
            }
        } else if (kind < (shrinking ? 4u : 8u) && !run.options.duplicates) {
            const std::string value = run.value(random, step);
            ASSERT_EQ(tree->Set(key, value), model.count(key) != 0) << step;
            if (model.count(key) != 0) {
                model.find(key)->second = value;
            }
        } else {
            ASSERT_EQ(tree->Remove(key), model.erase(key)) << step;
        }
        ASSERT_EQ(tree->Size(), model.size());
        if (step % 7 == 0) {
            ExpectSameBounds(*tree, model, run.key(random), step % 700 == 0);
            if (::testing::Test::HasFatalFailure()) {
                FAIL() << "step " << step;
            }
        }
        if (step % (n / 10) == 0) {
            ExpectSameContent(*tree, model);
        }
        if (step % (n / 5) == 0) {
            tree->PreCommit();
            tree->Commit();
            committed = model;
            tree.reset();
            tree = std::make_unique<TestTree>(path, run.options);
            ExpectSameContent(*tree, model);
        }
        if (step == n / 2 + 77) {
            tree->Rollback();
            model = committed;
            ExpectSameContent(*tree, model);
        }
    }
    ExpectSameContent(*tree, model);
}

// Big-endian numbers sort as bytes in the order of their value.
std::string BigEndian(std::uint32_t number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(number >> (24 - 8 * i));
    }
    return bytes;
}

// Fixed-length keys and values, as the integer and date maps store them: thousands of records a
// page, so that splits, borrowing and merges happen at the leaves of a wide tree.
TEST(BTreeRandomTest, FixedLengthTreeMatchesAMap) {
    vreltest::TempFolder folder;
    ModelRun run;
    run.options.fixedKey = true;
    run.options.keyLength = 4;
    run.options.fixedValue = true;
    run.options.valueLength = 8;
    run.operations = kOperations * 2;
    run.key = [](std::mt19937& random) { return BigEndian(random() % 60000); };
    run.value = [](std::mt19937&, int step) { return BigEndian(step) + BigEndian(~step); };
    RunAgainstModel(run, folder / "fixed.bt");
}

// Duplicates: few distinct keys, each with many records of long values, so that the records
// of one key span several pages and the bounds fall inside runs of equal keys.
TEST(BTreeRandomTest, TreeWithDuplicatesMatchesAMultimap) {
    vreltest::TempFolder folder;
    ModelRun run;
    run.options.duplicates = true;
    run.operations = kOperations / 2;
    run.key = [](std::mt19937& random) {
        const int number = static_cast<int>(random() % 400);
        return Key(number) + std::string(static_cast<std::size_t>(number % 7) * 30, 'd');
    };
    run.value = [](std::mt19937& random, int step) {
        const std::size_t length = random() % 10 == 0 ? 3000 + random() % 3000 : random() % 200;
        return std::to_string(step) + std::string(length, 'v');
    };
    RunAgainstModel(run, folder / "duplicates.bt");
}

}  // namespace
}  // namespace btreetest

namespace btreetest {
namespace {

// Short records whose leaf splits push long separators into inner pages that have room for a
// short key only: the parent is split before it takes the separator.
TEST(BTreeRandomTest, LongSeparatorsSplitFullParents) {
    vreltest::TempFolder folder;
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

// The lexicon's kind of map: (field, text) keys, searched through key prefixes that each page
// keeps, for committed pages and for the pages a transaction changes alike.
using FieldText = std::pair<std::int32_t, std::string>;
using FieldTextBase = VrelBTree::BTreeMap<FieldText, VrelBTree::BTreeValue>;

class FieldTextMap : public FieldTextBase {
public:
    explicit FieldTextMap(const std::string& path)
        : FieldTextBase(path, false, true, 65536, 4 * 65536, false, false) {}
    unsigned int Remove(const FieldText& key) {
        std::vector<unsigned char> bytes(
            static_cast<std::size_t>(VrelBTree::BTreeTraitsT<FieldText>::Length(key)));
        VrelBTree::BTreeTraitsT<FieldText>::Encode(key, bytes.data());
        Record record;
        record.key = bytes.data();
        record.keyLength = static_cast<std::uint32_t>(bytes.size());
        return Erase(record);
    }
};

VrelBTree::BTreeValue Payload(int number) {
    VrelBTree::BTreeValue value{};
    std::memcpy(value.bytes, &number, sizeof number);
    return value;
}

TEST(BTreeRandomTest, FieldTextMapMatchesAMapWhileItsPagesChange) {
    vreltest::TempFolder folder;
    const std::string path = folder / "fields.bt";
    std::mt19937 random(51);
    std::map<FieldText, int> model;
    std::map<FieldText, int> committed;
    auto map = std::make_unique<FieldTextMap>(path);
    // Texts that share their first bytes (equal prefixes), of many lengths.
    auto randomKey = [&]() {
        const int field = static_cast<int>(random() % 3) - 1;
        std::string text = random() % 4 == 0 ? "same" : std::string(1, 'a' + random() % 3);
        const std::size_t letters = random() % 12;
        for (std::size_t i = 0; i < letters; ++i) {
            text += static_cast<char>('a' + random() % 4);
        }
        return FieldText(field, text);
    };
    auto check = [&]() {
        map->ValidateTree();
        ASSERT_EQ(map->size(), model.size());
        auto expected = model.begin();
        for (auto it = map->begin(); !it.IsEnd(); ++it, ++expected) {
            ASSERT_TRUE(it->first == expected->first);
            int number = 0;
            std::memcpy(&number, it->second.bytes, sizeof number);
            ASSERT_EQ(number, expected->second);
        }
    };
    const int operations = kOperations / 2;
    for (int step = 1; step <= operations; ++step) {
        const FieldText key = randomKey();
        const unsigned kind = random() % 10;
        const bool shrinking = (step / (operations / 4)) % 2 == 1;
        if (kind < (shrinking ? 3u : 6u)) {
            const bool inserted = map->insert({key, Payload(step)}).second;
            ASSERT_EQ(inserted, model.count(key) == 0) << step;
            model.emplace(key, step);
        } else if (kind < 8u) {
            // A search, of a key that may be absent, answered as the model does.
            auto it = map->find(key);
            const auto expected = model.find(key);
            ASSERT_EQ(it.IsEnd(), expected == model.end()) << step;
            auto bound = map->lower_bound(key);
            const auto expectedBound = model.lower_bound(key);
            ASSERT_EQ(bound.IsEnd(), expectedBound == model.end()) << step;
            if (!bound.IsEnd()) {
                ASSERT_TRUE(bound->first == expectedBound->first) << step;
            }
        } else {
            ASSERT_EQ(map->Remove(key), model.erase(key)) << step;
        }
        if (step % (operations / 8) == 0) {
            check();
        }
        if (step % (operations / 4) == 0) {
            map->PreCommit();
            map->Commit();
            committed = model;
        }
        if (step == operations / 2 + 31) {
            map->Rollback();
            model = committed;
            check();
        }
    }
    map.reset();
    map = std::make_unique<FieldTextMap>(path);
    model = committed;
    check();
}

}  // namespace
}  // namespace btreetest
