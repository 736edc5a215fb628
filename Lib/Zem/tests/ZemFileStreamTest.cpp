#include "Zem/ZemFileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileMapping.h"

namespace Zem {
namespace {

std::int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

class ZemFileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = testing::TempDir() + "zem-file-stream-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        std::remove(m_path.c_str());
    }
    void TearDown() override { std::remove(m_path.c_str()); }
    std::string m_path;
};

TEST_F(ZemFileStreamTest, GrowsInStepsAndIsCutBackOnFlush) {
    {
        TZemFileStream stream(m_path, TZemFileStream::kAccessReadWrite, 0,
                              TZemFileStream::kCreateAlways);
        EXPECT_EQ(stream.Write("0123456789", 10), 10);
        EXPECT_EQ(FileSize(m_path), 65536);
        stream.Flush();
        EXPECT_EQ(FileSize(m_path), 10);
        stream.SetPosition(8);
        EXPECT_EQ(stream.Write("ab", 2), 2);  // the stream works on after Flush
    }
    EXPECT_EQ(FileSize(m_path), 10);
    TZemFileStream reader(m_path, TZemFileStream::kAccessRead, TZemFileStream::kShareRead,
                          TZemFileStream::kOpenExisting);
    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 16), 10);
    EXPECT_EQ(std::string(buffer, 10), "01234567ab");
    EXPECT_EQ(reader.Read(buffer, 16), 0);
}

TEST_F(ZemFileStreamTest, ReadOnlyAndSharedStreamsRefuseChanges) {
    {
        TZemFileStream create(m_path, TZemFileStream::kAccessReadWrite, 0,
                              TZemFileStream::kCreateNew);
    }
    TZemFileStream reader(m_path, TZemFileStream::kAccessRead, 0, TZemFileStream::kOpenExisting);
    try {
        reader.Write("x", 1);
        FAIL();
    } catch (const EZemFileStreamWriteAccessError& e) {
        EXPECT_EQ(e.Message(), "File not create with write permissions.");
    }
    TZemFileStream shared(m_path, TZemFileStream::kAccessReadWrite,
                          TZemFileStream::kShareRead | TZemFileStream::kShareWrite,
                          TZemFileStream::kOpenExisting);
    try {
        shared.Write("x", 1);
        FAIL();
    } catch (const EZemFileStreamChangeFileSizeNotExclusiveError& e) {
        EXPECT_EQ(e.Message(), "Cannot change the file size when file is shared.");
    }
}

TEST_F(ZemFileStreamTest, AFileCutShortWhileReadIsAnErrorNotACrash) {
    // Another program empties the file after it was opened and partly read: the pages past
    // its new end are gone, and reading them is an error of the stream.
    {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::vector<char> data(256 * 1024, 'x');
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
        std::fclose(file);
    }
    TZemFileStream reader(m_path, TZemFileStream::kAccessRead, TZemFileStream::kShareRead,
                          TZemFileStream::kOpenExisting);
    char buffer[4096] = {};
    ASSERT_EQ(reader.Read(buffer, sizeof buffer), 4096);
    ASSERT_EQ(::truncate(m_path.c_str(), 0), 0);
    reader.SetPosition(128 * 1024);
    EXPECT_THROW(reader.Read(buffer, sizeof buffer), EZemFileStreamMapViewError);
    // The stream, and the thread, go on.
    reader.SetPosition(0);
    EXPECT_THROW(reader.Read(buffer, sizeof buffer), EZemFileStreamMapViewError);
}

TEST_F(ZemFileStreamTest, AViewNearTheEndSpansAWholeGranule) {
    std::vector<std::uint8_t> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i % 251);
    }
    {
        TZemFileStream writer(m_path, TZemFileStream::kAccessReadWrite, 0,
                              TZemFileStream::kCreateAlways, 0);
        writer.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    }
    TZemFileStream reader(m_path, TZemFileStream::kAccessRead, 0, TZemFileStream::kOpenExisting);
    reader.SetPosition(199900);
    std::uint8_t tail[100];
    EXPECT_EQ(reader.Read(tail, 100), 100);
    EXPECT_EQ(reader.ViewOffset(), 131072);
    EXPECT_EQ(reader.ViewOffset() + reader.ViewSize(), 200000);
    EXPECT_EQ(tail[99], data[199999]);
}

// Whole-file mode: scattered writes and reads against a model of the bytes, across growth, a
// flush that cuts the file to its logical size, a cut-back size and reopening in the other mode.
TEST_F(ZemFileStreamTest, WholeFileModeKeepsEveryByteAcrossGrowthAndFlush) {
    std::string model;
    auto put = [&](TZemFileStream& stream, std::int64_t at, const std::string& bytes) {
        stream.SetPosition(at);
        ASSERT_EQ(stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size())),
                  static_cast<std::int32_t>(bytes.size()));
        if (model.size() < at + bytes.size()) {
            model.resize(static_cast<std::size_t>(at) + bytes.size(), '\0');
        }
        model.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
    };
    auto all = [&](TZemFileStream& stream) {
        std::string back(static_cast<std::size_t>(stream.GetSize()), '?');
        stream.SetPosition(0);
        EXPECT_EQ(stream.Read(back.data(), static_cast<std::int32_t>(back.size())),
                  static_cast<std::int32_t>(back.size()));
        return back;
    };
    {
        TZemFileStream stream(m_path, TZemFileStream::kAccessReadWrite, 0,
                              TZemFileStream::kCreateAlways);
        stream.SetWholeFileViews(true);
        std::uint32_t seed = 3;
        for (int i = 0; i < 400; ++i) {
            seed = seed * 1103515245u + 12345u;
            const std::int64_t at = (seed >> 8) % (model.size() + 70000);
            put(stream, at, std::string(1 + (seed >> 4) % 300, static_cast<char>('a' + i % 26)));
            if (i % 97 == 0) {
                stream.Flush();
                EXPECT_EQ(FileSize(m_path), static_cast<std::int64_t>(model.size()));
            }
        }
        EXPECT_GE(stream.DiskSize(), stream.GetSize());
        EXPECT_EQ(all(stream), model);
        stream.SetSize(1000);
        model.resize(1000);
        EXPECT_EQ(all(stream), model);
    }
    EXPECT_EQ(FileSize(m_path), 1000);
    TZemFileStream reopened(m_path, TZemFileStream::kAccessRead, TZemFileStream::kShareRead,
                            TZemFileStream::kOpenExisting);
    EXPECT_EQ(all(reopened), model);
}

// Opening a file that is there as it is changes nothing: closing it again with nothing written
// costs no sync; a file that the opening created or cut is synced at its close.
TEST_F(ZemFileStreamTest, OpeningAnExistingFileAsItIsCostsNoSync) {
    static int syncs = 0;
    platform::SetFileSyncHook([] { ++syncs; });
    struct Case {
        const char* name;
        std::uint8_t creation;
        int syncs;
    };
    const Case cases[] = {
        {"open existing", TZemFileStream::kOpenExisting, 0},
        {"open always, there", TZemFileStream::kOpenAlways, 0},
        {"create always", TZemFileStream::kCreateAlways, 1},
        {"truncate existing", TZemFileStream::kTruncateExisting, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_path.c_str());
        {
            TZemFileStream writer(m_path, TZemFileStream::kAccessReadWrite, 0,
                                  TZemFileStream::kCreateAlways);
            ASSERT_EQ(writer.Write("0123456789", 10), 10);
        }
        syncs = 0;
        {
            TZemFileStream stream(m_path, TZemFileStream::kAccessReadWrite, 0, c.creation);
            stream.SetWholeFileViews(true);
            char b[4];
            stream.SetPosition(0);
            stream.Read(b, 4);
        }
        EXPECT_EQ(syncs, c.syncs);
    }
    std::remove(m_path.c_str());
    syncs = 0;
    {
        TZemFileStream created(m_path, TZemFileStream::kAccessReadWrite, 0,
                               TZemFileStream::kOpenAlways);
    }
    EXPECT_EQ(syncs, 1);  // created by the opening
    platform::SetFileSyncHook(nullptr);
}

// A flush syncs the file when anything may have changed it since the last sync, and only then:
// a flush after a flush (a close after a commit) costs no sync, and every kind of change brings
// the sync back.
TEST_F(ZemFileStreamTest, AFlushSyncsOnlyWhatChangedSinceTheLastSync) {
    static int syncs = 0;
    platform::SetFileSyncHook([] { ++syncs; });
    struct Case {
        const char* name;
        bool wholeFile;
        void (*change)(TZemFileStream&);
        int syncsAfterChange;
        const char* text;  // the file's bytes at the end
    };
    const Case cases[] = {
        {"nothing", false, [](TZemFileStream&) {}, 0, "0123456789"},
        {"nothing, whole-file mode", true, [](TZemFileStream&) {}, 0, "0123456789"},
        {"a read", true,
         [](TZemFileStream& s) {
             char b[4];
             s.SetPosition(0);
             s.Read(b, 4);
         },
         0, "0123456789"},
        {"a write", false,
         [](TZemFileStream& s) {
             s.SetPosition(2);
             s.Write("XY", 2);
         },
         1, "01XY456789"},
        {"a write, whole-file mode", true,
         [](TZemFileStream& s) {
             s.SetPosition(2);
             s.Write("XY", 2);
         },
         1, "01XY456789"},
        {"a size change", false, [](TZemFileStream& s) { s.SetSize(4); }, 1, "0123"},
        {"a view handed out", false,
         [](TZemFileStream& s) { static_cast<char*>(s.MapRegion(2, 2))[0] = 'X'; }, 1,
         "01X3456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(m_path.c_str());
        {
            TZemFileStream stream(m_path, TZemFileStream::kAccessReadWrite, 0,
                                  TZemFileStream::kCreateAlways);
            stream.SetWholeFileViews(c.wholeFile);
            ASSERT_EQ(stream.Write("0123456789", 10), 10);
            syncs = 0;
            stream.Flush();
            EXPECT_EQ(syncs, 1);
            syncs = 0;
            stream.Flush();
            EXPECT_EQ(syncs, 0);  // nothing written since
            c.change(stream);
            stream.Flush();
            EXPECT_EQ(syncs, c.syncsAfterChange);
            syncs = 0;
        }
        EXPECT_EQ(syncs, 0);  // the close after a flush
        TZemFileStream reader(m_path, TZemFileStream::kAccessRead, TZemFileStream::kShareRead,
                              TZemFileStream::kOpenExisting);
        char buffer[16] = {};
        const std::int32_t read = reader.Read(buffer, 16);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(read)), c.text);
    }
    // A stream that was only opened on a file that is there wrote nothing: its first flush
    // syncs nothing; one write brings the sync back.
    {
        TZemFileStream stream(m_path, TZemFileStream::kAccessReadWrite, 0,
                              TZemFileStream::kOpenExisting);
        syncs = 0;
        stream.Flush();
        EXPECT_EQ(syncs, 0);
        stream.SetPosition(0);
        stream.Write("Z", 1);
        stream.Flush();
        EXPECT_EQ(syncs, 1);
    }
    platform::SetFileSyncHook(nullptr);
}

TEST_F(ZemFileStreamTest, MissingFileNamesTheFailure) {
    try {
        TZemFileStream missing(m_path + "-missing/x", TZemFileStream::kAccessRead, 0,
                               TZemFileStream::kOpenExisting);
        FAIL();
    } catch (const EZemFileStreamFileCreateError& e) {
        EXPECT_EQ(e.Message().rfind("Error while creating the file: ", 0), 0u);
    }
}

}  // namespace
}  // namespace Zem
