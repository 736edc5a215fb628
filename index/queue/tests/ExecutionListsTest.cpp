/*
 * Checks the order in which the queue's two lists keep their operations and how they find
 * duplicates. The active list sorts by topic order, then priority, then age; the pending list
 * sorts by due time and tells how long to wait for its first entry. The topic order is tested
 * alone first, as text, as a list that moves a topic to the front and as a comparison of topic
 * sets, since the active list's order rests on it. The lists take over the operations added to
 * them, unless adding throws.
 */
#include "queue/ExecutionLists.h"

#include <gtest/gtest.h>

#include "QueueTestSupport.h"
#include "vcl/Exception.h"

namespace IndexEngine::testing {
namespace {

// A set is one bit per topic; an empty list gives 0, the set of an operation without topics.
TOperationTopics Topics(std::initializer_list<TOperationTopic> topics) {
    TOperationTopics set = 0;
    for (auto t : topics) {
        set |= TopicBit(t);
    }
    return set;
}

// Each character is one topic's number, and at most eight are taken. A longer text leaves the
// order empty instead of being cut. Slot 8 holds otSpecial whatever the text says.
TEST(TopicOrderTest, TextFormAndItsLimits) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"630", "630"},
        {"", ""},
        {"01234567", "01234567"},
        {"012345678", ""},  // 9 characters: ignored
    };
    for (const auto& c : cases) {
        TTopicOrder order;
        order.SetTopicOrder(c.in);
        EXPECT_EQ(order.GetTopicOrder(), c.out) << c.in;
        EXPECT_EQ(order.Slot(8), otSpecial);
    }
}

// The other topics keep their relative order: 630 with 0 moved to the front becomes 063. A topic
// not yet listed is inserted and pushes none out. False means the topic led already, so a caller
// need not sort again.
TEST(TopicOrderTest, PrioritizeMovesOrInsertsAtTheFront) {
    struct Case {
        const char* before;
        TOperationTopic topic;
        bool changed;
        const char* after;
    } cases[] = {
        {"01234567", otFiles, true, "30124567"}, {"0123", otHistory, true, "50123"},
        {"630", otEMails, false, "630"},         {"", otMusic, true, "0"},
        {"630", otMusic, true, "063"},
    };
    for (const auto& c : cases) {
        TTopicOrder order;
        order.SetTopicOrder(c.before);
        EXPECT_EQ(order.PrioritizeTopic(c.topic), c.changed) << c.before;
        EXPECT_EQ(order.GetTopicOrder(), c.after) << c.before;
    }
}

// A negative sign puts a first. Of two sets with the same leading topic, the one contained in the
// other goes first: {music} before {music, pictures}. If neither contains the other, as {music,
// files} and {music, pictures}, they tie, and so do topics that are both outside the order.
TEST(TopicOrderTest, CompareTopics) {
    struct Case {
        const char* order;
        TOperationTopics a;
        TOperationTopics b;
        int sign;
    } cases[] = {
        {"", Topics({otSpecial}), Topics({otFiles}), -1},
        {"", Topics({otFiles}), Topics({otMusic}), 0},
        {"630", Topics({otEMails}), Topics({otFiles}), -1},
        {"630", Topics({otMusic}), Topics({otFiles}), 1},
        {"01", Topics({otMusic}), Topics({otMusic, otPictures}), -1},
        {"01", Topics({otMusic, otPictures}), Topics({otMusic}), 1},
        {"01", Topics({otMusic, otFiles}), Topics({otMusic, otPictures}), 0},
        {"3", Topics({otFiles}), Topics({otHistory}), -1},  // a topic outside the order ranks last
        {"3", Topics({otFiles}), Topics({otFiles}), 0},
    };
    for (const auto& c : cases) {
        TTopicOrder order;
        order.SetTopicOrder(c.order);
        const int r = order.CompareTopics(c.a, c.b);
        // Reduced to -1, 0 or 1, because the size of the result carries no meaning.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.order << " " << c.a << " " << c.b;
    }
}

// The cast is unchecked, so the list may hold nothing but TTestOperation entries.
std::vector<std::string> Names(const TExecutionList& list) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        names.push_back(static_cast<TTestOperation*>(list.Entry(i).operation)->GetName());
    }
    return names;
}

TEST(ExecutionListsTest, ActiveOrderByTopicThenPriorityWhereSetsNestThenAge) {
    TActiveExecutionList list;
    list.TopicOrder().SetTopicOrder("03");
    double age = 0;
    auto add = [&](const char* name, TOperationTopics topics, TIndexingOperationPriority p) {
        // Ages rise in the order of adding, from 0 for files to 5 for music-low-2, so an age
        // decides only where topic and priority tie.
        list.AddEntry({new TTestOperation(name, topics, p), age++});
    };
    add("files", Topics({otFiles}), iopHigh);
    add("music-low", Topics({otMusic}), iopLow);
    add("music-high", Topics({otMusic}), iopHigh);
    add("music+pictures", Topics({otMusic, otPictures}), iopHigh);
    add("special", Topics({otSpecial}), iopLow);
    add("music-low-2", Topics({otMusic}), iopLow);
    // Topic outranks priority: special leads in spite of its low priority, and music+pictures,
    // though high, follows music-low because its set is the larger one. The two low music entries
    // tie on both and go by age, 1 before 5.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"special", "music-high", "music-low",
                                                     "music-low-2", "music+pictures", "files"}));
    // A search for files: a resort puts them first.
    EXPECT_TRUE(list.PrioritizeTopic(otFiles));
    EXPECT_TRUE(list.ResortNeeded());
    list.ResortIfNeeded();
    // Index 1 and not 0, since special operations stay ahead of whichever topic was moved to the
    // front.
    EXPECT_EQ(Names(list)[1], "files");
    EXPECT_FALSE(list.PrioritizeTopic(otFiles)) << "the leading topic changes nothing";
    EXPECT_FALSE(list.ResortNeeded());
}

// Both sets hold music, the only ranked topic, but one adds files and the other pictures. If
// priority counted here, the high one would come first.
TEST(ExecutionListsTest, PriorityIsSkippedWhenTopicSetsDoNotNest) {
    TActiveExecutionList list;
    list.TopicOrder().SetTopicOrder("0");
    list.AddEntry({new TTestOperation("first", Topics({otMusic, otFiles}), iopLow), 0});
    list.AddEntry({new TTestOperation("second", Topics({otMusic, otPictures}), iopHigh), 1});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"first", "second"})) << "age decides";
}

TEST(ExecutionListsTest, KeyIndexFindsDuplicatesAndFollowsRemovals) {
    TPendingExecutionList list;
    list.AddEntry({new TTestOperation("a", 0, iopNormal, "k1"), 3.0});
    list.AddEntry({new TTestOperation("b", 0, iopNormal, "k2"), 1.0});
    list.AddEntry({new TTestOperation("c", 0, iopNormal), 2.0});
    TTestOperation probe("p", 0, iopNormal, "k1");
    TTestOperation keyless("q", 0, iopNormal);
    EXPECT_TRUE(list.ContainsKeyOf(probe));
    EXPECT_FALSE(list.ContainsKeyOf(keyless));
    // The list is sorted by due time, b at 1.0, c at 2.0 and a at 3.0, so the operation with k1
    // sits at index 2.
    EXPECT_EQ(list.IndexOfKey(probe), 2);
    // The refused entry is not taken: the caller still owns it.
    auto dup = std::make_unique<TTestOperation>("dup", 0, iopNormal, "k1");
    EXPECT_THROW(list.AddEntry({dup.get(), 0.5}), vcl::Exception);
    EXPECT_EQ(list.Count(), 3);
    // Extract gives the operation back to the caller, who must free it, and takes its key out of
    // the index.
    std::unique_ptr<TIndexingOperation> extracted(list.Extract(2));
    EXPECT_FALSE(list.ContainsKeyOf(probe));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "c"}));
    // Deleting entries has to drop their keys as well: b at index 0 held k2, which is no longer
    // found afterwards.
    list.DeleteRange(0, 1);
    TTestOperation probe2("p", 0, iopNormal, "k2");
    EXPECT_EQ(list.IndexOfKey(probe2), -1);
}

// Times are in days, so milliseconds are divided by 86400000. An empty list waits without limit, a
// part of a millisecond is cut off (1500.7 gives 1500), and a due time in the past gives 0, not a
// negative number wrapped to a huge wait.
TEST(ExecutionListsTest, PendingWaitTimeout) {
    TPendingExecutionList list;
    const double now = 46000.0;
    EXPECT_EQ(list.WaitTimeout(now), 0xFFFFFFFFu);
    list.AddEntry({new TTestOperation("later", 0), now + 1500.7 / 86400000.0});
    EXPECT_EQ(list.WaitTimeout(now), 1500u);
    list.AddEntry({new TTestOperation("past", 0), now - 1.0});
    EXPECT_EQ(list.WaitTimeout(now), 0u);
}

}  // namespace
}  // namespace IndexEngine::testing
