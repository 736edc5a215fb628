// Crafted compound documents and property sets (fuzz/corpus/crafted-*, made by
// tools/testdata/crafted/make-crafted-documents.py) whose naive reading costs far more than
// their size: each is read with a bounded number of bytes taken from its source, and files a
// bounded amount of text. The office fixtures show what real documents need.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

#include "CompoundDocumentHarness.h"
#include "VrelBase/BinaryStreamBufWrapper.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/PropertyStorage.h"
#include "VrelFile/Storage.h"
#include "vrelfiletest/CompoundFileBuilder.h"
#include "vreltest/TempFolder.h"

namespace {

using VrelFile::OLE::PropertyStorage;

// Counts the bytes read from the buffer it wraps: the work of a reader that reads its input
// once is about the input's size.
class CountingBuf : public Vrel::BinaryStreamBufWrapper {
public:
    explicit CountingBuf(Vrel::BinaryStreamBuf& inner) : BinaryStreamBufWrapper(inner) {}
    std::uint64_t read = 0;

protected:
    unsigned vGet(void* data, unsigned size) override {
        return Count(BinaryStreamBufWrapper::vGet(data, size));
    }
    unsigned vCopy(Vrel::WString& destination, unsigned bytes) override {
        return Count(BinaryStreamBufWrapper::vCopy(destination, bytes));
    }
    unsigned vCopy(std::string& destination, unsigned bytes) override {
        return Count(BinaryStreamBufWrapper::vCopy(destination, bytes));
    }
    unsigned vCopy(Vrel::BaseBinaryStreamBuf& destination, unsigned bytes) override {
        return Count(BinaryStreamBufWrapper::vCopy(destination, bytes));
    }

private:
    unsigned Count(unsigned bytes) {
        read += bytes;
        return bytes;
    }
};

struct Reading {
    std::uint64_t size = 0;
    std::uint64_t read = 0;  // bytes taken from the source
    std::uint64_t text = 0;  // UTF-16 units of every value filed
    std::size_t properties = 0;
};

std::uint64_t TextOf(const PropertyStorage::MergedMap& merged) {
    std::uint64_t text = 0;
    for (const auto& [name, value] : merged) {
        text += value.AsWString().size();
    }
    return text;
}

Reading ReadPropertySet(const std::string& bytes) {
    VrelFile::StaticMemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()));
    CountingBuf counted(source);
    const PropertyStorage properties(counted);
    PropertyStorage::MergedMap merged;
    properties.Properties(merged);
    return {bytes.size(), counted.read, TextOf(merged), merged.size()};
}

Reading ReadDocumentProperties(const std::string& bytes, const std::string& temp) {
    VrelFile::StaticMemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()));
    CountingBuf counted(source);
    const VrelFile::OLE::Storage root(temp, counted);
    PropertyStorage::MergedMap merged;
    root.Properties(merged);
    return {bytes.size(), counted.read, TextOf(merged), merged.size()};
}

std::string Corpus(const std::string& name) {
    return oletest::ReadFile(std::string(VREL_FUZZ_CORPUS) + "/" + name);
}

// Bytes read: at most `perByte` times the input (and a constant), and the text filed: at most
// two units per byte.
void ExpectBounded(const Reading& reading, const std::string& name, std::uint64_t perByte = 2) {
    EXPECT_LE(reading.read, perByte * reading.size + (perByte > 2 ? 65536 : 0)) << name;
    EXPECT_LE(reading.text, 2 * reading.size + 4096) << name;
}

TEST(CraftedDocumentTest, PropertySetsAreReadWithinTheirSize) {
    struct Case {
        const char* name;
        std::uint64_t readsPerByte;
        std::size_t properties;  // at least
    };
    // Sections that overlap are each read anew: that work is cut off at 16 bytes a byte (the
    // last input is one the fuzz target found taking seconds).
    const Case cases[] = {{"crafted-shared-value.props", 2, 2},
                          {"crafted-long-vector-text.props", 2, 1},
                          {"crafted-overlapping-sections.props", 17, 0},
                          {"crafted-shared-dictionary.props", 2, 600},
                          {"fuzz-timeout-dictionary.props", 17, 0}};
    for (const Case& c : cases) {
        const Reading reading = ReadPropertySet(Corpus(c.name));
        ExpectBounded(reading, c.name, c.readsPerByte);
        EXPECT_GE(reading.properties, c.properties) << c.name << ": the properties are still read";
    }
}

TEST(CraftedDocumentTest, CompoundDocumentsAreReadWithinTheirSize) {
    vreltest::TempFolder temp;
    for (const char* name : {"crafted-shared-stream.doc", "crafted-shared-children.doc"}) {
        const Reading reading = ReadDocumentProperties(Corpus(name), temp.Path());
        ExpectBounded(reading, name);
        EXPECT_GE(reading.properties, 1u) << name << ": the shared stream is read once";
    }
}

// What every walk over one document may cost: 64 MB and 16 bytes a byte of its size.
std::uint64_t WalkBudget(const std::string& bytes) {
    return (64ull << 20) + 16 * bytes.size();
}

// Storages opened one by one, each of whose member trees is the whole chain of 4,000 storages:
// each opening listed every storage again (16 million items, 10 seconds and most of a GB for
// half a megabyte), in the fuzz target's own walk too.
TEST(CraftedDocumentTest, StoragesOpenedOneByOneAreListedWithinTheDocumentsSize) {
    constexpr std::uint32_t kStorages = 4000;
    std::vector<oletest::Entry> entries{{u"Root Entry", 5, oletest::kNone, oletest::kNone, 1}};
    for (std::uint32_t i = 1; i <= kStorages; ++i) {
        const std::u16string name{u'S', static_cast<char16_t>(u'A' + i % 26)};
        entries.emplace_back(name, 1, oletest::kNone, i < kStorages ? i + 1 : oletest::kNone, 1);
    }
    const std::string bytes = oletest::Build(entries, 12);
    vreltest::TempFolder temp;
    VrelFile::StaticMemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()));
    std::uint64_t listed = 0;
    bool refused = false;
    try {
        const VrelFile::OLE::Storage root(temp.Path(), source);
        listed += root.Storages().size();
        std::set<std::uint32_t> opened;
        std::deque<std::uint32_t> queue;
        for (const auto& item : root.Storages()) {
            queue.push_back(item.entry);
        }
        // Every storage lists every other, so each can be opened from the root.
        while (!queue.empty()) {
            const std::uint32_t entry = queue.front();
            queue.pop_front();
            if (opened.insert(entry).second) {
                listed += root.OpenStorage(entry)->Storages().size();
            }
        }
    } catch (const VrelFile::OLE::CorruptedStorageOLEException&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(listed, WalkBudget(bytes) / 256);
    fuzzharness::ReadDocument(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              temp.Path());
}

// Thousands of streams whose chains are one chain of 64 KB: each was read whole.
TEST(CraftedDocumentTest, StreamsThatShareAChainAreReadWithinTheDocumentsSize) {
    constexpr std::uint32_t kStreams = 3000;
    std::vector<oletest::Entry> entries{{u"Root Entry", 5, oletest::kNone, oletest::kNone, 1}};
    for (std::uint32_t i = 1; i <= kStreams; ++i) {
        entries.emplace_back(u"T", 2, oletest::kNone, i < kStreams ? i + 1 : oletest::kNone,
                             oletest::kNone, i == 1 ? std::string(65536, 'x') : std::string());
    }
    std::string bytes = oletest::Build(entries, 12);
    const std::size_t first = oletest::EntryOffset(1, 4096);
    for (std::uint32_t i = 2; i <= kStreams; ++i) {
        const std::size_t at = oletest::EntryOffset(i, 4096);
        bytes.replace(at + 116, 8, bytes, first + 116, 8);
    }
    vreltest::TempFolder temp;
    VrelFile::StaticMemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()));
    CountingBuf counted(source);
    bool refused = false;
    try {
        const VrelFile::OLE::Storage root(temp.Path(), counted);
        ASSERT_EQ(root.Streams().size(), kStreams);
        fuzzharness::ReadEveryStream(root, temp.Path());
    } catch (const VrelFile::OLE::CorruptedStorageOLEException&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(counted.read, WalkBudget(bytes) + bytes.size());  // and the directory, once
}

// A vector's text is cut at two units per byte it took; shorter text is whole.
TEST(CraftedDocumentTest, JoinedVectorTextIsCutAtTwoUnitsPerByte) {
    const std::string bytes = Corpus("crafted-long-vector-text.props");
    VrelFile::StaticMemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()));
    const PropertyStorage properties(source);
    PropertyStorage::NumberedMap numbered;
    PropertyStorage::NamedMap named;
    properties.Properties(numbered, named);
    ASSERT_EQ(numbered.count(PropertyStorage::Title), 1u);
    const Vrel::WString title = numbered.at(PropertyStorage::Title).AsWString();
    // The value: a vector of 64 vectors of 240 numbers; 8 bytes of type and count each.
    const std::size_t consumed = 8 + 64 * (8 + 2 * 240);
    EXPECT_EQ(title.size(), 2 * consumed);
    EXPECT_EQ(title.substr(0, 14), u"-32768\r\n-32768");
}

// Real documents are read whole, once.
TEST(CraftedDocumentTest, OfficeDocumentsReadTheirBytesOnce) {
    vreltest::TempFolder temp;
    for (const char* name : {"properties.doc", "properties.xls", "properties.ppt"}) {
        const Reading reading = ReadDocumentProperties(oletest::OfficeFixture(name), temp.Path());
        EXPECT_LE(reading.read, reading.size) << name;
        EXPECT_GE(reading.properties, 5u) << name;
    }
}

}  // namespace
