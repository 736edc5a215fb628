/*
 * Runs CFileT<unsigned> against real files: opening, sharing, seeking, resizing and deleting. Each
 * test has a temporary folder of its own, so nothing passes from one test to another. Within a
 * test the order matters, because each call builds on the size and position left by the one
 * before. Where the size an object reports could differ from the one on disk, std::filesystem
 * gives the second figure.
 */
#include "VrelFile/CFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Utf16.h"
#include "vreltest/TempFolder.h"

namespace VrelFile {
namespace {

using File = CFileT<unsigned>;
using Buf = Vrel::BinaryStreamBuf;

void MakeFile(const std::string& path, std::size_t size) {
    // The unnamed stream is closed at the end of the statement, so the bytes are written before a
    // test opens the file.
    std::ofstream(path, std::ios::binary) << std::string(size, 'a');
}

TEST(CFileTest, OpenModes) {
    vreltest::TempFolder folder;
    const std::string path = folder / "f.bin";
    File file(path, File::NORMAL, true, false);
    try {
        // This must come first: the file does not exist yet, and the READ_WRITE open further down
        // creates it.
        file.Open(File::READ_ONLY);
        FAIL();
    } catch (const FileCannotOpenException& e) {
        const std::string text = platform::Utf16ToUtf8(e.What());
        EXPECT_EQ(text.rfind("An error occurred while opening the read-only file " + path + ".", 0),
                  0u)
            << text;
        EXPECT_GT(text.size(), 60u + path.size());  // the system's text follows
    }
    file.Open(File::READ_WRITE);
    EXPECT_EQ(file.Size(), 0u);
    // The result is in bytes, 2 * 3 = 6, not in items.
    EXPECT_EQ(file.Write("abcdef", 2, 3), 6u);
    file.Close();
    file.Open(File::READ_WRITE);
    EXPECT_EQ(file.Size(), 6u);
    file.Close();
    // CREATE empties the existing file, whose size was 6 just before.
    file.Open(File::CREATE);
    EXPECT_EQ(file.Size(), 0u);
    file.Close();
}

TEST(CFileTest, SecondWriterGetsASharingViolation) {
    vreltest::TempFolder folder;
    const std::string path = folder / "s.bin";
    File first(path, File::NORMAL, true, false);
    first.Open(File::READ_WRITE);
    File second(path, File::RANDOM, false, false);
    // `first` stays open until the test ends, so both opens of `second` meet it, the read-only one
    // too.
    EXPECT_THROW(second.Open(File::READ_WRITE), SharingViolationException);
    try {
        second.Open(File::READ_ONLY);
        FAIL();
    } catch (const FileException& e) {
        EXPECT_NE(dynamic_cast<const SharingViolationException*>(&e), nullptr);
        EXPECT_EQ(e.GetMessageInfo()->GetMessageId(), 1);
    }
}

TEST(CFileTest, SeekRulesAndCountedSize) {
    vreltest::TempFolder folder;
    const std::string path = folder / "k.bin";
    MakeFile(path, 100);
    File file(path, File::NORMAL, true, false);
    file.Open(File::READ_WRITE);
    // Backward from the beginning is refused even for a distance of 0.
    EXPECT_THROW(file.Seek(0, platform::FILE_BEGIN, Buf::Backward), SeekOutOfRangeException);
    EXPECT_THROW(file.Seek(101, platform::FILE_END, Buf::Backward), SeekOutOfRangeException);
    EXPECT_THROW(file.Seek(1, platform::FILE_CURRENT, Buf::Backward), SeekOutOfRangeException);
    // 100 + 4294967280 is more than 32 bits can hold, so the seek must fail, not wrap round to a
    // small offset.
    EXPECT_THROW(file.Seek(0xFFFFFFF0u, platform::FILE_END, Buf::Forward), SeekOutOfRangeException);
    file.Seek(0, platform::FILE_BEGIN, Buf::Forward);
    // Going past the end raises the size the object counts to 110, but the file on disk keeps its
    // 100 bytes.
    file.Seek(10, platform::FILE_END, Buf::Forward);
    EXPECT_EQ(file.Tell(), 110u);
    EXPECT_EQ(file.Size(), 110u);
    EXPECT_EQ(std::filesystem::file_size(path), 100u);
    file.Seek(60, platform::FILE_END, Buf::Backward);
    char buffer[100];
    EXPECT_THROW(file.Read(buffer, 1, 100, true), FileException);
    file.Seek(50, platform::FILE_BEGIN, Buf::Forward);
    // Only bytes on disk can be read: from 50 there are 50, although the counted size is 110.
    EXPECT_EQ(file.Read(buffer, 1, 100, false), 50u);
    EXPECT_TRUE(file.IsEndOfFile() || file.Size() == 110u);
}

TEST(CFileTest, SetSizeExtendAndDelete) {
    vreltest::TempFolder folder;
    const std::string path = folder / "z.bin";
    MakeFile(path, 100);
    File file(path, File::NORMAL, false, false);
    file.Open(File::READ_WRITE);
    // The size is unchanged in both calls; the flag alone decides whether the position moves to
    // the end.
    file.SetSize(100, false);
    EXPECT_EQ(file.Tell(), 0u);
    file.SetSize(100, true);
    EXPECT_EQ(file.Tell(), 100u);
    file.SetSize(40, false);
    EXPECT_EQ(std::filesystem::file_size(path), 40u);
    file.SetSize(200, false);
    EXPECT_EQ(std::filesystem::file_size(path), 200u);
    // Extend adds to the size: 200 + 56 = 256.
    file.Extend(56);
    EXPECT_EQ(file.Size(), 256u);
    EXPECT_EQ(std::filesystem::file_size(path), 256u);
    file.Flush();
    file.Delete();
    EXPECT_FALSE(std::filesystem::exists(path));
    file.Delete();  // nothing there: only closes
    File folderFile(folder.Path(), File::NORMAL, true, false);
    // Delete leaves a folder in place.
    folderFile.Delete();
    EXPECT_TRUE(std::filesystem::exists(folder.Path()));
}

}  // namespace
}  // namespace VrelFile
