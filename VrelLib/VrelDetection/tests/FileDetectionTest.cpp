#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VrelDetection/FileDetection.h"
#include "VrelFile/MemoryBuffer.h"
#include "vrelfiletest/CompoundFileBuilder.h"

namespace {

using VrelDetection::FileDetection;

// A compound document whose root holds streams of these names.
std::string Document(const std::vector<std::u16string>& names) {
    std::vector<oletest::Entry> entries;
    entries.emplace_back(u"Root Entry", 5, oletest::kNone, oletest::kNone, 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint32_t right =
            i + 1 < names.size() ? static_cast<std::uint32_t>(i + 2) : oletest::kNone;
        entries.emplace_back(names[i], 2, oletest::kNone, right, oletest::kNone,
                             std::string(600, 'd'));
    }
    return oletest::Build(entries);
}

FileDetection::FileInfo TypeOf(const std::string& bytes) {
    VrelFile::MemoryBuffer buffer(bytes.data(), static_cast<unsigned>(bytes.size()), 65536);
    return FileDetection::GetType(buffer);
}

TEST(FileDetectionTest, CompoundDocumentsByTheirStreams) {
    const struct {
        std::vector<std::u16string> names;
        int type;
        const char16_t* extension;
    } cases[] = {
        {{u"WordDocument"}, 2, u"doc"},
        {{u"Workbook", u"WordDocument"}, 2, u"doc"},
        {{u"workbook"}, 5, u"xls"},
        {{u"Book"}, 5, u"xls"},
        {{u"Pictures", u"PowerPoint Document"}, 10, u"ppt"},
        {{u"VisioDocument"}, 34, u"vsd"},
        {{u"Contents", u"Other"}, 70, u"oleFile"},
    };
    for (const auto& c : cases) {
        const FileDetection::FileInfo info = TypeOf(Document(c.names));
        EXPECT_EQ(info.Type, c.type);
        EXPECT_EQ(info.Extension, c.extension);
    }
}

TEST(FileDetectionTest, OleSignatureAnywhereInThePrefixGoesToTheOleStage) {
    // Not a readable document, so "not recognised".
    const std::string bytes =
        std::string(500, 'x') + std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9) + "tail";
    EXPECT_EQ(TypeOf(bytes).Type, VrelDetection::DOCTYPE_OLE_FILE);
    // A buffer that cannot seek cannot be opened as a document.
    class OneWay : public VrelFile::StaticMemoryBuffer {
    public:
        OneWay(const std::string& bytes)
            : VrelFile::StaticMemoryBuffer(bytes.data(), static_cast<unsigned>(bytes.size())) {
            SetFlags(0);
        }
    };
    const std::string document = Document({u"WordDocument"});
    OneWay oneWay(document);
    EXPECT_EQ(FileDetection::GetType(oneWay).Type, VrelDetection::DOCTYPE_OLE_FILE);
}

TEST(FileDetectionTest, DetectionDoesNotConsumeTheBuffer) {
    const std::string text = "GIF89a and some bytes";
    VrelFile::MemoryBuffer buffer(text.data(), static_cast<unsigned>(text.size()), 1024);
    EXPECT_EQ(FileDetection::GetType(buffer).Type, VrelDetection::DOCTYPE_GIF);
    EXPECT_EQ(buffer.TellG(), 0u);
}

}  // namespace
