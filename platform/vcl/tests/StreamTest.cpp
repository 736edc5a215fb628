/*
 * Checks reading, writing and seeking in a memory stream, and that a file stream's contents and
 * open errors come out as expected.
 */
#include "vcl/Stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vcl/Exception.h"

namespace vcl {
namespace {

TEST(MemoryStreamTest, ReadsAndWritesAtThePosition) {
    TMemoryStream stream;
    stream.WriteBuffer("hello", 5);
    stream.SetPosition(1);
    stream.WriteBuffer("EL", 2);
    EXPECT_EQ(stream.GetSize(), 5);
    stream.SetPosition(0);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 5);
    EXPECT_STREQ(buffer, "hELlo");
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.SetPosition(3);
    // Two bytes remain from position 3: Read would return fewer, ReadBuffer throws instead.
    EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
    stream.Seek(10, TSeekOrigin::soBeginning);
    EXPECT_EQ(stream.Read(buffer, 1), 0);
}

TEST(FileStreamTest, CreatesReadsAndReportsMissingFiles) {
    std::string path = testing::TempDir() + "vcl-file-stream-test.bin";
    {
        TFileStream file(path, fmCreate);
        file.WriteBuffer("abcdef", 6);
        // Cuts the six written bytes to "abcd" before the block closes the file for the copy.
        file.SetSize(4);
    }
    TMemoryStream copy;
    copy.LoadFromFile(path);
    EXPECT_EQ(std::string(static_cast<char*>(copy.Memory()), 4), "abcd");
    // Removed so that the next open meets a missing file.
    std::remove(path.c_str());
    try {
        TFileStream missing(path, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\"");
    }
}

}  // namespace
}  // namespace vcl
