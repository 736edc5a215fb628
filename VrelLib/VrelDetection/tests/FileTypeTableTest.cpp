#include <gtest/gtest.h>

#include <set>

#include "VrelDetection/FileDetection.h"

namespace {

using VrelDetection::DocumentTypes;
using VrelDetection::FileDetection;

TEST(FileTypeTableTest, DefaultFileInfoIsUnknown) {
    const FileDetection::FileInfo info;
    EXPECT_EQ(info.Type, VrelDetection::DOCTYPE_UNKNOWN);
    EXPECT_EQ(static_cast<int>(info.Type), 71);
    EXPECT_TRUE(info.Extension.empty());
    EXPECT_FALSE(info.IsDocument);
}

TEST(FileTypeTableTest, RowsInTestOrder) {
    const auto& rows = FileDetection::Rows();
    ASSERT_EQ(rows.size(), 83u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].IsOleRow, i < 5) << i;
        EXPECT_EQ(rows[i].StreamName.empty(), i >= 5) << i;
        EXPECT_EQ(rows[i].Signature.empty(), i < 5) << i;
        EXPECT_LE(rows[i].Offset, rows[i].LastOffset) << i;
    }
    EXPECT_EQ(rows[3].StreamName, u"PowerPoint Document");
    EXPECT_EQ(rows[15].Type, VrelDetection::DOCTYPE_ZIP);
    EXPECT_EQ(rows[15].LastOffset, 4u);
    EXPECT_EQ(rows[54].Signature, std::string("ustar  "));
    EXPECT_EQ(rows[54].Offset, 257u);
    EXPECT_EQ(rows[67].Signature, std::string("%PDF-1."));
    EXPECT_EQ(rows[67].LastOffset, 65535u);
    // Signatures that hold zero bytes keep them.
    EXPECT_EQ(rows[21].Signature, std::string("\x00\x00\x02\x00\x04\x04", 6));
    EXPECT_EQ(rows[70].Signature.size(), 31u);
    EXPECT_EQ(rows[70].Signature[0], '\0');
    EXPECT_EQ(rows[70].Signature.substr(1, 3), std::string("R\0e", 3));
    EXPECT_EQ(rows[82].Type, VrelDetection::DOCTYPE_UNKNOWN);
    EXPECT_EQ(rows[82].Extension, u"none");
}

TEST(FileTypeTableTest, LookupsByKind) {
    const struct {
        int type;
        const char16_t* extension;
        const char16_t* name;
        const char16_t* mime;
        bool isDocument;
    } cases[] = {
        {1, u"html", u"HyperText Markup Language", u"text/html", true},
        {2, u"doc", u"Microsoft Word", u"application/msword", true},
        {6, u"xls", u"Excel version 4  ", u"application/vnd.ms-excel", true},
        {13, u"mdb", u"Access Database", u"application/access", false},
        {21, u"txt", u"Text File", u"text/text", true},
        {23, u"txt", u"Unicode Text", u"", true},
        {28, u"wks", u"Lotus 123", u"application/lotus-123", true},
        {30, u"csv", u"Comma Separate Variable", u"text/text", false},
        {33, u"", u"Vimbo Record", u"", false},
        {43, u"bmp", u"Windows Bitmap Images", u"image/x-ms-bmp", false},
        {49, u"ntf", u"National Image Transmission Format ", u"", false},
        {62, u"exe", u"Windows Binary file", u"application/octet-stream", false},
        {70, u"oleFile", u"Ole not detected file", u"", false},
        {71, u"none", u"Unknown Type File", u"", false},
        {72, u"empty", u"Empty File", u"", false},
        {74, u"reserve", u"Reserver Format - internal -", u"", false},
    };
    for (const auto& c : cases) {
        const auto type = static_cast<DocumentTypes>(c.type);
        const FileDetection::FileInfo info = FileDetection::GetFileInfo(type);
        EXPECT_EQ(info.Type, type) << c.type;
        EXPECT_EQ(info.Extension, c.extension) << c.type;
        EXPECT_EQ(info.IsDocument, c.isDocument) << c.type;
        EXPECT_EQ(FileDetection::GetFileExt(type), c.extension) << c.type;
        EXPECT_EQ(FileDetection::GetFileType(type), c.name) << c.type;
        EXPECT_EQ(FileDetection::MimeType(type), c.mime) << c.type;
    }
}

TEST(FileTypeTableTest, UnusedNumbersAreNotDefined) {
    for (int type : {0, 8, 14, 37, 50, 51, 73, 75, -1}) {
        const auto kind = static_cast<DocumentTypes>(type);
        const FileDetection::FileInfo info = FileDetection::GetFileInfo(kind);
        EXPECT_EQ(info.Type, VrelDetection::DOCTYPE_UNKNOWN) << type;
        EXPECT_TRUE(info.Extension.empty()) << type;
        EXPECT_FALSE(info.IsDocument) << type;
        EXPECT_EQ(FileDetection::GetFileType(kind), u"Not defined") << type;
        EXPECT_TRUE(FileDetection::MimeType(kind).empty()) << type;
    }
}

TEST(FileTypeTableTest, EveryUsedKindHasARowAndAName) {
    std::set<int> kinds;
    for (const auto& row : FileDetection::Rows()) {
        kinds.insert(row.Type);
        EXPECT_FALSE(row.DisplayName.empty()) << row.Type;
    }
    EXPECT_EQ(kinds.size(), 68u);
}

TEST(FileTypeTableTest, InitAgainRebuildsTheSameRows) {
    const std::size_t before = FileDetection::Rows().size();
    FileDetection::Init();
    EXPECT_EQ(FileDetection::Rows().size(), before);
    EXPECT_EQ(FileDetection::MimeType(VrelDetection::DOCTYPE_PDF), u"application/pdf");
}

}  // namespace
