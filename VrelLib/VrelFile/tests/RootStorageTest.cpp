// The compound-file engine: real office documents against olefile's reading of them, header
// checks, and damaged documents (truncated, looping chains, bad tables, huge counts).
#include "VrelFile/RootStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "vrelfiletest/CompoundFileBuilder.h"
#include "vreltest/TempFolder.h"

namespace {

using oletest::Entry;
using oletest::kEnd;
using oletest::kNone;
using VrelFile::MemoryBuffer;
using VrelFile::OLE::Storage;

MemoryBuffer BufferOf(const std::string& bytes) {
    return MemoryBuffer(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
}

std::string ReadAll(const Storage& storage, std::uint32_t entry) {
    MemoryBuffer out;
    storage.ReadStream(entry, out);
    std::string text;
    out.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
    out.Copy(text, out.Size());
    return text;
}

// The name field of the summary stream's directory entry, as stored.
std::string SummaryEntryName() {
    std::string name;
    for (const char16_t unit : std::u16string(u"\x05SummaryInformation")) {
        name += static_cast<char>(unit & 0xFF);
        name += static_cast<char>(unit >> 8);
    }
    return name;
}

std::u16string Names(const std::vector<Storage::Item>& items) {
    std::u16string names;
    for (const auto& item : items) {
        names += item.name + u"|";
    }
    return names;
}

class RootStorageTest : public ::testing::Test {
protected:
    vreltest::TempFolder m_temp;
};

TEST_F(RootStorageTest, OfficeDocumentsListAndReadWhatOlefileReads) {
    for (const char* fixture : {"properties.doc", "properties.xls", "properties.ppt"}) {
        const std::string bytes = oletest::OfficeFixture(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        MemoryBuffer source = BufferOf(bytes);
        Storage root(m_temp.Path(), source);
        EXPECT_EQ(root.Name(), u"Root Entry");
        EXPECT_TRUE(root.Storages().empty()) << fixture;
        const auto recorded = oletest::RecordedStreams(fixture);
        ASSERT_EQ(root.Streams().size(), recorded.size()) << fixture;
        for (const auto& expected : recorded) {
            bool listed = false;
            for (const auto& item : root.Streams()) {
                if (item.name == expected.name) {
                    listed = true;
                    EXPECT_EQ(item.size, expected.size) << fixture;
                    EXPECT_EQ(ReadAll(root, item.entry).size(), expected.size) << fixture;
                }
            }
            EXPECT_TRUE(listed) << fixture;
        }
        // Property sets start with their byte-order mark; the ppt's summary (a large
        // thumbnail) comes from regular sectors, the others from the mini stream.
        MemoryBuffer summary;
        root.ReadStream(u"\x05SummaryInformation", summary);
        char mark[2] = {};
        summary.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
        summary.Read(mark, 2);
        EXPECT_EQ(static_cast<unsigned char>(mark[0]), 0xFE) << fixture;
        EXPECT_EQ(static_cast<unsigned char>(mark[1]), 0xFF) << fixture;
    }
}

TEST_F(RootStorageTest, TheBetaSignatureReadsAlike) {
    std::string bytes = oletest::OfficeFixture("properties.doc");
    MemoryBuffer plainSource = BufferOf(bytes);
    Storage plain(m_temp.Path(), plainSource);
    const unsigned char beta[] = {0x0E, 0x11, 0xFC, 0x0D, 0xD0, 0xCF, 0x11, 0xE0};
    bytes.replace(0, 8, reinterpret_cast<const char*>(beta), 8);
    MemoryBuffer betaSource = BufferOf(bytes);
    Storage other(m_temp.Path(), betaSource);
    ASSERT_EQ(Names(other.Streams()), Names(plain.Streams()));
    for (std::size_t i = 0; i < plain.Streams().size(); ++i) {
        EXPECT_EQ(ReadAll(other, other.Streams()[i].entry),
                  ReadAll(plain, plain.Streams()[i].entry));
    }
}

TEST_F(RootStorageTest, HeadersThatAreRefused) {
    enum Expect { kNotAStorage, kCorrupted };
    const struct {
        const char* name;
        std::size_t at;
        std::string bytes;
        Expect expect;
    } cases[] = {
        {"text signature", 0, "Document", kNotAStorage},
        {"byte-order mark", 28, "\xFF\xFE", kCorrupted},
        {"sector shift 8", 30, std::string("\x08\x00", 2), kCorrupted},
        {"sector shift 13", 30, std::string("\x0D\x00", 2), kCorrupted},
        {"mini sector shift 5", 32, std::string("\x05\x00", 2), kCorrupted},
        {"mini sector shift 10", 32, std::string("\x0A\x00", 2), kCorrupted},
    };
    for (const auto& c : cases) {
        std::string bytes = oletest::OfficeFixture("properties.xls");
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        MemoryBuffer source = BufferOf(bytes);
        if (c.expect == kNotAStorage) {
            EXPECT_THROW(Storage(m_temp.Path(), source), VrelFile::OLE::NotAStorageOLEException)
                << c.name;
        } else {
            EXPECT_THROW(Storage(m_temp.Path(), source),
                         VrelFile::OLE::CorruptedStorageOLEException)
                << c.name;
        }
    }
    MemoryBuffer tooShort = BufferOf(oletest::OfficeFixture("properties.xls").substr(0, 511));
    EXPECT_THROW(Storage(m_temp.Path(), tooShort), VrelFile::OLE::NotAStorageOLEException);
}

TEST_F(RootStorageTest, SectorsOf4096Bytes) {
    const std::string data(10000, 'q');
    const std::string bytes = oletest::Build(
        {{u"Root Entry", 5, kNone, kNone, 1}, {u"Big", 2, kNone, kNone, kNone, data}}, 12);
    MemoryBuffer source = BufferOf(bytes);
    Storage root(m_temp.Path(), source);
    ASSERT_EQ(root.Streams().size(), 1u);
    EXPECT_EQ(ReadAll(root, root.Streams()[0].entry), data);
}

// Damage made in the tables of a built document, and what can still be read.
TEST_F(RootStorageTest, DamagedChainsYieldWhatTheyHold) {
    std::string data;
    for (int i = 0; i < 5 * 512; ++i) {
        data += static_cast<char>('a' + i % 26);
    }
    const std::vector<Entry> entries = {{u"Root Entry", 5, kNone, kNone, 1},
                                        {u"Data", 2, kNone, kNone, kNone, data}};
    // The directory takes sector 1; the stream sectors 2 to 6.
    const struct {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        std::size_t expected;
    } cases[] = {
        {"chain loops back", oletest::FatOffset(4), 2, 3 * 512},
        {"chain loops on itself", oletest::FatOffset(2), 2, 512},
        {"chain leaves the table", oletest::FatOffset(3), 100000, 2 * 512},
        {"chain ends early", oletest::FatOffset(5), kEnd, 4 * 512},
        {"size beyond the chain", oletest::EntryOffset(1) + 120, 9 * 512, 5 * 512},
        {"size below the chain", oletest::EntryOffset(1) + 120, 700, 700},
        {"first sector outside", oletest::EntryOffset(1) + 116, 7000, 0},
        {"sector beyond the source", oletest::FatOffset(6), 60, 5 * 512},
    };
    for (const auto& c : cases) {
        std::string bytes = oletest::Build(entries);
        oletest::PutU32(bytes, c.at, c.value);
        if (std::string(c.name) == "sector beyond the source") {
            oletest::PutU32(bytes, oletest::EntryOffset(1) + 120, 6 * 512);
        }
        MemoryBuffer source = BufferOf(bytes);
        Storage root(m_temp.Path(), source);
        ASSERT_EQ(root.Streams().size(), 1u) << c.name;
        const std::string got = ReadAll(root, root.Streams()[0].entry);
        EXPECT_EQ(got, data.substr(0, c.expected)) << c.name;
    }
}

// The office presentation's summary stream (in regular sectors) with its FAT chain made to
// loop back after three sectors: those three sectors are read, then the read stops.
TEST_F(RootStorageTest, ARealChainMadeToLoopStops) {
    std::string bytes = oletest::OfficeFixture("properties.ppt");
    const std::string name = SummaryEntryName();
    std::size_t entry = 0;
    for (std::size_t at = 512; at + 128 <= bytes.size() && entry == 0; at += 128) {
        if (bytes.compare(at, name.size(), name) == 0) {
            entry = at;
        }
    }
    ASSERT_NE(entry, 0u);
    const std::uint32_t first = oletest::GetU32(bytes, entry + 116);
    // The FAT sector that holds the entry of sector first + 2, from the header's list.
    const std::uint32_t link = first + 2;
    const std::uint32_t fatSector = oletest::GetU32(bytes, 76 + 4 * (link / 128));
    const std::string original = bytes;
    oletest::PutU32(bytes, (fatSector + 1) * 512 + 4 * (link % 128), first);

    MemoryBuffer intactSource = BufferOf(original);
    Storage intact(m_temp.Path(), intactSource);
    MemoryBuffer source = BufferOf(bytes);
    Storage looping(m_temp.Path(), source);
    MemoryBuffer whole;
    MemoryBuffer cut;
    intact.ReadStream(u"\x05SummaryInformation", whole);
    looping.ReadStream(u"\x05SummaryInformation", cut);
    EXPECT_EQ(whole.Size(), 442816u);
    ASSERT_EQ(cut.Size(), 3u * 512);
    std::string head;
    std::string got;
    whole.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
    whole.Copy(head, 3 * 512);
    cut.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
    cut.Copy(got, 3 * 512);
    EXPECT_EQ(got, head);
}

// Whatever the damage, a document opens with an OLE error or reads at most what its entries
// declare: truncated at every sector, every header table field set to extremes.
TEST_F(RootStorageTest, DamagedOfficeDocumentsNeverReadBeyondTheirSize) {
    const std::string original = oletest::OfficeFixture("properties.doc");
    std::vector<std::string> damaged;
    for (std::size_t cut = 512; cut < original.size(); cut += 512) {
        damaged.push_back(original.substr(0, cut));
        damaged.push_back(original.substr(0, cut + 100));
    }
    const std::size_t fields[] = {44, 48, 56, 60, 64, 68, 76, 80};
    for (std::size_t at : fields) {
        for (std::uint32_t value : {0u, 1u, 0x7FFFFFFFu, kEnd, kNone}) {
            std::string bytes = original;
            oletest::PutU32(bytes, at, value);
            damaged.push_back(bytes);
        }
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        MemoryBuffer source = BufferOf(damaged[i]);
        try {
            Storage root(m_temp.Path(), source);
            for (const auto& item : root.Streams()) {
                EXPECT_LE(ReadAll(root, item.entry).size(), item.size) << i;
            }
        } catch (const VrelFile::OLE::OLEException&) {
        }
    }
}

// A FREE_SECT among the header's FAT sectors ends the FAT, and a count far above what the
// source holds is cut to the source: the document still reads.
TEST_F(RootStorageTest, HeaderFatListsAndHugeCounts) {
    const std::string data(3000, 'z');
    std::string bytes = oletest::Build(
        {{u"Root Entry", 5, kNone, kNone, 1}, {u"Data", 2, kNone, kNone, kNone, data}});
    oletest::PutU32(bytes, 44, 0xFFFFFFFFu);  // FAT sectors: clamped, then cut to the source
    oletest::PutU32(bytes, 64, 0xFFFFFFFFu);  // mini FAT sectors
    for (unsigned i = 1; i < 109; ++i) {
        oletest::PutU32(bytes, 76 + 4 * i, 0);  // the one FAT sector listed 109 times
    }
    oletest::PutU32(bytes, 68, 0);  // a DIFAT chain that is not one
    MemoryBuffer source = BufferOf(bytes);
    Storage root(m_temp.Path(), source);
    ASSERT_EQ(root.Streams().size(), 1u);
    EXPECT_EQ(ReadAll(root, root.Streams()[0].entry), data);

    oletest::PutU32(bytes, 76, 0xFFFFFFFFu);  // FREE_SECT first: no FAT at all
    MemoryBuffer noFat = BufferOf(bytes);
    Storage empty(m_temp.Path(), noFat);
    ASSERT_EQ(empty.Streams().size(), 1u);  // the first directory sector is still reached
    EXPECT_EQ(ReadAll(empty, empty.Streams()[0].entry), "");
}

TEST_F(RootStorageTest, SmallStreamsNeedTheMiniStream) {
    // With a cutoff of 4,096 a 100-byte stream is small; without a mini stream it is empty.
    const std::string bytes =
        oletest::Build({{u"Root Entry", 5, kNone, kNone, 1},
                        {u"Small", 2, kNone, kNone, kNone, std::string(100, 's')}},
                       9, 4096);
    MemoryBuffer source = BufferOf(bytes);
    Storage root(m_temp.Path(), source);
    ASSERT_EQ(root.Streams().size(), 1u);
    EXPECT_EQ(root.Streams()[0].size, 100u);
    EXPECT_EQ(ReadAll(root, root.Streams()[0].entry), "");
}

TEST_F(RootStorageTest, TheSiblingTreeIsWalkedWithoutAbsentEntries) {
    // 1 (A) has left 2 (no entry, hiding 3) and right 4 (D); 4 loops back to 1.
    std::vector<Entry> entries = {
        {u"Root Entry", 5, kNone, kNone, 1}, {u"A", 2, 2, 4, kNone, "a"},
        {u"B", 2, 3, kNone, kNone, "b"},     {u"C", 2, kNone, kNone, kNone, "c"},
        {u"D", 2, 1, 1, kNone, "d"},         {u"D", 2, kNone, kNone, kNone, "second d"}};
    entries[4].right = 5;
    std::string bytes = oletest::Build(entries);
    bytes[oletest::EntryOffset(2) + 66] = 0;  // B is no entry
    MemoryBuffer source = BufferOf(bytes);
    Storage root(m_temp.Path(), source);
    EXPECT_EQ(Names(root.Streams()), u"A|D|D|");
    MemoryBuffer first;
    root.ReadStream(u"D", first);
    EXPECT_EQ(first.Size(), 1u);  // the lower entry number
}

TEST_F(RootStorageTest, NamesAreCutAtTheirLength) {
    const std::u16string full(32, u'n');
    std::string bytes = oletest::Build({{u"Root Entry", 5, kNone, kNone, 1},
                                        {full, 2, 2, 3, kNone, "x"},
                                        {u"Short", 2, kNone, kNone, kNone, "y"},
                                        {u"Zeros", 2, kNone, kNone, kNone, "z"}});
    oletest::PutU16(bytes, oletest::EntryOffset(1) + 64, 200);  // no terminator stored
    oletest::PutU16(bytes, oletest::EntryOffset(2) + 64, 6);    // three units: "Sho"
    oletest::PutU16(bytes, oletest::EntryOffset(3) + 64, 0);    // empty: skipped
    MemoryBuffer source = BufferOf(bytes);
    Storage root(m_temp.Path(), source);
    EXPECT_EQ(Names(root.Streams()), full + u"|Sho|");
}

}  // namespace
