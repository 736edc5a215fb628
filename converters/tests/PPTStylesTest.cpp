// The record readers of the PowerPoint converter on hand-made records: master text styles,
// style text properties, shape property tables and their merging.
#include <gtest/gtest.h>

#include <algorithm>

#include "PPTTestFiles.h"
#include "VrelFile/MemoryBuffer.h"
#include "powerpoint/PPTDocument.h"

namespace DudovOduvuzaruvNS {
namespace {

using namespace ppttest;
using D = PPTDocument;

struct Reader {
    explicit Reader(const std::string& bytes)
        : buffer(bytes.data(), static_cast<unsigned>(bytes.size()), 4096) {
        document.AttachStream(buffer);
    }
    VrelFile::MemoryBuffer buffer;
    PPTDocument document;
};

TEST(PPTStylesTest, MasterTextStyleLevelsInheritFromTheLevelAbove) {
    // Body styles, two levels: level 0 sets bullets, alignment, bold and 24 points; level 1 only
    // its alignment and its size.
    const std::string body = U16(2) + U32(0x0F01) + U16(1) + U16(2) + U32(0x00020001) + U16(1) +
                             U16(24) + U32(0x800) + U16(1) + U32(0x00020000) + U16(18);
    Reader reader(body);
    reader.document.ReadMasterTextStyle(1, 0, static_cast<std::uint32_t>(body.size()));
    const D::LevelMap& levels = reader.document.LevelStyles(1);
    ASSERT_EQ(levels.size(), 2u);
    const D::LevelStyle& first = levels.at(0);
    EXPECT_EQ(first.paragraph.bulletFlags, 1);
    EXPECT_EQ(first.paragraph.alignment, 2);
    EXPECT_EQ(first.character.fontStyle, 1);
    EXPECT_EQ(first.character.fontSize, 24);
    const D::LevelStyle& second = levels.at(1);
    EXPECT_EQ(second.paragraph.bulletFlags, 1);
    EXPECT_EQ(second.paragraph.alignment, 1);
    EXPECT_EQ(second.character.fontStyle, 1);
    EXPECT_EQ(second.character.fontSize, 18);
}

TEST(PPTStylesTest, CentredTitleStylesStartFromTheTitleStyles) {
    const std::string title = U16(1) + U32(0) + U32(0x00020000) + U16(40);
    const std::string centred = U16(1) + U16(0) + U32(0) + U32(0x00000002) + U16(2);
    Reader reader(title + centred);
    reader.document.ReadMasterTextStyle(0, 0, static_cast<std::uint32_t>(title.size()));
    reader.document.ReadMasterTextStyle(6, static_cast<std::uint32_t>(title.size()),
                                        static_cast<std::uint32_t>(centred.size()));
    const D::LevelStyle& style = reader.document.LevelStyles(6).at(0);
    EXPECT_EQ(style.character.fontSize, 40);
    EXPECT_EQ(style.character.fontStyle, 2);
    EXPECT_EQ(reader.document.LevelStyles(0).at(0).character.fontStyle, 0);
}

TEST(PPTStylesTest, ParagraphRunsAreCutAtTheTextsEnd) {
    // Five characters; the paragraph run covers six (the final paragraph mark).
    const std::string style =
        Atom(0x0FA1, U32(6) + U16(0) + U32(0x800) + U16(1) + U32(6) + U32(0x1) + U16(1));
    Reader reader(style);
    std::vector<D::CharacterRun> characters;
    std::vector<D::ParagraphRun> paragraphs;
    reader.document.ReadTextStyle(0, characters, paragraphs, 5, 1);
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].count, 5u);
    EXPECT_EQ(paragraphs[0].part.alignment, 1);
    ASSERT_EQ(characters.size(), 1u);
    EXPECT_EQ(characters[0].count, 5u);
    EXPECT_EQ(characters[0].part.fontStyle, 1);
}

TEST(PPTStylesTest, ACharacterRunOverTwoParagraphsIsSplitAtTheirBoundary) {
    // Body level 1 is 18 points, level 0 has no size; one character run of 11 italic characters
    // covers a paragraph of level 0 (4) and one of level 1 (7, cut to 6).
    const std::string master = U16(2) + U32(0) + U32(0) + U32(0) + U32(0x00020000) + U16(18);
    const std::string style = Atom(
        0x0FA1, U32(4) + U16(0) + U32(0) + U32(7) + U16(1) + U32(0) + U32(11) + U32(0x2) + U16(2));
    Reader reader(master + style);
    reader.document.ReadMasterTextStyle(1, 0, static_cast<std::uint32_t>(master.size()));
    std::vector<D::CharacterRun> characters;
    std::vector<D::ParagraphRun> paragraphs;
    reader.document.ReadTextStyle(static_cast<std::uint32_t>(master.size()), characters, paragraphs,
                                  10, 1);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[1].count, 6u);
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].count, 4u);
    EXPECT_EQ(characters[0].part.fontSize, 0);
    EXPECT_EQ(characters[1].count, 6u);
    EXPECT_EQ(characters[1].part.fontSize, 18);
    EXPECT_EQ(characters[0].part.fontStyle, 2);
    EXPECT_EQ(characters[1].part.fontStyle, 2);
}

TEST(PPTStylesTest, StyleRecordsThatRunPastTheStreamKeepWhatWasRead) {
    const std::string style = Atom(0x0FA1, U32(3) + U16(0) + U32(0xFFFFFFFF));
    Reader reader(style.substr(0, style.size()));
    std::vector<D::CharacterRun> characters;
    std::vector<D::ParagraphRun> paragraphs;
    reader.document.ReadTextStyle(0, characters, paragraphs, 100, 1);
    EXPECT_TRUE(characters.empty());
    const std::string master = U16(0xFFFF) + U32(0xFFFFFFFF);
    Reader second(master);
    second.document.ReadMasterTextStyle(1, 0, 0xFFFFFFF0u);
}

TEST(PPTStylesTest, ShapePropertyTables) {
    struct Case {
        const char* name;
        std::string entries;
        unsigned count;
        std::uint16_t id;
        bool present;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"an id above 0x3FF ends the table", U16(0x400) + U32(7) + U16(0x004) + U32(9), 2, 0x004,
         false, 0},
        {"line group without an explicit bit keeps the default", U16(0x1FF) + U32(0), 1, 0x1FF,
         true, 0x1E},
        {"line group with the line bit set off", U16(0x1FF) + U32(0x00080000), 1, 0x1FF, true,
         0x00080016},
        {"plain value", U16(0x004) + U32(1234), 1, 0x004, true, 1234},
        {"complex text", U16(0x80C0) + U32(4) + std::string("h\0i\0", 4), 1, 0x0C0, true, 4},
        {"complex data past the record", U16(0x80C0) + U32(400) + std::string("h\0i\0", 4), 1,
         0x0C0, false, 0},
        {"array whose allocation is short",
         U16(0x8145) + U32(12) + U16(3) + U16(2) + U16(4) + std::string(6, 'x'), 1, 0x145, false,
         0},
        {"array without its header in the size",
         U16(0x8145) + U32(12) + U16(3) + U16(3) + U16(4) + std::string(12, 'x'), 1, 0x145, true,
         18},
    };
    for (const Case& c : cases) {
        Reader reader(c.entries);
        D::ShapeProperties table;
        reader.document.ReadShapeProperties(0, c.count,
                                            static_cast<std::uint32_t>(c.entries.size()), table);
        const D::ShapeProperty* property = D::FindProperty(table, c.id);
        EXPECT_EQ(property != nullptr, c.present) << c.name;
        if (property != nullptr) {
            EXPECT_EQ(property->value, c.value) << c.name;
        }
        EXPECT_GE(table.size(), 15u) << c.name;
    }
}

TEST(PPTStylesTest, ShapePropertyTablesInAnyOrderComeOutInIdOrder) {
    // Out of id order, one id twice (the later entry wins), the line group twice (its explicit
    // bits add up), and a table read again into the same object.
    const std::string entries = U16(0x300) + U32(3) + U16(0x004) + U32(1) + U16(0x1FF) +
                                U32(0x00080000) + U16(0x004) + U32(2) + U16(0x002) + U32(5) +
                                U16(0x1FF) + U32(0x00010001);
    Reader reader(entries);
    D::ShapeProperties table;
    for (int pass = 0; pass < 2; ++pass) {
        reader.document.ReadShapeProperties(0, 6, static_cast<std::uint32_t>(entries.size()),
                                            table);
        EXPECT_EQ(table.size(), 18u);  // the 15 defaults and 0x002, 0x004, 0x300
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }));
        EXPECT_EQ(D::FindProperty(table, 0x002)->value, 5u);
        EXPECT_EQ(D::FindProperty(table, 0x004)->value, 2u);
        EXPECT_EQ(D::FindProperty(table, 0x300)->value, 3u);
        EXPECT_EQ(D::FindProperty(table, 0x1FF)->value, 0x00090017u);
        EXPECT_EQ(D::FindProperty(table, 0x181)->value, 0xFFFFFFu);
    }
}

TEST(PPTStylesTest, MergingPrefersTheMastersPropertiesAndTheShapesExplicitBits) {
    D::ShapeProperties master;
    D::DefaultProperties(master);
    master[0x004].value = 1;
    master[0x004].present = true;
    D::ShapeProperties shape;
    D::DefaultProperties(shape);
    shape[0x004].value = 2;
    shape[0x004].present = true;
    shape[0x005].value = 3;
    shape[0x005].present = true;
    shape[0x1FF].value = 0x00080016;  // line explicitly off
    shape[0x2FF].value = 0x00010001;  // bit 0 explicitly on
    shape[0x03F].value = 0x00030001;  // a group the master lacks: bits 0 and 1 explicit
    D::MergeShapeProperties(master, shape);
    EXPECT_EQ(D::FindProperty(master, 0x004)->value, 1u);
    EXPECT_EQ(D::FindProperty(master, 0x005)->value, 3u);
    EXPECT_EQ(D::FindProperty(master, 0x1FF)->value & 0x08, 0u);
    EXPECT_EQ(D::FindProperty(master, 0x2FF)->value, 0x17u);
    // A group the master lacks is added with the shape's explicit value bits but is not seen.
    ASSERT_EQ(master.count(0x03F), 1u);
    EXPECT_EQ(master.at(0x03F).value, 1u);
    EXPECT_EQ(D::FindProperty(master, 0x03F), nullptr);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
