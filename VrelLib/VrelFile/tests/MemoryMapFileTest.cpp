/*
 * Checks a file that is reached through mapped views: how views are kept and dropped, how resizing
 * treats them, and how failed flushes are reported. Pointers from GetView live only until their
 * view is released, so the tests ask for a new one after a flush or a cut. Most sizes are
 * multiples of 65536, the unit in which a new file is made.
 */
#include "VrelFile/MemoryMapFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "VrelFile/FileException.h"
#include "platform/FileMapping.h"
#include "vreltest/TempFolder.h"

namespace VrelFile {
namespace {

TEST(MemoryMapFileTest, NewFileIsOneUnitAndViewsAreKept) {
    vreltest::TempFolder folder;
    const std::string path = folder / "m.bin";
    MemoryMapFile file(path);
    file.Open(MemoryMapFile::CREATE);
    EXPECT_EQ(file.Size(), 65536u);
    EXPECT_EQ(std::filesystem::file_size(path), 65536u);
    void* view = file.GetView(0, 0);
    // The same offset gives the same pointer and no second view, whatever length is asked for.
    EXPECT_EQ(file.GetView(0, 100), view);
    EXPECT_EQ(file.NbrView(), 1u);
    try {
        // The range would end 10 bytes past the file. It is refused before a view is added, so the
        // count stays 1.
        file.GetView(file.Size() - 10, 20);
        FAIL();
    } catch (const FileException& e) {
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 7);
    }
    EXPECT_EQ(file.NbrView(), 1u);
    std::memcpy(view, "abc", 3);
    // Flush also unmaps, so "view" must not be used after this line.
    file.Flush();
    EXPECT_EQ(file.NbrView(), 0u);
    EXPECT_FALSE(file.IsViewExist(0));
    file.Resize(3 * 65536);
    EXPECT_EQ(std::filesystem::file_size(path), 3u * 65536);
    auto* third = static_cast<char*>(file.GetView(2 * 65536, 0));
    third[5] = 'q';
    // Drops the third unit, the one that holds the 'q'. The bytes in the first unit are kept, as
    // the 'b' below shows.
    file.Resize(2 * 65536);
    EXPECT_EQ(std::filesystem::file_size(path), 2u * 65536);
    EXPECT_EQ(static_cast<const char*>(file.GetView(0, 0))[1], 'b');
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

// A growth keeps the mapped views where they are, and what is written through them reaches the
// file; a cut unmaps every view.
TEST(MemoryMapFileTest, AGrowthKeepsTheViewsAndACutUnmapsThem) {
    vreltest::TempFolder folder;
    const std::string path = folder / "g.bin";
    MemoryMapFile file(path);
    file.Open(MemoryMapFile::CREATE);
    file.Resize(2 * 65536);
    auto* first = static_cast<char*>(file.GetView(0, 0));
    auto* second = static_cast<char*>(file.GetView(65536, 0));
    std::memcpy(second, "before", 6);
    // Pointers taken before the growth stay valid: the write through "second" further down relies
    // on it.
    file.Resize(5 * 65536);
    EXPECT_EQ(std::filesystem::file_size(path), 5u * 65536);
    EXPECT_EQ(file.NbrView(), 2u);
    EXPECT_EQ(file.GetView(0, 0), first);
    EXPECT_EQ(file.GetView(65536, 0), second);
    std::memcpy(second + 6, "after", 5);
    // 4 * 65536 is the start of the fifth and last unit, which exists only since the growth.
    std::memcpy(static_cast<char*>(file.GetView(4 * 65536, 0)), "new", 3);
    file.Flush();
    EXPECT_EQ(file.NbrView(), 0u);
    // The views were unmapped by the flush, so this reads through a new one: 6 bytes from before
    // the growth and 5 from after it.
    EXPECT_EQ(std::memcmp(static_cast<const char*>(file.GetView(65536, 0)), "beforeafter", 11), 0);
    EXPECT_EQ(std::memcmp(static_cast<const char*>(file.GetView(4 * 65536, 0)), "new", 3), 0);
    file.Resize(3 * 65536);
    EXPECT_EQ(file.NbrView(), 0u);
    EXPECT_EQ(std::filesystem::file_size(path), 3u * 65536);
    file.Close();
}

// A flush that fails is reported, and every later flush fails too until the file is closed:
// the kernel would not report the lost pages again.
TEST(MemoryMapFileTest, FailedFlushIsReportedAndSticky) {
    vreltest::TempFolder folder;
    VrelFile::MemoryMapFile file(folder / "f.bin");
    file.Open(VrelFile::MemoryMapFile::CREATE);
    std::memset(file.GetView(0, 0), 'a', 100);
    file.FlushView(0, 100);
    // Makes the flushes that follow fail with EIO, without needing a faulty disk.
    platform::SetViewFlushFault(EIO);
    EXPECT_THROW(file.FlushView(0, 100), VrelFile::WriteErrorException);
    // The injected fault is gone, so the failures from here on come from the state the file object
    // remembers.
    platform::SetViewFlushFault(0);
    EXPECT_THROW(file.FlushView(0, 100), VrelFile::WriteErrorException);
    EXPECT_THROW(file.Flush(), VrelFile::WriteErrorException);
    // Releasing without a flush writes nothing and reports nothing; with one it fails.
    file.GetView(0, 0);
    EXPECT_NO_THROW(file.ReleaseView(0, false));
    // The release above dropped the view, so it is mapped again for the next case.
    file.GetView(0, 0);
    EXPECT_THROW(file.ReleaseView(0, true), VrelFile::WriteErrorException);
    // The release that raised has still unmapped its view, so a caller must not release it again.
    EXPECT_EQ(file.NbrView(), 0u);
    file.Close();
    // Closing cleared the remembered failure: the flush below succeeds.
    file.Open(VrelFile::MemoryMapFile::READ_WRITE);
    file.GetView(0, 0);
    file.FlushView(0, 100);
    platform::SetViewFlushFault(EIO);
    // Here the failure first shows in the release itself, and the view goes all the same.
    EXPECT_THROW(file.ReleaseView(0, true), VrelFile::WriteErrorException);
    platform::SetViewFlushFault(0);
    EXPECT_EQ(file.NbrView(), 0u);
}

TEST(MemoryMapFileTest, SecondWriterIsRefused) {
    vreltest::TempFolder folder;
    const std::string path = folder / "w.bin";
    MemoryMapFile first(path);
    // Opening for read and write creates the missing file, while READ on a missing file fails, as
    // the last test shows.
    first.Open(MemoryMapFile::READ_WRITE);
    MemoryMapFile second(path);
    EXPECT_THROW(second.Open(MemoryMapFile::READ_WRITE), FileCannotOpenException);
    // While a writer has the file open even a reader is refused, within the same process too.
    EXPECT_THROW(second.Open(MemoryMapFile::READ), FileCannotOpenException);
}

// A read-only mapping of a file shorter than one unit used to fail, or to map past the end of
// the file (a fault on first touch): it maps exactly the file.
TEST(MemoryMapFileTest, ReadOnlyShortFileMapsExactlyTheFile) {
    vreltest::TempFolder folder;
    const std::string path = folder / "short.bin";
    // The stream is a temporary, so the bytes are written and the file closed before it is mapped.
    std::ofstream(path, std::ios::binary) << std::string(100, 'r');
    MemoryMapFile file(path);
    file.Open(MemoryMapFile::READ);
    EXPECT_EQ(file.Size(), 100u);
    const auto* view = static_cast<const char*>(file.GetView(0, 0));
    EXPECT_EQ(view[99], 'r');
    // One byte past the end is refused, although a mapped page reaches further than 100 bytes.
    EXPECT_THROW(file.GetView(0, 101), FileException);
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(path), 100u);
}

TEST(MemoryMapFileTest, DeleteRemovesTheFileOrOnlyCloses) {
    vreltest::TempFolder folder;
    const std::string path = folder / "d.bin";
    MemoryMapFile file(path);
    file.Open(MemoryMapFile::CREATE);
    // The name vanishes while the file is open, so Delete has nothing to remove and must only
    // close. The Open after it shows that the object can be used again.
    std::filesystem::remove(path);
    file.Delete();
    file.Open(MemoryMapFile::CREATE);
    file.Delete();
    EXPECT_FALSE(std::filesystem::exists(path));
    MemoryMapFile missing(folder / "none");
    try {
        missing.Open(MemoryMapFile::READ);
        FAIL();
    } catch (const FileCannotOpenException& e) {
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 1);
    }
}

}  // namespace
}  // namespace VrelFile
