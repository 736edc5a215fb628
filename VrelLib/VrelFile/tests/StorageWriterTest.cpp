// The compound-document writer: what it writes opens again through the reader with every
// storage, stream and class identifier; the sibling trees, the mini stream, large streams and
// the DIFAT of a large document; names that cannot be members are refused.
#include "VrelFile/StorageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "vreltest/TempFolder.h"

namespace {

using VrelFile::MemoryBuffer;
using VrelFile::OLE::Storage;
using VrelFile::OLE::StorageWriter;

std::string Text(MemoryBuffer& buffer) {
    std::string text;
    buffer.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
    buffer.Copy(text, buffer.Size());
    return text;
}

std::string Written(const StorageWriter& writer) {
    MemoryBuffer out(65536);
    EXPECT_TRUE(writer.Write(out));
    return Text(out);
}

std::string StreamText(const Storage& storage, const Vrel::WString& name) {
    MemoryBuffer out;
    storage.ReadStream(name, out);
    return Text(out);
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

TEST(StorageWriterTest, AWrittenDocumentOpensWithItsMembersAndClass) {
    StorageWriter writer;
    const std::string small = "small stream";
    const std::string edge(4095, 's');  // the last size kept in the mini stream
    std::string large(10000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>(i * 7);
    }
    ASSERT_NE(writer.AddStream(StorageWriter::ROOT, u"Small", small.data(), small.size()),
              StorageWriter::NONE);
    ASSERT_NE(writer.AddStream(StorageWriter::ROOT, u"Edge", edge.data(), edge.size()),
              StorageWriter::NONE);
    ASSERT_NE(writer.AddStream(StorageWriter::ROOT, u"Large", large.data(), large.size()),
              StorageWriter::NONE);
    ASSERT_NE(writer.AddStream(StorageWriter::ROOT, u"Empty", nullptr, 0), StorageWriter::NONE);
    const std::uint32_t sub = writer.AddStorage(StorageWriter::ROOT, u"Sub");
    ASSERT_NE(sub, StorageWriter::NONE);
    const std::uint32_t deeper = writer.AddStorage(sub, u"Deeper");
    ASSERT_NE(writer.AddStream(deeper, u"Leaf", "leaf", 4), StorageWriter::NONE);
    const unsigned char clsid[16] = {0x0B, 0x0D, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    ASSERT_TRUE(writer.SetClassId(StorageWriter::ROOT, clsid));

    const std::string bytes = Written(writer);
    ASSERT_EQ(bytes.size() % 512, 0u);
    // The root entry (the directory's first) carries the class identifier.
    const std::uint32_t directory = U32(bytes, 48);
    EXPECT_EQ(std::memcmp(bytes.data() + (directory + 1) * 512 + 80, clsid, 16), 0);

    vreltest::TempFolder temp;
    MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 4096);
    Storage root(temp.Path(), source);
    EXPECT_EQ(root.Streams().size(), 4u);
    EXPECT_EQ(StreamText(root, u"Small"), small);
    EXPECT_EQ(StreamText(root, u"Edge"), edge);
    EXPECT_EQ(StreamText(root, u"Large"), large);
    EXPECT_EQ(StreamText(root, u"Empty"), "");
    const auto opened = root.OpenStorage(u"Sub");
    EXPECT_EQ(StreamText(*opened->OpenStorage(u"Deeper"), u"Leaf"), "leaf");
}

TEST(StorageWriterTest, ManySiblingsAndALargeDocumentAreAllFound) {
    StorageWriter writer;
    // Names of every length order, so that the sibling tree has several levels.
    std::vector<Vrel::WString> names;
    for (int i = 0; i < 40; ++i) {
        Vrel::WString name = u"__substg1.0_";
        for (int d = 0; d <= i % 5; ++d) {
            name += static_cast<char16_t>(u'A' + (i + d) % 26);
        }
        name += static_cast<char16_t>(u'0' + i / 10);
        name += static_cast<char16_t>(u'0' + i % 10);
        names.push_back(name);
        const std::string data = "value " + std::to_string(i);
        ASSERT_NE(writer.AddStream(StorageWriter::ROOT, name, data.data(), data.size()),
                  StorageWriter::NONE);
    }
    // Past 109 FAT sectors (about 7 MB), the FAT sectors are listed in a DIFAT sector.
    const std::string huge(8 * 1024 * 1024, 'h');
    ASSERT_NE(writer.AddStream(StorageWriter::ROOT, u"Huge", huge.data(), huge.size()),
              StorageWriter::NONE);
    const std::string bytes = Written(writer);
    EXPECT_EQ(U32(bytes, 72), 1u);  // DIFAT sectors

    vreltest::TempFolder temp;
    MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
    Storage root(temp.Path(), source);
    EXPECT_EQ(root.Streams().size(), names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(StreamText(root, names[i]), "value " + std::to_string(i)) << i;
    }
    EXPECT_EQ(StreamText(root, u"Huge"), huge);
}

TEST(StorageWriterTest, MembersThatCannotBeAddedAreRefused) {
    StorageWriter writer;
    const std::uint32_t stream = writer.AddStream(StorageWriter::ROOT, u"Data", "x", 1);
    ASSERT_NE(stream, StorageWriter::NONE);
    const Vrel::WString tooLong(32, u'n');
    const struct {
        std::uint32_t parent;
        Vrel::WString name;
    } cases[] = {
        {StorageWriter::ROOT, u""},
        {StorageWriter::ROOT, tooLong},
        {StorageWriter::ROOT, u"a/b"},
        {StorageWriter::ROOT, u"a:b"},
        {StorageWriter::ROOT, u"a!b"},
        {StorageWriter::ROOT, u"a\\b"},
        {StorageWriter::ROOT, u"DATA"},  // taken: names compare ignoring case
        {stream, u"Inside"},             // a stream holds no members
        {99, u"Orphan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writer.AddStorage(c.parent, c.name), StorageWriter::NONE);
        EXPECT_EQ(writer.AddStream(c.parent, c.name, "y", 1), StorageWriter::NONE);
    }
    EXPECT_NE(writer.AddStorage(StorageWriter::ROOT, Vrel::WString(31, u'n')), StorageWriter::NONE);
    const unsigned char clsid[16] = {};
    EXPECT_FALSE(writer.SetClassId(stream, clsid));
    EXPECT_FALSE(writer.SetClassId(99, clsid));
}

}  // namespace
