// Storages: members by entry number and by exact name, and the life of the shared root.
#include "VrelFile/Storage.h"

#include <gtest/gtest.h>

#include <string>

#include "CompoundFileBuilder.h"
#include "TempFolder.h"
#include "VrelFile/MemoryBuffer.h"

namespace {

using oletest::kNone;
using VrelFile::MemoryBuffer;
using VrelFile::OLE::Storage;

std::string Text(MemoryBuffer& buffer) {
    std::string text;
    buffer.SeekG(0, MemoryBuffer::Begin, MemoryBuffer::Forward);
    buffer.Copy(text, buffer.Size());
    return text;
}

class StorageTest : public ::testing::Test {
protected:
    StorageTest()
        : m_bytes(oletest::Build({{u"Root Entry", 5, kNone, kNone, 1},
                                  {u"Sub", 1, kNone, 2, 3},
                                  {u"Stream", 2, kNone, kNone, kNone, "root data"},
                                  {u"Inner", 2, kNone, 4, kNone, "inner data"},
                                  {u"Deeper", 1, kNone, kNone, 5},
                                  {u"Leaf", 2, kNone, kNone, kNone, "leaf"}})),
          m_source(m_bytes.data(), static_cast<unsigned>(m_bytes.size()), 4096) {}

    platformtest::TempFolder m_temp;
    std::string m_bytes;
    MemoryBuffer m_source;
};

TEST_F(StorageTest, MembersAreListedAndOpened) {
    Storage root(m_temp.Path(), m_source);
    ASSERT_EQ(root.Storages().size(), 1u);
    EXPECT_EQ(root.Storages()[0].name, u"Sub");
    EXPECT_EQ(root.Storages()[0].size, 0u);
    ASSERT_EQ(root.Streams().size(), 1u);
    EXPECT_EQ(root.Streams()[0].size, 9u);

    const auto sub = root.OpenStorage(u"Sub");
    EXPECT_EQ(sub->Name(), u"Sub");
    ASSERT_EQ(sub->Streams().size(), 1u);
    MemoryBuffer inner;
    sub->ReadStream(u"Inner", inner);
    EXPECT_EQ(Text(inner), "inner data");
    const auto deeper = sub->OpenStorage(sub->Storages()[0].entry);
    MemoryBuffer leaf;
    deeper->ReadStream(u"Leaf", leaf);
    EXPECT_EQ(Text(leaf), "leaf");
}

TEST_F(StorageTest, NamesMustMatchExactly) {
    Storage root(m_temp.Path(), m_source);
    MemoryBuffer out;
    EXPECT_THROW(root.ReadStream(u"stream", out), VrelFile::OLE::StreamNotFoundOLEException);
    EXPECT_THROW(root.ReadStream(u"Sub", out), VrelFile::OLE::StreamNotFoundOLEException);
    EXPECT_THROW(root.OpenStorage(u"Stream"), VrelFile::OLE::StorageNotFoundOLEException);
    EXPECT_THROW(root.OpenStorage(u"sub"), VrelFile::OLE::StorageNotFoundOLEException);
    EXPECT_THROW(root.OpenStorage(2), VrelFile::OLE::StorageNotFoundOLEException);
    EXPECT_EQ(out.Size(), 0u);
}

TEST_F(StorageTest, ReadingByEntryNumberAppends) {
    Storage root(m_temp.Path(), m_source);
    MemoryBuffer out;
    out.Write(">", 1);
    root.ReadStream(root.Streams()[0].entry, out);
    root.ReadStream(root.Storages()[0].entry, out);  // a storage has no data
    root.ReadStream(5, out);                         // not a member, read all the same
    root.ReadStream(77, out);                        // no entry
    EXPECT_EQ(Text(out), ">root dataleaf");
}

TEST_F(StorageTest, AMemberOutlivesTheStorageItCameFrom) {
    Vrel::SmartPtr<Storage> sub;
    {
        Vrel::SmartPtr<Storage> root(new Storage(m_temp.Path(), m_source));
        sub = root->OpenStorage(u"Sub");
    }
    EXPECT_EQ(sub->NbRef(), 1);
    MemoryBuffer inner;
    sub->ReadStream(u"Inner", inner);
    EXPECT_EQ(Text(inner), "inner data");
}

TEST_F(StorageTest, NoDocumentRaisesNotAStorage) {
    MemoryBuffer text("just some text, longer than nothing", 35, 64);
    EXPECT_THROW(Storage(m_temp.Path(), text), VrelFile::OLE::NotAStorageOLEException);
}

}  // namespace
