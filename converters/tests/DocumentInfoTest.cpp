/*
 * Checks how DocumentInfo stores named fields and how it fills them from the property sets of a
 * compound file. The first two tests set and read fields directly, while the last opens a real
 * document through a memory buffer and a Storage, extracts, and compares the values through the
 * named getters and the general Field lookup.
 */
#include "DocumentInfo.h"

#include <gtest/gtest.h>

#include "TestStreams.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"

namespace DudovOduvuzaruvNS {
namespace {

TEST(DocumentInfoTest, NamesAreTrimmedAndCompareWithoutCase) {
    Vrel::OnTheStack<DocumentInfo> info;
    // The first spelling, once trimmed, stays the key, and the later value replaces the earlier
    // one. The blank name adds no entry, so a single field is left.
    info.Field(" Company ", Vrel::Variant(Vrel::WString(u"First")));
    info.Field("company", Vrel::Variant(Vrel::WString(u"Second")));
    info.Field("   ", Vrel::Variant(Vrel::WString(u"ignored")));
    ASSERT_EQ(std::distance(info.FieldBegin(), info.FieldEnd()), 1);
    EXPECT_EQ(info.FieldBegin()->first, "Company");
    EXPECT_EQ(info.Field("COMPANY").AsWString(), u"Second");
}

TEST(DocumentInfoTest, AMissingFieldIsAnEmptyWideText) {
    Vrel::OnTheStack<DocumentInfo> info;
    EXPECT_FALSE(info.FieldExists("Keywords"));
    const Vrel::Variant& value = info.Field("Keywords");
    // Callers can use AsWString on the result without testing for null first, since an absent
    // field reads as empty text.
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.AsWString(), u"");
    EXPECT_TRUE(info.Date() == Vrel::DateTime::minimum);
}

// The compound-document properties of a file written by LibreOffice, against what
// python3-olefile reads of it (testdata/docfilters/features.doc.olefile.txt).
TEST(DocumentInfoTest, ExtractsTheOlePropertiesOfARealDocument) {
    const std::string bytes = testing::ReadFile(DOCFILTERS_TESTDATA "/docfilters/features.doc");
    VrelFile::StaticMemoryBuffer buffer(bytes.data(), static_cast<unsigned>(bytes.size()));
    Vrel::SmartPtr<VrelFile::OLE::Storage> storage(new VrelFile::OLE::Storage("", buffer));
    Vrel::OnTheStack<DocumentInfo> info;
    info.ExtractOLEFields(*storage);
    EXPECT_EQ(info.Title(), u"Feature tour");
    EXPECT_EQ(info.Author(), u"Ada Tester");
    EXPECT_EQ(info.Field("Subject").AsWString(), u"Word converter fixtures");
    EXPECT_EQ(info.Field("Keywords").AsWString(), u"alpha beta");
    // LibreOffice files the company as a user-defined property; named properties come last.
    EXPECT_EQ(info.Field("Company").AsWString(), u"Talvoren Testing");
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
