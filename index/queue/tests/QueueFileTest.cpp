/*
 * Checks the byte format of the saved execution queue, from the plain filer stream up to the
 * compressed file on disk. Two lists of operations, active and pending, are written into a memory
 * stream, and the resulting bytes are compared with hand-built strings or read back into fresh
 * lists. The compressed layer is checked on its own and then together with saving and loading in a
 * scratch folder. The damage tests feed cut or altered bytes to the readers and expect a refusal,
 * while an entry of an unknown class is expected to be skipped. Reading depends on the test
 * operation class being registered first.
 */
#include "queue/QueueFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "QueueTestSupport.h"
#include "Zem/ErrorLog.h"

namespace IndexEngine::testing {
namespace {

// Builds a length-prefixed text as the stream stores it: Str("OFSS") gives the byte 4 and then the
// four letters. The length has a single byte, so the text must stay below 256 characters.
std::string Str(const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
}

// Gives nine bytes: the tag \x11 and then the raw double. It closes an entry, after the zero byte
// that ends the property list.
std::string Date(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);  // the host is little-endian (x86-64)
    return "\x11" + bytes;
}

// The write leaves the position at the end of the stream, so it must go back to 0 before the bytes
// can be read out.
std::string FilerBytes(const TExecutionList& active, const TExecutionList& pending) {
    vcl::TMemoryStream stream;
    WriteQueueStream(stream, active, pending);
    std::string bytes(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.SetPosition(0);
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

class QueueFileTest : public ::testing::Test {
protected:
    // The reader creates operations from the class name in the stream, so TTestOperation has to be
    // registered before a test loads anything. This runs once per test, so registering again must
    // do no harm.
    void SetUp() override { RegisterTestOperations(); }
};

TEST_F(QueueFileTest, FilerStreamByteForByte) {
    TActiveExecutionList active;
    TPendingExecutionList pending;
    active.AddEntry({new TTestOperation("a", TopicBit(otFiles)), 0});
    pending.AddEntry({new TTestOperation("b", 0, iopHigh), 46000.5});
    // Properties that hold their default are absent: "a" has normal priority and one run, so just
    // Topics and Name appear, while "b" also carries Priority. Topics is written even when the set
    // is empty, and the properties of the base class come before Name. Zero bytes are added as
    // std::string(1, '\0') because a plain literal would end at them.
    const std::string expected =
        std::string("TPF0") + "\x06" + Str("OFSS") + "\x02\x04" + "\x01" +
        ("\x06" + Str("TTestOperation") + "\x01" + Str("Topics") + "\x0B" + Str("otFiles") +
         std::string(1, '\0') + Str("Name") + "\x06" + Str("a") + std::string(1, '\0') + Date(0)) +
        std::string(1, '\0') + "\x01" +
        ("\x06" + Str("TTestOperation") + "\x01" + Str("Topics") + "\x0B" + std::string(1, '\0') +
         Str("Priority") + "\x07" + Str("iopHigh") + Str("Name") + "\x06" + Str("b") +
         std::string(1, '\0') + Date(46000.5)) +
        std::string(1, '\0');
    EXPECT_EQ(FilerBytes(active, pending), expected);
}

TEST_F(QueueFileTest, FileIsTheHeaderAndALevelOneZlibStream) {
    const std::string filer = "TPF0 some filer bytes, repeated repeated repeated";
    const std::string file = EncodeQueueFile(filer);
    // Stops the test here if the file is too short, since the checks below index bytes 4 and 5.
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(file.substr(0, 4), std::string("ZS\x01\x00", 4));
    // zlib header: deflate, 32 KB window, level 1 ("fastest": FLEVEL 0).
    EXPECT_EQ(static_cast<unsigned char>(file[4]), 0x78);
    // The low five bits make the two header bytes, read as the number 0x7801, a multiple of 31 (31
    // * 991), as zlib demands. The top two bits hold the level and are zero.
    EXPECT_EQ(static_cast<unsigned char>(file[5]), 0x01);
    std::string decoded;
    std::string error;
    ASSERT_TRUE(DecodeQueueFile(file, decoded, error)) << error;
    EXPECT_EQ(decoded, filer);
    // A file without the header is the filer stream itself.
    ASSERT_TRUE(DecodeQueueFile(filer, decoded, error));
    EXPECT_EQ(decoded, filer);
}

TEST_F(QueueFileTest, RoundTripKeepsPropertiesTimesAndOrder) {
    TScratchFolder folder("roundtrip");
    TActiveExecutionList active;
    TPendingExecutionList pending;
    auto* high = new TTestOperation("high", TopicBit(otEMails), iopHigh, "key-high");
    // Three differs from the default of 1, so the value has to travel through the file; a default
    // would come back right even if it were lost.
    high->SetRuns(3);
    active.AddEntry({high, 7});
    active.AddEntry({new TTestOperation("normal", TopicBit(otEMails)), 9});
    // A quarter is exact in binary, so the time can be compared for equality after loading.
    pending.AddEntry({new TTestOperation("soon", TopicBit(otFiles), iopLow, "key-soon"), 46000.25});
    std::string error;
    ASSERT_TRUE(SaveQueueFileBytes(platform::PosixFileEnv(), folder.Path() + kQueueFileName,
                                   EncodeQueueFile(FilerBytes(active, pending)), error))
        << error;
    // The temporary file must be gone once the save has succeeded.
    EXPECT_FALSE(FileExists(folder.Path() + kQueueFileName + kQueueTempSuffix));

    TActiveExecutionList active2;
    TPendingExecutionList pending2;
    ASSERT_EQ(LoadQueueFile(platform::PosixFileEnv(), folder.Path() + kQueueFileName, active2,
                            pending2, error),
              TQueueFileRead::kRead)
        << error;
    // A fatal check, because the entries are indexed right after it.
    ASSERT_EQ(active2.Count(), 2);
    auto* first = static_cast<TTestOperation*>(active2.Entry(0).operation);
    EXPECT_EQ(first->GetName(), "high");
    EXPECT_EQ(first->GetPriority(), iopHigh);
    EXPECT_EQ(first->GetRuns(), 3);
    EXPECT_EQ(active2.Entry(0).time, 7);
    // The normal priority is not in the stream, so this shows that a property left out comes back
    // as its default.
    EXPECT_EQ(static_cast<TTestOperation*>(active2.Entry(1).operation)->GetPriority(), iopNormal);
    ASSERT_EQ(pending2.Count(), 1);
    EXPECT_EQ(pending2.Entry(0).time, 46000.25);
    EXPECT_TRUE(pending2.ContainsKeyOf(*pending.Entry(0).operation)) << "key index rebuilt";
    // Writing the loaded lists again covers what the single checks above leave out, such as the
    // keys and topics.
    EXPECT_EQ(FilerBytes(active2, pending2), FilerBytes(active, pending));
}

// An absent file has its own result, so that a caller can tell a first start from a queue that was
// read.
TEST_F(QueueFileTest, MissingFile) {
    TScratchFolder folder("missing");
    TActiveExecutionList active;
    TPendingExecutionList pending;
    std::string error;
    EXPECT_EQ(LoadQueueFile(platform::PosixFileEnv(), folder.Path() + "nothing.dat", active,
                            pending, error),
              TQueueFileRead::kMissing);
}

// An entry of a class that no longer exists costs that entry only, not the whole queue.
TEST_F(QueueFileTest, UnknownClassIsSkippedWithALogLine) {
    // The values have different shapes, so the skipping code must know the length of each: Depth
    // has four bytes after its tag, When has ten, Flag has none and Nested is a list with its own
    // end. The Folder bytes are given with their length of 8 since they contain zeros, and are
    // split into pieces so that the b is not taken as a further digit of \x00.
    const std::string vanished =
        "\x06" + Str("TVanishedOperation") + "\x01" + Str("Topics") + "\x0B" + Str("otMusic") +
        std::string(1, '\0') + Str("Folder") + "\x12" +
        std::string(
            "\x02\x00\x00\x00"
            "a\x00"
            "b\x00",
            8) +
        Str("Depth") + "\x04" + std::string("\x10\x00\x00\x00", 4) + Str("Nested") +
        "\x01\x02\x05" + std::string(1, '\0') + Str("When") + "\x05" + std::string(10, '\0') +
        Str("Kind") + "\x07" + Str("xyz") + Str("Flag") + "\x09" + std::string(1, '\0') + Date(3);
    // Stands directly behind the vanished entry, so it is read correctly only if the skip ended on
    // the exact byte.
    const std::string known = "\x06" + Str("TTestOperation") + "\x01" + Str("Topics") + "\x0B" +
                              std::string(1, '\0') + Str("Name") + "\x06" + Str("kept") +
                              std::string(1, '\0') + Date(4);
    const std::string filer = std::string("TPF0") + "\x06" + Str("OFSS") + "\x02\x04" + "\x01" +
                              vanished + known + std::string(1, '\0') + "\x01" + vanished +
                              std::string(1, '\0');
    vcl::TMemoryStream stream;
    stream.Write(filer.data(), static_cast<std::int32_t>(filer.size()));
    stream.SetPosition(0);
    TActiveExecutionList active;
    TPendingExecutionList pending;
    std::string error;
    std::int32_t skipped = 0;
    // The log count may already hold lines from elsewhere in the process, so the test compares the
    // growth. The vanished entry occurs once in each list, which makes two skips and two lines.
    const std::int32_t logged = Zem::GetErrorLogCount();
    ASSERT_TRUE(ReadQueueStream(stream, active, pending, error, skipped)) << error;
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(Zem::GetErrorLogCount(), logged + 2);
    ASSERT_EQ(active.Count(), 1);
    EXPECT_EQ(static_cast<TTestOperation*>(active.Entry(0).operation)->GetName(), "kept");
    EXPECT_EQ(pending.Count(), 0);
}

TEST_F(QueueFileTest, EveryTruncationAndABadHeaderLoadNothing) {
    TActiveExecutionList active;
    TPendingExecutionList pending;
    for (int i = 0; i < 3; ++i) {
        active.AddEntry({new TTestOperation("op" + std::to_string(i), TopicBit(otFiles)), i * 1.0});
    }
    pending.AddEntry({new TTestOperation("later", 0, iopHigh, "k"), 46001.0});
    const std::string filer = FilerBytes(active, pending);
    // Tries each proper prefix, from no bytes up to one byte short. Even the last one must fail,
    // because the missing byte is the zero that ends the pending list.
    for (std::size_t size = 0; size < filer.size(); ++size) {
        vcl::TMemoryStream stream;
        stream.Write(filer.data(), static_cast<std::int32_t>(size));
        stream.SetPosition(0);
        TActiveExecutionList a;
        TPendingExecutionList p;
        std::string error;
        std::int32_t skipped = 0;
        EXPECT_FALSE(ReadQueueStream(stream, a, p, error, skipped)) << size;
        // A cut behind complete entries must not leave those entries in the lists: loading is all
        // or nothing.
        EXPECT_EQ(a.Count() + p.Count(), 0) << size;
    }
    struct Case {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"tag case", std::string("TPF0") + "\x06" + Str("ofss") + "\x02\x04\x01\x00\x01\x00"},
        {"version", std::string("TPF0") + "\x06" + Str("OFSS") + "\x02\x05\x01\x00\x01\x00"},
        {"signature", std::string("TPF1") + "\x06" + Str("OFSS") + "\x02\x04\x01\x00\x01\x00"},
    };
    for (const auto& c : bad) {
        vcl::TMemoryStream stream;
        stream.Write(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
        stream.SetPosition(0);
        TActiveExecutionList a;
        TPendingExecutionList p;
        std::string error;
        std::int32_t skipped = 0;
        EXPECT_FALSE(ReadQueueStream(stream, a, p, error, skipped)) << c.what;
    }
    // A compressed file cut anywhere after its header is damaged too.
    const std::string file = EncodeQueueFile(filer);
    // Starts at 5 so that the four header bytes and at least one byte of the zlib stream remain;
    // input without the header would be passed through as a filer stream. The longest cuts lose
    // just part of the closing checksum, which must be noticed although the data itself is
    // complete.
    for (std::size_t size = 5; size < file.size(); ++size) {
        std::string decoded;
        std::string error;
        EXPECT_FALSE(DecodeQueueFile(file.substr(0, size), decoded, error)) << size;
    }
}

}  // namespace
}  // namespace IndexEngine::testing
