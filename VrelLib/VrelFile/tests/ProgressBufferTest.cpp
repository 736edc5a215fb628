// Progress buffers: how often and what they report, and that they pass the bytes through.
#include "VrelFile/ProgressBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vrel/LogEntry.h"
#include "VrelFile/MemoryBuffer.h"

namespace {

class RecordingEntry : public Vrel::LogEntry {
public:
    void SetProgress(double progress) override {
        reports.push_back(progress);
        LogEntry::SetProgress(progress);
    }
    std::vector<double> reports;
};

// Writes of 1,000 bytes; a report falls due when the written count reaches the threshold.
TEST(ProgressBufferTest, WritesReportEveryChunkUpToOne) {
    const struct {
        unsigned total;
        unsigned steps;
        unsigned pieces;
        unsigned chunk;
        std::vector<double> reports;
    } cases[] = {
        // The chunk never goes below 4,096 bytes: reports at 5,000, 10,000 (9,096 passed),
        // 15,000 and 20,000; past the total they stay at 1.
        {10000, 100, 20, 4096, {0.5, 1.0, 1.0, 1.0}},
        {5000, 0, 12, 5000, {1.0, 1.0}},
        {3000, 1, 7, 4096, {1.0}},
    };
    for (const auto& c : cases) {
        Vrel::SmartPtr<RecordingEntry> entry(new RecordingEntry);
        VrelFile::MemoryBuffer target;
        VrelFile::OProgressBuffer progress(
            target, Vrel::SmartPtr<Vrel::LogEntryCallInterface>(entry.Get()), c.total, c.steps);
        EXPECT_EQ(progress.UpdateChunk(), c.chunk);
        const std::string piece(1000, 'w');
        for (unsigned i = 0; i < c.pieces; ++i) {
            ASSERT_EQ(progress.Put(piece.data(), 1000), 1000u);
        }
        EXPECT_EQ(target.Size(), c.pieces * 1000);
        EXPECT_EQ(entry->reports, c.reports) << c.total;
    }

    // A million bytes in 100 steps: one report per 10,000 bytes, the hundredth at 1.
    Vrel::SmartPtr<RecordingEntry> entry(new RecordingEntry);
    VrelFile::MemoryBuffer target;
    VrelFile::OProgressBuffer progress(
        target, Vrel::SmartPtr<Vrel::LogEntryCallInterface>(entry.Get()), 1000000, 100);
    const std::string piece(10000, 'w');
    for (int i = 0; i < 103; ++i) {
        progress.Put(piece.data(), 10000);
    }
    ASSERT_EQ(entry->reports.size(), 103u);
    EXPECT_DOUBLE_EQ(entry->reports[0], 0.01);
    EXPECT_DOUBLE_EQ(entry->reports[49], 0.5);
    EXPECT_EQ(entry->reports[99], 1.0);
    EXPECT_EQ(entry->reports[102], 1.0);
}

TEST(ProgressBufferTest, ReadsReportThePositionBeforeEachRead) {
    std::string text(100000, 'r');
    VrelFile::MemoryBuffer source(text.data(), 100000, 4096);
    Vrel::SmartPtr<RecordingEntry> entry(new RecordingEntry);
    VrelFile::IProgressBuffer progress(
        source, Vrel::SmartPtr<Vrel::LogEntryCallInterface>(entry.Get()), 0, 10);
    EXPECT_EQ(progress.UpdateChunk(), 10000u);  // the total is the source's size
    std::string got(5000, '\0');
    unsigned read = 0;
    while (unsigned count = progress.Get(got.data(), 5000)) {
        read += count;
    }
    EXPECT_EQ(read, 100000u);
    ASSERT_FALSE(entry->reports.empty());
    EXPECT_DOUBLE_EQ(entry->reports.front(), 0.05);  // after two reads, at 5,000
    EXPECT_LT(entry->reports.back(), 1.0);
    EXPECT_DOUBLE_EQ(entry->reports.back(), 0.95);
}

}  // namespace
