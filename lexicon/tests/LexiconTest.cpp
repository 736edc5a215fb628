/*
 * Exercises a lexicon library through its bound functions: adding, finding, updating, enumerating,
 * committing and rolling back entries with string, integer and date keys. The fixture opens a
 * lexicon of three files in a temporary folder for each test, and its helpers make payloads from
 * an integer tag and read search results back as lists of tags. Expected results are therefore
 * short lists in the order the search reports its entries. The larger tests build a std::map
 * beside the lexicon and compare the two. Changes need PreCommit and then Commit to outlast a
 * reopening.
 */
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LexiconBinding.h"
#include "vreltest/TempFolder.h"

namespace lexicontest {
namespace {

namespace fs = std::filesystem;

// The binding is static and shared by the tests, while the folder and the handle belong to the
// fixture object, which GoogleTest makes anew for each test. No entries carry over from one test
// to the next.
class LexiconTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test calls through a
    // library that did not load or bound fewer than 20 functions.
    void SetUp() override {
        ASSERT_NE(api.library, nullptr) << ::dlerror();
        ASSERT_EQ(api.bound, 20);
        Open();
    }
    // Runs before the fixture's members are destroyed, so the lexicon is given up while its folder
    // still exists.
    void TearDown() override { api.Destroy(handle); }
    // The assertion returns from this method only; a test that calls Reopen goes on after a
    // failure here.
    void Open() {
        handle = api.Create((folder / "s.ksb").c_str(), (folder / "i.kib").c_str(),
                            (folder / "d.kdb").c_str(), 2 * 65536, 2 * 65536, 8 * 65536);
        ASSERT_NE(handle, nullptr);
    }
    // The old handle must go first, because a second lexicon on the same files is refused. Changes
    // that were not committed are lost on the way.
    void Reopen() {
        api.Destroy(handle);
        Open();
    }
    // The tag becomes the payload, by which the searches later tell entries apart. The result is
    // that of Add: 1 also for a key that is already there, 0 for a text that is too long.
    int AddString(int field, const std::string& text, int tag) {
        const LexiconKeyValue key = StringKey(text.c_str());
        const BTreeValue payload = Payload(tag);
        return api.Add(handle, field, &key, &payload);
    }
    int AddKey(int field, const LexiconKeyValue& key, int tag) {
        const BTreeValue payload = Payload(tag);
        return api.Add(handle, field, &key, &payload);
    }
    using Search = int (*)(LexiconHandle*, int, const LexiconKeyValue*, int*, void*);
    // Serves the searches that share one signature: Find, FindPrefix and FindNotEqual. The flag
    // starts at -1, so a search that never writes it fails the check, and it must be 1 exactly
    // when the sink received something. The search itself returns 1 even when it finds nothing.
    std::vector<int> Run(Search search, int field, const LexiconKeyValue& key,
                         int* found = nullptr) {
        RecordingSink sink;
        int any = -1;
        EXPECT_EQ(search(handle, field, &key, &any, &sink), 1);
        EXPECT_EQ(any, sink.tags.empty() ? 0 : 1);
        if (found != nullptr) {
            *found = any;
        }
        return sink.tags;
    }
    // Does the same as Run for the two range searches, which take one more argument: inclusive
    // says whether an entry equal to the key belongs to the result.
    std::vector<int> Range(LexiconFindRangeFunction search, int field, const LexiconKeyValue& key,
                           int inclusive) {
        RecordingSink sink;
        int any = -1;
        EXPECT_EQ(search(handle, field, &key, inclusive, &any, &sink), 1);
        EXPECT_EQ(any, sink.tags.empty() ? 0 : 1);
        return sink.tags;
    }
    int Count() {
        int count = -1;
        EXPECT_EQ(api.GetCount(handle, &count), 1);
        return count;
    }

    static Lexicon api;
    vreltest::TempFolder folder;
    LexiconHandle* handle = nullptr;
};

Lexicon LexiconTest::api(LEXICON_LIBRARY);

TEST_F(LexiconTest, NewLexiconIsThreeEmptyTrees) {
    for (const char* name : {"s.ksb", "i.kib", "d.kdb"}) {
        // 1441792 is 22 times 65536; the three files start out equally large.
        EXPECT_EQ(fs::file_size(folder / name), 1441792u) << name;
    }
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(api.IterationStart(handle), 1);
    int atEnd = -1;
    ASSERT_EQ(api.IterationAtEnd(handle, &atEnd), 1);
    // With no entries the iteration is at its end as soon as it has started, before any
    // IterationNext.
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(api.IterationFinish(handle), 1);
    // A second lexicon cannot write the same files.
    EXPECT_EQ(api.Create((folder / "s.ksb").c_str(), (folder / "i2.kib").c_str(),
                         (folder / "d2.kdb").c_str(), 65536, 65536, 65536),
              nullptr);
}

TEST_F(LexiconTest, AFailedOpeningSaysWhyOnTheErrorStream) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(api.Create((folder / "s.ksb").c_str(), (folder / "i2.kib").c_str(),
                         (folder / "d2.kdb").c_str(), 65536, 65536, 65536),
              nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string start = "LexiconCreate refused " + (folder / "s.ksb") + ": ";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the expected words.
    ASSERT_EQ(said.rfind(start, 0), 0u) << said;
    // More than one character must follow the colon and space, so a lone line break does not pass
    // as a reason.
    EXPECT_GT(said.size(), start.size() + 1) << "no reason given: " << said;
}

TEST_F(LexiconTest, ANullHandleAnswersZero) {
    int count = -1;
    EXPECT_EQ(api.GetCount(nullptr, &count), 0);
    EXPECT_EQ(api.IterationStart(nullptr), 0);
    int atEnd = -1;
    EXPECT_EQ(api.IterationNext(nullptr, &atEnd), 0);
    EXPECT_EQ(api.PreCommit(nullptr), 0);
    const LexiconKeyValue key = StringKey("a");
    const BTreeValue payload = Payload(1);
    EXPECT_EQ(api.Add(nullptr, 1, &key, &payload), 0);
    RecordingSink sink;
    int found = -1;
    EXPECT_EQ(api.Find(nullptr, 1, &key, &found, &sink), 0);
    // The flag was -1 before the call: even without a lexicon the search sets it to 0, so a caller
    // who looks only at the flag sees nothing found.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Count(), 0);
}

// The entries surround the prefixes closely: "ab\xFE" sorts just before those that start with
// "ab\xFF" and "ac" after them, and field 5 repeats "alpha" so that a search leaving its field
// would show tag 4.
TEST_F(LexiconTest, PrefixSearches) {
    AddString(4, "alpha", 1);
    AddString(4, "alphabet", 2);
    AddString(4, "beta", 3);
    AddString(5, "alpha", 4);
    AddString(4, "ab\xFF", 10);
    AddString(4, "ab\xFF\x01", 11);
    AddString(4, "ab\xFFzz", 12);
    AddString(4, "ab\xFE", 13);
    AddString(4, "ac", 14);
    EXPECT_EQ(Run(api.FindPrefix, 4, StringKey("alp")), (std::vector<int>{1, 2}));
    int found = -1;
    // An empty prefix finds nothing, although field 4 is full of keys it could match.
    EXPECT_TRUE(Run(api.FindPrefix, 4, StringKey(""), &found).empty());
    EXPECT_EQ(found, 0);
    // A prefix that ends in byte 0xFF used to find only the entry equal to it.
    EXPECT_EQ(Run(api.FindPrefix, 4, StringKey("ab\xFF")), (std::vector<int>{10, 11, 12}));
    // Field 5 holds only "alpha", which is shorter than the prefix and so does not start with it.
    EXPECT_EQ(Run(api.FindPrefix, 5, StringKey("alphabet")), std::vector<int>{});
    EXPECT_EQ(Run(api.FindPrefix, 2, IntegerKey(7)), std::vector<int>{});
}

// Committed pages searched many times are searched by key prefixes first: keys that share their
// first bytes, texts shorter than a prefix, empty texts, bytes above 0x7F and fields of either
// sign must be found as a plain comparison finds them, and keys that are not there must not.
TEST_F(LexiconTest, RepeatedSearchesOfCommittedPagesFindWhatComparisonsFind) {
    // std::string compares its characters as unsigned bytes, so walking the model gives signed
    // fields in order and, within a field, texts with 0x80 and 0xFF after the ASCII ones. The
    // prefix results below rely on this order.
    std::map<std::pair<int, std::string>, int> model;
    const int fields[] = {-7, 0, 3, 0x7FFFFFFF};
    // The literal with \x80 is written in two pieces because a hex escape takes in all hex digits
    // that follow it, and a, b and c are such digits.
    const std::string stems[] = {"",
                                 "a",
                                 "ab",
                                 "abc",
                                 "abcd",
                                 "abcde",
                                 "\xFF",
                                 "\xFF\xFE",
                                 "\x80"
                                 "abc",
                                 "zzzz"};
    int tag = 0;
    for (const int field : fields) {
        for (const std::string& stem : stems) {
            for (int i = 0; i < 200; ++i) {  // several leaves under an inner page
                const std::string text = i == 0 ? stem : stem + std::to_string(i * 37);
                // Only the empty stem at i = 0 is left out, so a field gets 10 * 200 - 1 = 1999
                // keys, for example "ab", "ab37" and "ab74" for the stem "ab".
                if (text.empty()) {
                    continue;
                }
                model[{field, text}] = ++tag;
                ASSERT_EQ(AddString(field, text, tag), 1);
            }
        }
    }
    ASSERT_EQ(api.PreCommit(handle), 1);
    ASSERT_EQ(api.Commit(handle), 1);
    for (int round = 0; round < 3; ++round) {
        for (const auto& [key, expected] : model) {
            const LexiconKeyValue text = StringKey(key.second.c_str());
            ASSERT_EQ(Run(api.Find, key.first, text), (std::vector<int>{expected}))
                << key.first << " " << key.second;
            // No key contains "!", so the longer text is always missing. It would sort directly
            // behind its key, where a search that compares too few bytes would take the key for
            // it.
            const std::string longer = key.second + "!";
            EXPECT_TRUE(Run(api.Find, key.first, StringKey(longer.c_str())).empty());
            EXPECT_TRUE(Run(api.Find, 5, text).empty());  // a field without keys
        }
    }
    for (const int field : fields) {
        for (const std::string& stem : stems) {
            // The empty prefix finds nothing in the lexicon, while the comparison below would
            // count every key of the field.
            if (stem.empty()) {
                continue;
            }
            std::vector<int> expected;
            for (const auto& [key, value] : model) {
                // A text shorter than the stem compares unequal. Stems overlap: "ab" must also
                // find the keys made from "abc", "abcd" and "abcde", 800 in all.
                if (key.first == field && key.second.compare(0, stem.size(), stem) == 0) {
                    expected.push_back(value);
                }
            }
            EXPECT_EQ(Run(api.FindPrefix, field, StringKey(stem.c_str())), expected)
                << field << " " << stem;
        }
    }
}

TEST_F(LexiconTest, RangeSearchesStayInTheirField) {
    for (int value : {1, 5, 9}) {
        AddKey(2, IntegerKey(value), value);
    }
    // Fields 1 and 3 lie on either side of field 2 and hold values within the ranges searched
    // there, so tag 100 or 200 in a result means the search crossed into another field.
    AddKey(1, IntegerKey(3), 100);
    AddKey(3, IntegerKey(4), 200);
    EXPECT_EQ(Range(api.FindLowerThan, 2, IntegerKey(5), 0), (std::vector<int>{1}));
    // The lower search runs downwards from the key, so 5 comes before 1; the higher search runs
    // upwards.
    EXPECT_EQ(Range(api.FindLowerThan, 2, IntegerKey(5), 1), (std::vector<int>{5, 1}));
    // Nothing in field 2 lies below 0, and the next entry downwards is the 3 of field 1, where the
    // search must not go.
    EXPECT_EQ(Range(api.FindLowerThan, 2, IntegerKey(0), 1), (std::vector<int>{}));
    EXPECT_EQ(Range(api.FindHigherThan, 2, IntegerKey(5), 0), (std::vector<int>{9}));
    EXPECT_EQ(Range(api.FindHigherThan, 2, IntegerKey(5), 1), (std::vector<int>{5, 9}));
    EXPECT_EQ(Run(api.FindNotEqual, 2, IntegerKey(5)), (std::vector<int>{1, 9}));
    EXPECT_EQ(Run(api.FindNotEqual, 7, IntegerKey(5)), (std::vector<int>{}));
    EXPECT_EQ(Run(api.Find, 2, IntegerKey(9)), (std::vector<int>{9}));
    EXPECT_EQ(Range(api.FindLowerThan, 1, IntegerKey(3), 1), (std::vector<int>{100}));
    AddKey(8, DateKey(-1.0), 1);
    AddKey(8, DateKey(2.5), 2);
    EXPECT_EQ(Run(api.FindNotEqual, 8, DateKey(2.5)), (std::vector<int>{1}));
    EXPECT_EQ(Range(api.FindHigherThan, 8, DateKey(-1.0), 1), (std::vector<int>{1, 2}));
    AddString(6, "m", 1);
    AddString(6, "b", 2);
    AddString(6, "z", 3);
    // The bound "n" is not a key itself; the search starts at the nearest key below it, "m", and
    // goes on to "b".
    EXPECT_EQ(Range(api.FindLowerThan, 6, StringKey("n"), 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(Run(api.FindNotEqual, 6, StringKey("m")), (std::vector<int>{2, 3}));
}

TEST_F(LexiconTest, AddKeepsTheFirstPayloadAndIgnoresOtherTypes) {
    EXPECT_EQ(AddString(3, "x", 1), 1);
    // Adding an existing key reports success but changes nothing, as the next search shows by tag
    // 1.
    EXPECT_EQ(AddString(3, "x", 2), 1);
    EXPECT_EQ(Run(api.Find, 3, StringKey("x")), (std::vector<int>{1}));
    LexiconKeyValue other;
    std::memset(&other, 0, sizeof other);
    other.type = 8;
    // A key of a type that none of the trees holds is also answered with 1, yet the count stays at
    // 1.
    EXPECT_EQ(AddKey(3, other, 5), 1);
    EXPECT_EQ(Count(), 1);
    // 13063 characters is the longest text accepted and 13064 is refused with 0, so the count
    // grows by one only.
    EXPECT_EQ(AddString(3, std::string(13063, 'a'), 6), 1);
    EXPECT_EQ(AddString(3, std::string(13064, 'b'), 7), 0);
    EXPECT_EQ(AddString(3, std::string(65531, 'c'), 8), 0);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(AddString(-1, "neg", 9), 1);
    RecordingSink sink;
    api.IterationStart(handle);
    int field = 0;
    LexiconKeyValue key;
    BTreeValue payload;
    ASSERT_EQ(api.IterationGetCurrent(handle, &field, &key, &payload), 1);
    EXPECT_EQ(field, -1);  // a negative field orders first
}

TEST_F(LexiconTest, UpdatesFindTheirEntryAgain) {
    // Starts as something other than null, so that the check below proves BeginUpdate cleared it
    // for the missing key. The call still returns 1; a caller must look at the update, not at the
    // result.
    void* update = reinterpret_cast<void*>(1);
    BTreeValue current;
    const LexiconKeyValue missing = StringKey("none");
    EXPECT_EQ(api.BeginUpdate(handle, 1, &missing, &update, &current), 1);
    EXPECT_EQ(update, nullptr);
    AddString(1, "m000500", 500);
    const LexiconKeyValue key = StringKey("m000500");
    ASSERT_EQ(api.BeginUpdate(handle, 1, &key, &update, &current), 1);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(TagOf(current.bytes), 500);
    // Entries added while the update is open move the entry to other pages.
    for (int i = 0; i < 3000; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "m%06d", i);
        AddString(1, text + std::string(100, 'p'), i);
    }
    const BTreeValue changed = Payload(77);
    ASSERT_EQ(api.EndUpdate(handle, update, &changed), 1);
    EXPECT_EQ(Run(api.Find, 1, key), (std::vector<int>{77}));
    const std::string neighbourText = "m000499" + std::string(100, 'p');
    const LexiconKeyValue neighbour = StringKey(neighbourText.c_str());
    EXPECT_EQ(Run(api.Find, 1, neighbour), (std::vector<int>{499}));
    ASSERT_EQ(api.BeginUpdate(handle, 1, &key, &update, &current), 1);
    EXPECT_EQ(api.CancelUpdate(handle, update), 1);
    // Without an update there is nothing to write, and EndUpdate answers 0.
    EXPECT_EQ(api.EndUpdate(handle, nullptr, &changed), 0);
}

// Updates left open side by side, ended in every order around commits, in all three maps: each
// writes its own entry and no other.
TEST_F(LexiconTest, UpdatesWriteTheEntryTheyBeganOn) {
    // Two neighbouring strings, an integer and a date, so that updates are open in all three trees
    // at once and twice in one of them.
    const LexiconKeyValue keys[] = {StringKey("m000010"), StringKey("m000011"), IntegerKey(11),
                                    DateKey(11.5)};
    // The number i is the tag of three entries: 11 belongs to "m000011", to 11 and to 11.5. That
    // makes the 1200 entries counted at the end of each case.
    for (int i = 0; i < 400; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "m%06d", i);
        AddString(1, text, i);
        AddKey(1, IntegerKey(i), i);
        AddKey(1, DateKey(i + 0.5), i);
    }
    struct Case {
        const char* name;
        // Indexes into keys, in the order in which the updates are ended; they are always begun in
        // the order 0 to 3.
        int endOrder[4];
        bool commitBetween;
    };
    const Case cases[] = {
        {"in order", {0, 1, 2, 3}, false},
        {"reversed", {3, 2, 1, 0}, false},
        {"neighbours crossed", {1, 0, 3, 2}, false},
        {"after a commit", {2, 0, 3, 1}, true},
    };
    // New tags start above the 0 to 399 given at first and keep rising through the cases, so an
    // old payload cannot pass for a new one.
    int tag = 1000;
    for (const Case& c : cases) {
        void* updates[4] = {};
        for (int k = 0; k < 4; ++k) {
            BTreeValue current;
            ASSERT_EQ(api.BeginUpdate(handle, 1, &keys[k], &updates[k], &current), 1) << c.name;
            ASSERT_NE(updates[k], nullptr) << c.name;
        }
        // The updates were begun before this commit and must still find their entries after it.
        if (c.commitBetween) {
            ASSERT_EQ(api.PreCommit(handle), 1);
            ASSERT_EQ(api.Commit(handle), 1);
        }
        int written[4] = {};
        for (const int k : c.endOrder) {
            // Stored by key and not by turn: in the reversed case the date, key 3, gets the first
            // tag.
            written[k] = ++tag;
            const BTreeValue payload = Payload(written[k]);
            ASSERT_EQ(api.EndUpdate(handle, updates[k], &payload), 1) << c.name;
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Run(api.Find, 1, keys[k]), (std::vector<int>{written[k]})) << c.name;
        }
        // The entries next to the updated ones must keep their first tags; a write that missed by
        // one place would show here or in the count.
        EXPECT_EQ(Run(api.Find, 1, StringKey("m000009")), (std::vector<int>{9})) << c.name;
        EXPECT_EQ(Run(api.Find, 1, StringKey("m000012")), (std::vector<int>{12})) << c.name;
        EXPECT_EQ(Run(api.Find, 1, IntegerKey(10)), (std::vector<int>{10})) << c.name;
        EXPECT_EQ(Run(api.Find, 1, DateKey(12.5)), (std::vector<int>{12})) << c.name;
        EXPECT_EQ(Count(), 1200) << c.name;
    }
}

// An update ended on another lexicon writes that lexicon's entry of the key, never a place it
// found in its own.
TEST_F(LexiconTest, AnUpdateEndedOnAnotherLexiconFindsTheKeyThere) {
    AddString(1, "a", 1);
    AddString(1, "b", 2);
    vreltest::TempFolder other;
    LexiconHandle* second = api.Create((other / "s.ksb").c_str(), (other / "i.kib").c_str(),
                                       (other / "d.kdb").c_str(), 2 * 65536, 2 * 65536, 8 * 65536);
    ASSERT_NE(second, nullptr);
    const LexiconKeyValue a = StringKey("a");
    const LexiconKeyValue b = StringKey("b");
    const BTreeValue payload = Payload(3);
    // As many changes as the first lexicon had, so that only the owner tells them apart.
    ASSERT_EQ(api.Add(second, 1, &b, &payload), 1);
    // Here "b" is the first entry and "c" the second, while in the first lexicon "b" is the
    // second. An update that wrote to the place it remembered would change "c" and leave "b" at
    // tag 3.
    const LexiconKeyValue c = StringKey("c");
    ASSERT_EQ(api.Add(second, 1, &c, &payload), 1);
    void* update = nullptr;
    BTreeValue current;
    ASSERT_EQ(api.BeginUpdate(handle, 1, &b, &update, &current), 1);
    const BTreeValue changed = Payload(9);
    EXPECT_EQ(api.EndUpdate(second, update, &changed), 1);
    RecordingSink sink;
    int any = 0;
    EXPECT_EQ(api.Find(second, 1, &b, &any, &sink), 1);
    EXPECT_EQ(sink.tags, (std::vector<int>{9}));
    // The lexicon on which the update was begun keeps its own payload.
    EXPECT_EQ(Run(api.Find, 1, b), (std::vector<int>{2}));
    EXPECT_EQ(Run(api.Find, 1, a), (std::vector<int>{1}));
    ASSERT_EQ(api.BeginUpdate(handle, 1, &a, &update, &current), 1);
    EXPECT_EQ(api.EndUpdate(second, update, &changed), 0);  // no "a" there
    api.Destroy(second);
}

TEST_F(LexiconTest, EnumerationVisitsStringsThenIntegersThenDates) {
    LexiconKeyValue key;
    BTreeValue payload;
    // An arbitrary value that must survive: without a current entry the call returns 1 and fills
    // in key and payload, but leaves the field alone.
    int field = 123;
    ASSERT_EQ(api.IterationGetCurrent(handle, &field, &key, &payload), 1);
    EXPECT_EQ(key.type, LEXICON_KEY_NONE);
    EXPECT_EQ(static_cast<std::uint32_t>(key.value.error), 0x8000FFFFu);
    EXPECT_EQ(TagOf(payload.bytes), 0);
    EXPECT_EQ(field, 123);
    // Added in the reverse of the expected order, so that the enumeration cannot merely repeat the
    // order of adding.
    AddKey(1, DateKey(3.5), 5);
    AddKey(2, IntegerKey(-4), 3);
    AddKey(2, IntegerKey(7), 4);
    AddString(9, "b", 2);
    AddString(9, "a", 1);
    // The kind of key counts before the field: the strings of field 9 come before the integers of
    // field 2, and the date of field 1 comes last.
    EXPECT_EQ(Enumerate(api, handle),
              (std::vector<std::string>{"16384/9/a/1", "16384/9/b/2", "3/2/-4/3", "3/2/7/4",
                                        "7/1/3.500000/5"}));
    EXPECT_EQ(api.IterationFinish(handle), 1);
    EXPECT_EQ(Count(), 5);
}

// An enumeration reads the entries of a leaf where it is mapped while nothing else was mapped
// since, and through the tree otherwise: over committed and changed pages, with texts around the
// length copied in one piece, and searches between its steps that map other pages, each entry
// comes out whole and in order.
TEST_F(LexiconTest, EnumerationReadsEveryEntryWhileSearchesMapOtherPages) {
    std::map<std::pair<int, std::string>, int> model;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz\x80\xFF";
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, which the remainders taken
        // below would pick up.
        return state >> 8;
    };
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int field = static_cast<int>(next() % 5) - 2;
            // Lengths 1 to 40, many of them around 16.
            const std::size_t length = next() % 2 == 0 ? 15 + next() % 3 : 1 + next() % 40;
            std::string text;
            for (std::size_t j = 0; j < length; ++j) {
                text += letters[next() % letters.size()];
            }
            // Short texts come up more than once. A repeated one is not added again, so the model
            // keeps the first tag, as the lexicon would.
            if (model.emplace(std::make_pair(field, text), i + 1).second) {
                ASSERT_EQ(AddString(field, text, i + 1), 1);
            }
        }
    };
    add(6000);
    ASSERT_EQ(api.PreCommit(handle), 1);
    ASSERT_EQ(api.Commit(handle), 1);
    add(3000);  // changed copies of committed leaves, and new leaves
    // Copied once both rounds of adding are done, because the searches need entries by index,
    // which a map does not offer.
    const std::vector<std::pair<int, std::string>> keys = [&] {
        std::vector<std::pair<int, std::string>> all;
        for (const auto& entry : model) {
            all.push_back(entry.first);
        }
        return all;
    }();
    auto searchElsewhere = [&](std::size_t step) {
        // The large stride makes successive searches jump about the whole key range instead of
        // following the enumeration.
        const auto& other = keys[(step * 7919) % keys.size()];
        const LexiconKeyValue key = StringKey(other.second.c_str());
        EXPECT_EQ(Run(api.Find, other.first, key), (std::vector<int>{model.at(other)}));
    };
    ASSERT_EQ(api.IterationStart(handle), 1);
    int atEnd = 0;
    ASSERT_EQ(api.IterationAtEnd(handle, &atEnd), 1);
    std::size_t step = 0;
    for (auto it = model.begin(); it != model.end(); ++it, ++step) {
        // The flag must be 0 before each expected entry and 1 after the last, so both an early end
        // and surplus entries are caught.
        ASSERT_EQ(atEnd, 0) << step;
        // This search comes before the entry is read and the one further down after it, so both
        // the position and the text handed out are put to the test. At step 11 both run.
        if (step % 5 == 1) {
            searchElsewhere(step);
        }
        int field = 0;
        LexiconKeyValue key;
        BTreeValue payload;
        ASSERT_EQ(api.IterationGetCurrent(handle, &field, &key, &payload), 1);
        ASSERT_EQ(key.type, LEXICON_KEY_STRING);
        ASSERT_EQ(std::make_pair(field, std::string(key.value.string)), it->first) << step;
        const BTreeValue expected = Payload(it->second);
        ASSERT_EQ(std::memcmp(payload.bytes, expected.bytes, sizeof payload.bytes), 0) << step;
        if (step % 3 == 2) {
            searchElsewhere(step);
            // The text given before stays as it was until the position moves.
            ASSERT_EQ(std::string(key.value.string), it->first.second) << step;
        }
        ASSERT_EQ(api.IterationNext(handle, &atEnd), 1);
    }
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(api.IterationFinish(handle), 1);
}

TEST_F(LexiconTest, CommitsSurviveReopeningAndRollbacksUndo) {
    AddString(1, "kept", 1);
    AddKey(2, IntegerKey(2), 2);
    ASSERT_EQ(api.PreCommit(handle), 1);
    ASSERT_EQ(api.Commit(handle), 1);
    AddString(1, "undone", 3);
    ASSERT_EQ(api.Rollback(handle), 1);
    EXPECT_EQ(Count(), 2);
    // Reopened without a commit, so this entry must vanish just as the one rolled back did.
    AddString(1, "uncommitted", 4);
    Reopen();
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Run(api.Find, 1, StringKey("kept")), (std::vector<int>{1}));
    EXPECT_EQ(Run(api.Find, 1, StringKey("uncommitted")), (std::vector<int>{}));
}

}  // namespace
}  // namespace lexicontest
