/*
 * Checks the daily log files of TQuorLog and the TZemTrace writer beneath them. Clock and history
 * length reach the log as callbacks that read m_now and m_history, so a test moves time or changes
 * the limit by assigning a member. Files go to a scratch folder. The TraceLevel environment
 * variable belongs to the whole process, so the log fixture clears it before each test and the
 * trace fixture after each.
 */
#include "Zem/QuorLog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "ScratchFolder.h"
#include "Zem/FileHelpers.h"

namespace Zem {
namespace {

std::string Read(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

class QuorLogTest : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("TraceLevel"); }
    // The log writes through the given trace, so tests declare the trace first and it is destroyed
    // last. The callbacks capture the fixture, which outlives both.
    std::unique_ptr<TQuorLog> MakeLog(TZemTrace& trace) {
        return std::make_unique<TQuorLog>(
            trace, m_logs, [this] { return m_now; }, [this] { return m_history; });
    }
    // Needs the Logs folder to exist: an ofstream that cannot open its file fails silently and
    // plants nothing.
    void Plant(const std::string& name) { std::ofstream(m_logs + name) << "old\n"; }

    Zem::testing::ScratchFolder m_folder;
    // Built from m_folder, so it must be declared after it.
    std::string m_logs = m_folder.Path() + "Logs/";
    // Two seconds before midnight, so a small step reaches the next day.
    TDateTime m_now = EncodeDate(2004, 1, 15) + EncodeTime(23, 59, 58, 0);
    std::int32_t m_history = 1;
};

TEST_F(QuorLogTest, WritesTheDaysFileWithAHeaderAndMarkedLines) {
    TZemTrace trace;
    {
        // The log lives in an inner scope because its destructor writes the closing line, which
        // must be in the file before it is read.
        auto log = MakeLog(trace);
        ASSERT_TRUE(log->Enabled());
        log->LogFmt("indexed %d files", 12);
    }
    const std::string text = Read(m_logs + "20040115.log");
    EXPECT_EQ(text,
              "############################\n# Date: 2004-01-15\n# Time: 23:59:58\n"
              "# TraceLevel: 0\n############################\n**** \n"
              "**** Log started - 2004-01-15 23:59:58\n**** ----------------------------------\n"
              "**** indexed 12 files\n**** Log closing - 2004-01-15 23:59:58\n");
}

TEST_F(QuorLogTest, RollsOverAtMidnightAndKeepsTheLastDays) {
    ASSERT_TRUE(EnsureFolder(m_logs));
    Plant("20040113.log");
    Plant("20040114.log");
    Plant("notes.log");
    Plant("20040101.txt");
    // Two days count today: on the 15th the files of the 15th and 14th stay and that of the 13th
    // goes. Other extensions are left alone.
    m_history = 2;
    TZemTrace trace;
    auto log = MakeLog(trace);
    log->Log("before midnight");
    EXPECT_TRUE(Exists(m_logs + "20040114.log"));
    EXPECT_FALSE(Exists(m_logs + "20040113.log"));
    EXPECT_FALSE(Exists(m_logs + "notes.log"));  // a name that is no date
    EXPECT_TRUE(Exists(m_logs + "20040101.txt"));

    m_now = EncodeDate(2004, 1, 16) + EncodeTime(0, 0, 1, 0);
    // The log notices the new date on this write. It opens a file with its own header and prunes
    // again, so the 14th now goes and the 15th stays.
    log->Log("after midnight");
    EXPECT_NE(Read(m_logs + "20040115.log").find("before midnight"), std::string::npos);
    EXPECT_EQ(Read(m_logs + "20040115.log").find("after midnight"), std::string::npos);
    EXPECT_NE(Read(m_logs + "20040116.log").find("**** after midnight"), std::string::npos);
    EXPECT_EQ(Read(m_logs + "20040116.log").substr(0, 28), "############################");
    EXPECT_FALSE(Exists(m_logs + "20040114.log"));
    EXPECT_TRUE(Exists(m_logs + "20040115.log"));
}

TEST_F(QuorLogTest, HistoryIsKeptBetweenOneAndTenDays) {
    struct Row {
        std::int32_t history;
        std::int32_t kept;  // days kept, today included
    };
    // Values below 1 count as 1 and values above 10 as 10; 3 is used as it is.
    for (const Row row : {Row{0, 1}, Row{-3, 1}, Row{3, 3}, Row{25, 10}}) {
        ASSERT_TRUE(EnsureFolder(m_logs));
        for (int day = 1; day <= 14; ++day) {
            Plant(FormatDayStamp(EncodeDate(2004, 1, day)) + ".log");
        }
        m_history = row.history;
        TZemTrace trace;
        // Creating and at once destroying the log is enough: pruning needs no message to be
        // logged.
        MakeLog(trace).reset();
        for (int day = 1; day <= 15; ++day) {
            // For a history of 3 this is day > 12, so days 13, 14 and 15 are kept. The loop above
            // plants only up to 14; the file of the 15th is the log's own.
            const bool kept = day > 15 - row.kept;
            EXPECT_EQ(Exists(m_logs + FormatDayStamp(EncodeDate(2004, 1, day)) + ".log"), kept)
                << "history " << row.history << " day " << day;
        }
    }
}

TEST_F(QuorLogTest, ASecondRunOnTheSameDayAppendsAfterANewHeader) {
    {
        TZemTrace trace;
        // The log is a temporary, closed when the statement ends, so the second run finds a
        // finished file.
        MakeLog(trace)->Log("first run");
    }
    {
        TZemTrace trace;
        MakeLog(trace)->Log("second run");
    }
    const std::string text = Read(m_logs + "20040115.log");
    const std::size_t first = text.find("first run");
    // The search starts after the first message, so it can only find the second header. Without
    // one the result is npos, the largest value, and the comparison below fails.
    const std::size_t header = text.find("############################", first);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(header, text.find("second run"));
}

TEST_F(QuorLogTest, ALogThatCannotStartStaysDisabled) {
    // A plain file stands where a parent folder is needed, so the log folder cannot be made.
    std::ofstream(m_folder.Path() + "blocked") << "a file where the folder should be";
    TZemTrace trace;
    TQuorLog log(
        trace, m_folder.Path() + "blocked/Logs/", [this] { return m_now; }, [] { return 1; });
    EXPECT_FALSE(log.Enabled());
    // Logging to a disabled log must neither raise nor crash.
    log.Log("nothing");
}

class ZemTraceTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("TraceLevel"); }
    Zem::testing::ScratchFolder m_folder;
};

TEST_F(ZemTraceTest, TraceLevelSetsTheLowestLevelWritten) {
    ::setenv("TraceLevel", "3", 1);
    // Created after the variable is set, since the threshold has to come from the environment.
    TZemTrace trace;
    EXPECT_EQ(trace.Threshold(), 3u);
    trace.SetFileName(m_folder.Path() + "t.log");
    trace.Trace("level 2", 2);
    trace.Trace("level 3", 3);
    trace.TraceMarked("level 9", 9);
    trace.CloseFile();
    const std::string text = Read(m_folder.Path() + "t.log");
    EXPECT_EQ(text.find("level 2"), std::string::npos);
    EXPECT_NE(text.find("# TraceLevel: 3\n"), std::string::npos);
    // The lines must follow each other directly, which also shows that the marked line alone gets
    // the asterisks and that no level 2 line came between.
    EXPECT_NE(text.find("\nlevel 3\n**** level 9\n"), std::string::npos);

    // Empty text, text that is no number, and a number too large all give threshold 0 instead of
    // an error.
    for (const char* value : {"", "abc", "12345678901234567890"}) {
        ::setenv("TraceLevel", value, 1);
        EXPECT_EQ(TZemTrace().Threshold(), 0u) << value;
    }
}

TEST_F(ZemTraceTest, AFileHeldByAnotherWriterMakesANumberedOne) {
    const std::string name = m_folder.Path() + "held.log";
    // Holds the file until the end of the test, so the trace cannot take it over.
    TTraceFile holder(name, true);
    TZemTrace trace;
    trace.SetFileName(name);
    // The result is 0 although another file was used; the text goes to "held(1).log" and the held
    // file stays empty.
    EXPECT_EQ(trace.Trace("elsewhere", 0), 0);
    trace.CloseFile();
    EXPECT_NE(Read(m_folder.Path() + "held(1).log").find("elsewhere"), std::string::npos);
    EXPECT_EQ(Read(name), "");
}

}  // namespace
}  // namespace Zem
