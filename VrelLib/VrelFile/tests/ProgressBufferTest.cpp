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

TEST(ProgressBufferTest, WritesReportEveryChunkUpToOne) {
    const struct {
        unsigned total;
        unsigned steps;
        unsigned chunk;
    } cases[] = {{1000000, 100, 10000}, {10000, 100, 4096}, {5000, 0, 5000}};
    for (const auto& c : cases) {
        Vrel::SmartPtr<RecordingEntry> entry(new RecordingEntry);
        VrelFile::MemoryBuffer target;
        VrelFile::OProgressBuffer progress(
            target, Vrel::SmartPtr<Vrel::LogEntryCallInterface>(entry.Get()), c.total, c.steps);
        EXPECT_EQ(progress.UpdateChunk(), c.chunk);
        const std::string piece(1000, 'w');
        const unsigned pieces = (c.total + 5 * c.chunk) / 1000;
        for (unsigned i = 0; i < pieces; ++i) {
            ASSERT_EQ(progress.Put(piece.data(), 1000), 1000u);
        }
        EXPECT_EQ(target.Size(), pieces * 1000);
        ASSERT_FALSE(entry->reports.empty());
        // One report each time the written count passes the next threshold.
        unsigned threshold = c.chunk;
        std::vector<double> expected;
        for (unsigned written = 1000; written <= pieces * 1000; written += 1000) {
            if (written >= threshold) {
                expected.push_back(std::min(static_cast<double>(written) / c.total, 1.0));
                threshold = written + c.chunk;
            }
        }
        EXPECT_EQ(entry->reports, expected) << c.total;
        EXPECT_EQ(entry->reports.back(), 1.0);
    }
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
