/*
 * Drives LogEntry on its own, attached to a log and behind a progress wrapper. RecordingLog writes
 * each callback into plain vectors, which the tests then compare with the expected order or clear
 * before the step they want to judge. WaitAMoment separates two duration readings, so that a
 * running clock can be told from a stopped one.
 */
#include "Vrel/LogEntry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <vector>

#include "platform/Time.h"
#include "vrelbasetest/TestBuffers.h"

namespace {

using Vrel::LogCallInterface;
using Vrel::LogEntry;
using Vrel::LogEntryCallInterface;
using Vrel::SmartPtr;
using Vrel::WString;

// A log that records what its entries tell it.
class RecordingLog : public LogCallInterface {
public:
    // Added, closed and cancelled share one list so that their relative order can be checked;
    // change codes go to a list of their own and do not disturb it.
    std::vector<std::string> events;
    std::vector<int> changes;

    void OnEntryAdded(const SmartPtr<LogEntryCallInterface>&) override {
        events.push_back("added");
    }
    void OnEntryClosed(const SmartPtr<LogEntryCallInterface>&) override {
        events.push_back("closed");
    }
    void OnEntryCancelled(const SmartPtr<LogEntryCallInterface>&) override {
        events.push_back("cancelled");
    }
    void OnEntryChanged(const SmartPtr<LogEntryCallInterface>&, int change) override {
        changes.push_back(change);
    }
};

// Until the millisecond tick an entry measures its duration by has moved on: a duration read
// after it is longer than one read before, whatever the machine's load.
void WaitAMoment() {
    // A difference of 1 can show up right after the first reading, when the counter was about to
    // step. Waiting for 2 puts at least one whole tick between the readings.
    const std::uint32_t start = platform::GetTickCount();
    while (platform::GetTickCount() - start < 2) {
    }
}

TEST(LogEntryTest, FreshEntryWithoutLog) {
    SmartPtr<LogEntry> entry(new LogEntry());
    // With no log the entry counts as closed from the start, yet its duration still runs, as the
    // two readings below show.
    EXPECT_TRUE(entry->IsClosed());
    // The stale name must vanish: EnumFields replaces the contents of the vector, and "comment" is
    // listed even though no field was set.
    std::vector<WString> names{u"stale"};
    entry->EnumFields(names);
    EXPECT_EQ(names, std::vector<WString>{u"comment"});
    const double first = entry->GetDuration();
    EXPECT_GE(first, 0.0);
    WaitAMoment();
    EXPECT_GT(entry->GetDuration(), first);
}

TEST(LogEntryTest, LifeIsReportedToTheLog) {
    SmartPtr<RecordingLog> log(new RecordingLog());
    // The constructor itself reports "added". Wrapping log.Get() in a second SmartPtr shares the
    // object with the first one.
    SmartPtr<LogEntry> entry(new LogEntry(SmartPtr<LogCallInterface>(log.Get()), u"work"));
    EXPECT_FALSE(entry->IsClosed());
    // Setting the log again, even the same one, takes the entry out and puts it back, which gives
    // the "cancelled", "added" pair in the middle of the expected list.
    entry->SetLog(SmartPtr<LogCallInterface>(log.Get()));
    entry->Close();
    const double frozen = entry->GetDuration();
    // Without the wait, a duration that was still running could read the same within one tick and
    // pass for a frozen one.
    WaitAMoment();
    EXPECT_EQ(entry->GetDuration(), frozen);
    // A second Close reports nothing: the list below ends with a single "closed".
    entry->Close();
    EXPECT_EQ(log->events, (std::vector<std::string>{"added", "cancelled", "added", "closed"}));
    EXPECT_TRUE(entry->IsClosed());
    // One call produces two events, so the count goes from 4 to 6.
    log->AddEntry(WString(u"one line"), LogEntryCallInterface::WARNING);
    EXPECT_EQ(log->events.size(), 6u);
}

TEST(LogEntryTest, ProgressFilter) {
    SmartPtr<RecordingLog> log(new RecordingLog());
    SmartPtr<LogEntry> entry(new LogEntry(SmartPtr<LogCallInterface>(log.Get())));
    // The order matters, since a report depends on the progress that came before. Going from 0.5
    // to 0.52 is too small to report; 1.0 is reported although it is only 0.00005 above 0.99995,
    // but not when repeated; falling back is reported too.
    const std::vector<std::pair<double, bool>> steps = {{0.5, true},  {0.52, false},   {0.56, true},
                                                        {0.9, true},  {0.99995, true}, {1.0, true},
                                                        {1.0, false}, {0.3, true},     {0.0, true}};
    for (const auto& [progress, reported] : steps) {
        // Clearing first lets each step be judged alone. The new value is stored even when the log
        // is not told.
        log->changes.clear();
        entry->SetProgress(progress);
        EXPECT_EQ(!log->changes.empty(), reported) << progress;
        EXPECT_EQ(entry->GetProgress(), progress);
    }
}

TEST(LogEntryTest, CommentExpansion) {
    SmartPtr<LogEntry> entry(new LogEntry());
    entry->SetField(u"user", u"ann");
    // The text between the percent signs in "50% of %" names no field and stays as it is, while
    // the unset %file% becomes empty and leaves the trailing space.
    entry->SetComment(u"%user% saved 50% of %file%");
    EXPECT_EQ(entry->GetComment(), u"ann saved 50% of ");
    // A doubled percent sign is not an escape for one: both signs disappear.
    entry->SetComment(u"100%% done");
    EXPECT_EQ(entry->GetComment(), u"100 done");
    entry->SetComment(u"ends with 5%");
    EXPECT_EQ(entry->GetComment(), u"ends with 5%");
    entry->SetComment(u"%user%");
    EXPECT_EQ(entry->GetComment(), u"ann");
    // The comment keeps its placeholder, so a later change of the field shows without setting the
    // comment again.
    entry->SetField(u"user", u"bob");
    EXPECT_EQ(entry->GetComment(), u"bob");
}

TEST(LogEntryTest, TypedFields) {
    SmartPtr<LogEntry> entry(new LogEntry());
    entry->SetField(u"n", 12);
    EXPECT_EQ(entry->GetField(u"n"), u"12");
    entry->SetField(u"d", 0.333333333);
    EXPECT_EQ(entry->GetField(u"d"), u"0.333333");
    // This value does not fit a signed 32-bit integer; passing through one would give -294967296.
    entry->SetField(u"u", std::uint32_t{4000000000u});
    EXPECT_EQ(entry->GetField(u"u"), u"4000000000");
    EXPECT_EQ(entry->GetField(u"absent"), u"");
}

TEST(LogEntryTest, BinaryRoundTrip) {
    SmartPtr<LogEntry> entry(
        new LogEntry(SmartPtr<LogCallInterface>(), u"copy %what%", LogEntryCallInterface::WARNING));
    entry->SetField(u"what", u"files");
    entry->SetDateTime(Vrel::DateTime(1073298600));
    // 2.5 and 0.25 are exact in binary, so the comparisons after the round trip can ask for
    // equality.
    entry->SetDuration(2.5);
    entry->SetProgress(0.25);
    VrelTest::VectorBuffer buffer;
    Vrel::BinaryStream stream(buffer);
    stream << *entry;
    SmartPtr<RecordingLog> log(new RecordingLog());
    SmartPtr<LogEntry> back(new LogEntry(SmartPtr<LogCallInterface>(log.Get())));
    // Reading must drop this field, not merge with it. The changes are cleared afterwards so that
    // only the single change 0 reported by the read remains.
    back->SetField(u"old", u"gone");
    log->changes.clear();
    stream >> *back;
    EXPECT_EQ(log->changes, std::vector<int>{0});
    std::vector<WString> names;
    back->EnumFields(names);
    EXPECT_EQ(names, (std::vector<WString>{u"comment", u"what"}));
    EXPECT_EQ(back->GetComment(), u"copy files");
    EXPECT_EQ(back->GetSeverity(), LogEntryCallInterface::WARNING);
    EXPECT_EQ(back->GetDateTime().UTCTime(), 1073298600);
    EXPECT_EQ(back->GetDuration(), 2.5);
    EXPECT_EQ(back->GetProgress(), 0.25);
}

TEST(LogEntryTest, ProgressWrapper) {
    SmartPtr<LogEntry> entry(new LogEntry());
    // The last two arguments are a start and a width, not a start and an end: 0.5 in the wrapper
    // gives 0.3 + 0.5 * 0.7 = 0.65 in the entry.
    SmartPtr<Vrel::LogEntryProgressWrapper> wrapper(
        new Vrel::LogEntryProgressWrapper(SmartPtr<LogEntryCallInterface>(entry.Get()), 0.3, 0.7));
    wrapper->SetProgress(0.5);
    EXPECT_DOUBLE_EQ(entry->GetProgress(), 0.65);
    EXPECT_DOUBLE_EQ(wrapper->GetProgress(), 0.5);
    // 0.1 lies below the wrapper's start of 0.3 and would map back to a negative number; the
    // wrapper reports 0 instead.
    entry->SetProgress(0.1);
    EXPECT_EQ(wrapper->GetProgress(), 0.0);
    wrapper->SetField(u"x", u"y");
    EXPECT_EQ(wrapper->GetField(u"x"), u"y");
    EXPECT_EQ(wrapper->IsClosed(), entry->IsClosed());
    // The two references are the test's own and the one the wrapper holds.
    EXPECT_EQ(entry->NbRef(), 2);
}

}  // namespace
