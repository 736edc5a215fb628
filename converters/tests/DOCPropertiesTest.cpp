#include "word/DOCProperties.h"

#include <gtest/gtest.h>

namespace DudovOduvuzaruvNS {
namespace {

std::shared_ptr<DOCPropertyModifierGroup> Parse(bool word97, std::vector<std::uint8_t> bytes) {
    return DOCPropertyModifierGroup::Parse(word97, bytes.data(), bytes.size());
}

TEST(DOCPropertiesTest, OperandSizes) {
    // 0x2A33 takes no operand: the next byte starts the next modifier.
    auto group = Parse(true, {0x33, 0x2A, 0x35, 0x08, 0x01});
    ASSERT_EQ(group->modifiers.size(), 2u);
    EXPECT_EQ(group->modifiers[1].code, 0x0835);
    EXPECT_EQ(group->modifiers[1].operand, std::vector<std::uint8_t>{1});
    // A class-6 code takes its size from a length byte; a cut operand ends the list.
    group = Parse(true, {0x35, 0x08, 0x01, 0x47, 0xCA, 0x02, 0xAA, 0xBB, 0x43, 0x4A, 0x18});
    ASSERT_EQ(group->modifiers.size(), 2u);
    EXPECT_EQ(group->modifiers[1].operand, (std::vector<std::uint8_t>{0xAA, 0xBB}));
    // 0xD608: a 16-bit length, the operand one byte shorter.
    group = Parse(true, {0x08, 0xD6, 0x04, 0x00, 1, 2, 3});
    ASSERT_EQ(group->modifiers.size(), 1u);
    EXPECT_EQ(group->modifiers[0].operand.size(), 3u);
    EXPECT_TRUE(Parse(true, {0x08}).get()->modifiers.empty());
}

TEST(DOCPropertiesTest, Word6OpcodesBecomeWord97Codes) {
    auto group = Parse(false, {85, 1, 93, 0x10, 0x00});
    ASSERT_EQ(group->modifiers.size(), 2u);
    EXPECT_EQ(group->modifiers[0].code, 0x0835);
    EXPECT_EQ(group->modifiers[1].code, 0x483D);
    DOCCharacterProperties chp;
    std::uint8_t counter = 0;
    chp.Apply(*group, nullptr, false, counter);
    EXPECT_TRUE(chp.flags & DOCCharacterProperties::kBold);
    EXPECT_EQ(chp.ftc, 0);  // no Word 6 opcode reaches the font code
    EXPECT_EQ(counter, 0);
}

TEST(DOCPropertiesTest, CharacterToggles) {
    std::uint8_t counter = 0;
    DOCCharacterProperties chp;
    chp.Apply(*Parse(true, {0x35, 0x08, 0x01, 0x35, 0x08, 0x00}), nullptr, true, counter);
    EXPECT_FALSE(chp.flags & DOCCharacterProperties::kBold);
    // 0x81 is the opposite of the style's bit (the default style is not bold).
    chp.Apply(*Parse(true, {0x36, 0x08, 0x81}), nullptr, true, counter);
    EXPECT_TRUE(chp.flags & DOCCharacterProperties::kItalic);
    // An ico colour; 0x6870 sets the colour itself.
    chp.Apply(*Parse(true, {0x42, 0x2A, 0x06}), nullptr, true, counter);
    EXPECT_EQ(chp.colour, 0x0000FFu);
    chp.Apply(*Parse(true, {0x70, 0x68, 0x11, 0x22, 0x33, 0x00}), nullptr, true, counter);
    EXPECT_EQ(chp.colour, 0x332211u);
    chp.Apply(*Parse(true, {0x43, 0x4A, 0x30, 0x00}), nullptr, true, counter);
    EXPECT_EQ(chp.hps, 48);
}

TEST(DOCPropertiesTest, ParagraphsTablesAndDepth) {
    std::uint8_t counter = 0;
    DOCParagraphProperties pap;
    pap.Apply(*Parse(true, {0x4A, 0x66, 0x02, 0, 0, 0, 0x61, 0x24, 0x01, 0x5E, 0x84, 0x20, 0x03}),
              nullptr, true, counter);
    EXPECT_EQ(pap.depth, 2);
    EXPECT_EQ(pap.inTable, 1);
    EXPECT_EQ(pap.jc, 1);
    EXPECT_EQ(pap.dxaLeft, 800);
    EXPECT_FALSE(pap.row);
    // A row end: fTtp, then the cell edges of two cells.
    pap.Apply(*Parse(true, {0x17, 0x24, 0x01, 0x08, 0xD6, 0x08, 0x00, 0x02, 0x00, 0x00, 0xE8, 0x03,
                            0xD0, 0x07}),
              nullptr, true, counter);
    ASSERT_TRUE(pap.row);
    EXPECT_EQ(pap.row->itcMac, 2);
    EXPECT_EQ(pap.row->center[1], 1000);
    EXPECT_EQ(pap.row->center[2], 2000);
}

// A damaged row with 200 cells, then merges and alignments up to cell 150: the cell count is
// held to 63 and nothing reaches past the cell arrays (checked under the sanitizers).
TEST(DOCPropertiesTest, ADamagedCellCountStaysInsideTheCellArrays) {
    DOCTableRowProperties row;
    row.Apply(*Parse(true, {0x08, 0xD6, 0x02, 0x00, 200, 0x24, 0x56, 0x00, 150, 0x2C, 0xD6, 0x03,
                            10, 62, 2}),
              true);
    EXPECT_EQ(row.itcMac, 63);
    EXPECT_EQ(row.cellFlags[0], 0);
    EXPECT_EQ(row.cellFlags[10], 2u << 7);
    EXPECT_EQ(row.cellFlags[62], 0);
}

}  // namespace
}  // namespace DudovOduvuzaruvNS
