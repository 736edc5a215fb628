/*
 * Checks a data file that keeps a fixed header in front of its data and changes its committed size
 * in two steps, PreCommit and then Commit. Data written after the last commit is visible at once
 * but is dropped by Rollback or by closing and reopening. The tests compare raw bytes on disk, cut
 * a commit short at successive writes, and follow the views that expose the data for reading. Each
 * test runs once per stream class, and both must give the same results.
 */
#include "index/DataFile.h"

#include "CallFileEnv.h"

#include <gtest/gtest.h>

#include "IndexTestFolder.h"
#include "index/IndexErrors.h"
#include "index/IndexFileSystem.h"

namespace IndexEngine {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Builds the expected header: six 32-bit words, lowest byte first, 24 bytes in all, the first word
// being 1. A committed size of 5 becomes the bytes 05 00 00 00.
std::string Header(std::int32_t committed, std::int32_t preFlag, std::int32_t preSize,
                   std::int32_t commitFlag, std::int32_t commitSize) {
    std::string bytes;
    for (std::int32_t w : {1, committed, preFlag, preSize, commitFlag, commitSize}) {
        for (int i = 0; i < 4; ++i) {
            // The cast to unsigned keeps the shift and mask well defined for a negative word too.
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(w) >> (8 * i)) & 0xFF));
        }
    }
    return bytes;
}

class DataFileTest : public ::testing::TestWithParam<TDesktopIndexStreamClass> {};

TEST_P(DataFileTest, ShortFileIsTakenAsNew) {
    TempFolder dir;
    // Ten bytes cannot hold the 24-byte header, so the content is replaced by an empty file's
    // header instead of being refused.
    WriteBytes(dir.File("d.did"), std::string(10, 'x'));
    TOpenAlwaysFileDesktopIndexDataFile file(platform::PosixFileEnv(), dir.File("d.did"),
                                             GetParam());
    EXPECT_EQ(file.DataSize(), 0);
    EXPECT_EQ(ReadBytes(dir.File("d.did")), Header(0, 0, 0, 0, 0));
}

TEST_P(DataFileTest, UncommittedAppendsAreCutAtReopening) {
    TempFolder dir;
    {
        TOpenAlwaysFileDesktopIndexDataFile file(platform::PosixFileEnv(), dir.File("d.dfd"),
                                                 GetParam());
        file.WriteBuffer("abc", 3);
        file.PreCommit();
        file.Commit();
        file.Seek(0, vcl::TSeekOrigin::soEnd);
        // These four bytes are never committed: the block ends and closes the file, and the
        // reopened one must be back at 3 bytes.
        EXPECT_EQ(file.Write("defg", 4), 4);
        EXPECT_EQ(file.State(), 2);
        EXPECT_EQ(file.Write("x", 0), 0);
    }
    TOpenAlwaysFileDesktopIndexDataFile file(platform::PosixFileEnv(), dir.File("d.dfd"),
                                             GetParam());
    EXPECT_EQ(file.DataSize(), 3);
    char back[3];
    file.ReadAt(back, 0, 3);
    EXPECT_EQ(std::string(back, 3), "abc");
    // Offset 1 plus 3 bytes ends at 4, past the 3 bytes of data, so the read raises an error
    // instead of returning fewer bytes.
    EXPECT_THROW(file.ReadAt(back, 1, 3), vcl::EReadError);
}

TEST_P(DataFileTest, ReserveAndRollback) {
    TempFolder dir;
    TOpenAlwaysFileDesktopIndexDataFile file(platform::PosixFileEnv(), dir.File("d.kdl"),
                                             GetParam());
    file.WriteBuffer("12345", 5);
    file.PreCommit();
    file.Commit();
    file.SetSize(5 + 7);
    EXPECT_EQ(file.DataSize(), 12);
    // DataSize() leaves the header out, while the underlying stream's size includes it.
    EXPECT_EQ(file.GetStream().GetSize(), 12 + kDataFileHeaderSize);
    file.WriteAt("reserve", 5, 7);
    file.Rollback();
    EXPECT_EQ(file.DataSize(), 5);
    // The rollback also shortens the file on disk: 24 header bytes and 5 of data remain, with both
    // flags 0 and both sizes still 5 from the commit.
    EXPECT_EQ(ReadBytes(dir.File("d.kdl")), Header(5, 0, 5, 0, 5) + "12345");
}

// Every header write of a commit, cut off, reopens as the old or the new size.
TEST_P(DataFileTest, CommitCutAfterAnyHeaderWriteGivesOldOrNewSize) {
    // Each round lets one more header write through. The loop ends at the first round whose commit
    // finishes before the cut is reached, so it needs no fixed number of writes.
    for (int cut = 1;; ++cut) {
        TempFolder dir;
        const std::string name = dir.File("d.kpf");
        {
            TOpenAlwaysFileDesktopIndexDataFile file(platform::PosixFileEnv(), name, GetParam());
            file.WriteBuffer("old", 3);
            file.PreCommit();
            file.Commit();
        }
        bool cutOff = false;
        {
            // The cut write fails, and nothing after it is written.
            bool armed = false;
            int writes = 0;
            testing::CallFileEnv files(
                platform::PosixFileEnv(), [&](char kind, const std::string& path) {
                    // cutOff stays true once set, so every later call fails too, including those
                    // made while the file closes. The tests before ++writes keep calls made before
                    // arming, or on other paths, out of the count.
                    cutOff = cutOff || (armed && path == name && kind == 'w' && ++writes == cut);
                    return !cutOff;
                });
            TOpenAlwaysFileDesktopIndexDataFile file(files, name, GetParam());
            file.Seek(0, vcl::TSeekOrigin::soEnd);
            file.WriteBuffer("+new", 4);
            // Armed only after the append, so that its own writes are not counted as steps of the
            // commit.
            armed = true;
            try {
                file.PreCommit();
                file.Commit();
            } catch (const std::exception&) {
                EXPECT_TRUE(cutOff) << cut;
            }
        }
        TOpenAlwaysFileDesktopIndexDataFile reopened(platform::PosixFileEnv(), name, GetParam());
        // State 1 means the cut left the commit half done; committing here completes it. The sizes
        // allowed afterwards are 3 for "old" and 7 for "old+new".
        if (reopened.State() == 1) {
            reopened.Commit();
        }
        EXPECT_TRUE(reopened.DataSize() == 3 || reopened.DataSize() == 7) << cut;
        if (!cutOff) {
            EXPECT_EQ(reopened.DataSize(), 7);
            break;
        }
    }
}

TEST_P(DataFileTest, DamagedHeaderIsRefused) {
    TempFolder dir;
    // The header is complete but claims 1000 committed bytes where only 5 follow. Unlike a file
    // too short for a header, this one must not be silently started afresh.
    WriteBytes(dir.File("d.dsd"), Header(1000, 0, 0, 0, 0) + "short");
    EXPECT_THROW(TOpenAlwaysFileDesktopIndexDataFile(platform::PosixFileEnv(), dir.File("d.dsd"),
                                                     GetParam()),
                 EDesktopIndexFileError);
    // Here the sizes agree with the empty data, and the pre-commit flag of 7 alone causes the
    // refusal.
    WriteBytes(dir.File("e.dsd"), Header(0, 7, 0, 0, 0));
    EXPECT_THROW(TOpenAlwaysFileDesktopIndexDataFile(platform::PosixFileEnv(), dir.File("e.dsd"),
                                                     GetParam()),
                 EDesktopIndexFileError);
}

TEST_P(DataFileTest, AViewIsSharedUntilTheDataGrowsOrIsCutBack) {
    TempFolder dir;
    TOpenAlwaysFileDesktopIndexDataFile file(platform::PosixFileEnv(), dir.File("d.dfd"),
                                             GetParam());
    EXPECT_EQ(file.View(), nullptr);  // no data, nothing to map
    file.WriteBuffer("abcdef", 6);
    const auto first = file.View();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Size(), 6);
    EXPECT_EQ(file.View(), first);
    char back[8] = {};
    ASSERT_TRUE(first->Read(back, 2, 3));
    EXPECT_EQ(std::string(back, 3), "cde");
    // An empty read exactly at the end is allowed, but 3 bytes from offset 4 would end at 7, past
    // the size of 6.
    EXPECT_TRUE(first->Read(back, 6, 0));
    EXPECT_FALSE(first->Read(back, 4, 3));
    EXPECT_FALSE(first->Read(back, -1, 2));
    EXPECT_FALSE(first->Read(back, 0, -1));
    // A write inside the data shows in the view; data beyond it gives a new one, and the
    // holder of the old one still reads it.
    file.WriteAt("X", 0, 1);
    ASSERT_TRUE(first->Read(back, 0, 2));
    EXPECT_EQ(std::string(back, 2), "Xb");
    file.Seek(0, vcl::TSeekOrigin::soEnd);
    file.WriteBuffer("gh", 2);
    const auto grown = file.View();
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, first);
    ASSERT_TRUE(grown->Read(back, 0, 8));
    EXPECT_EQ(std::string(back, 8), "Xbcdefgh");
    ASSERT_TRUE(first->Read(back, 3, 3));
    EXPECT_EQ(std::string(back, 3), "def");
    // Committed, then room reserved and rolled back: the view goes with the data.
    file.PreCommit();
    file.Commit();
    // A commit leaves the data's size at 8, so the view handed out before it is still the current
    // one.
    EXPECT_EQ(file.View(), grown);
    file.SetSize(8 + 4);
    file.WriteAt("more", 8, 4);
    const auto reserved = file.View();
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->Size(), 12);
    file.Rollback();
    const auto back8 = file.View();
    ASSERT_NE(back8, nullptr);
    EXPECT_EQ(back8->Size(), 8);
    // Bytes 6 to 9 lay inside the reserved view of 12, but the view taken after the rollback ends
    // at 8 and must refuse them.
    EXPECT_FALSE(back8->Read(back, 6, 4));
    ASSERT_TRUE(back8->Read(back, 6, 2));
    EXPECT_EQ(std::string(back, 2), "gh");
}

INSTANTIATE_TEST_SUITE_P(Streams, DataFileTest,
                         ::testing::Values(kPlainStreamClass, kMappedStreamClass));

}  // namespace
}  // namespace IndexEngine
