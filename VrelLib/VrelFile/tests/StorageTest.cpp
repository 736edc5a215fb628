// Storages: members by entry number and by exact name, and the life of the shared root.
#include "VrelFile/Storage.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

#include "PropertySetBuilder.h"
#include "VrelFile/MemoryBuffer.h"
#include "vrelfiletest/CompoundFileBuilder.h"
#include "vreltest/TempFolder.h"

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

    vreltest::TempFolder m_temp;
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

// A document with property sets at the root, in an embedded storage, damaged ones, and a
// storage that contains the root's members again.
class StoragePropertiesTest : public ::testing::Test {
protected:
    static std::string Document(bool withLoop) {
        using namespace proptest;
        const std::string rootSummary =
            PropertySet({{SummaryId(), Section({{2, LpStr("root title")}})}});
        const std::string embedded = PropertySet(
            {{SummaryId(), Section({{2, LpStr("embedded")}, {3, LpStr("embedded subject")}})}});
        const std::string user = PropertySet(
            {{DocumentSummaryId(), Section({{15, LpStr("company")}})},
             {UserDefinedId(), Section({{0, Dictionary({{2, "Title"}})}, {2, LpStr("user")}})}});
        std::string broken = rootSummary;
        oletest::PutU32(broken, 24, 0);
        return oletest::Build({{u"Root Entry", 5, kNone, kNone, 1},
                               {u"\x05SummaryInformation", 2, kNone, 2, kNone, rootSummary},
                               {u"ObjectPool", 1, kNone, 3, 5},
                               {u"\x05"
                                u"Broken",
                                2, kNone, 4, kNone, broken},
                               {u"contents", 2, kNone, 6, kNone, std::string(600, 'c')},
                               {u"\x05SummaryInformation", 2, kNone, kNone, kNone, embedded},
                               {u"\x05"
                                u"DocumentSummaryInformation",
                                2, kNone, withLoop ? 7 : kNone, kNone, user},
                               {u"Loop", 1, kNone, kNone, 1}});
    }

    vreltest::TempFolder m_temp;
};

TEST_F(StoragePropertiesTest, TheNearestPropertySetWins) {
    for (bool withLoop : {false, true}) {
        const std::string bytes = Document(withLoop);
        MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 4096);
        Storage root(m_temp.Path(), source);
        using VrelFile::OLE::PropertyStorage;
        PropertyStorage::NumberedMap numbered;
        PropertyStorage::NamedMap named;
        root.Properties(numbered, named);
        EXPECT_EQ(numbered.at(PropertyStorage::Title).AsWString(), u"root title") << withLoop;
        EXPECT_EQ(numbered.at(PropertyStorage::Subject).AsWString(), u"embedded subject");
        EXPECT_EQ(numbered.at(PropertyStorage::Company).AsWString(), u"company");
        EXPECT_EQ(named.at("Title").AsWString(), u"user");
        EXPECT_EQ(numbered.size(), 3u);
        EXPECT_EQ(named.size(), 1u);

        root.Properties(numbered, named);  // nothing new the second time
        EXPECT_EQ(numbered.size(), 3u);

        PropertyStorage::MergedMap merged;
        root.Properties(merged);
        const auto [first, last] = merged.equal_range("Title");
        ASSERT_EQ(std::distance(first, last), 2);
        EXPECT_EQ(first->second.AsWString(), u"root title");
        EXPECT_EQ(std::next(first)->second.AsWString(), u"user");
    }
}

TEST_F(StorageTest, ADocumentWithoutPropertySetsAddsNothing) {
    using VrelFile::OLE::PropertyStorage;
    PropertyStorage::NumberedMap numbered = {{PropertyStorage::Title, Vrel::Variant(u"kept")}};
    PropertyStorage::NamedMap named;
    Storage root(m_temp.Path(), m_source);
    root.Properties(numbered, named);
    EXPECT_EQ(numbered.size(), 1u);
    EXPECT_TRUE(named.empty());
}

TEST_F(StoragePropertiesTest, OfficeDocumentsGiveTheirProperties) {
    for (const char* fixture : {"properties.doc", "properties.xls", "properties.ppt"}) {
        const std::string bytes = oletest::OfficeFixture(fixture);
        MemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
        Storage root(m_temp.Path(), source);
        VrelFile::OLE::PropertyStorage::MergedMap merged;
        root.Properties(merged);
        const std::map<std::string, std::u16string> expected = {
            {"Title", u"Quarterly report"}, {"Subject", u"Indexing fixtures"},
            {"Author", u"Ada Tester"},      {"Keywords", u"alpha beta"},
            {"Project", u"Lexicon"},        {"Pages", u"42"},
        };
        for (const auto& [name, value] : expected) {
            ASSERT_EQ(merged.count(name), 1u) << fixture << " " << name;
            EXPECT_EQ(merged.find(name)->second.AsWString(), value) << fixture << " " << name;
        }
    }
}

}  // namespace
