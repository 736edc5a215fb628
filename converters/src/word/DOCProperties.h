// Word formatting: parsed lists of property modifiers (Word 97 codes; Word 6 opcodes mapped onto
// them), the paragraph, character, table-row and section property sets with their defaults, and
// the interpreters that apply a list to a set. Malformed lists never fail: a modifier that does
// not fit ends the parse, short operands are ignored, nesting past five levels is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace DudovOduvuzaruvNS {

class DOCStream;
class DOCStyleSheet;

struct DOCPropertyModifier {
    std::uint16_t code;
    std::vector<std::uint8_t> operand;
};

struct DOCPropertyModifierGroup {
    std::uint16_t istd = 0;
    std::vector<DOCPropertyModifier> modifiers;

    // Parses `length` bytes of modifiers.
    static std::shared_ptr<DOCPropertyModifierGroup> Parse(bool word97, const std::uint8_t* data,
                                                           std::size_t length);
    // One modifier per code in increasing code order; `other`'s win where both have a code.
    static std::shared_ptr<DOCPropertyModifierGroup> Merge(const DOCPropertyModifierGroup& base,
                                                           const DOCPropertyModifierGroup& own);
};
using DOCGroupPtr = std::shared_ptr<const DOCPropertyModifierGroup>;

// The Word 97 code of a Word 6 opcode, 0 when it has none.
std::uint16_t Word6Code(std::uint8_t opcode);
// The code of a piece's single-property prm, 0 when it has none.
std::uint16_t SinglePropertyCode(unsigned isprm);

struct DOCTableRowProperties {
    std::int32_t height = 0;
    std::int16_t itcMac = 0;
    std::array<std::int16_t, 65> center{};
    std::array<std::uint16_t, 64> cellFlags{};

    void Apply(const DOCPropertyModifierGroup& group, bool word97);
};

struct DOCParagraphProperties {
    std::uint16_t istd = 0;
    std::uint8_t ilvl = 0;
    std::int16_t ilfo = 0;
    std::uint8_t inTable = 0;
    std::uint8_t ttp = 0;
    std::int32_t depth = 0;
    std::int32_t dxaLeft = 0;
    std::int32_t dxaRight = 0;
    std::int32_t dxaLeft1 = 0;
    std::uint8_t jc = 0;
    std::optional<DOCTableRowProperties> row;

    // `data` is the document's "Data" stream or null; `depth` the shared recursion counter.
    void Apply(const DOCPropertyModifierGroup& group, const DOCStream* data, bool word97,
               std::uint8_t& counter);
};

struct DOCCharacterProperties {
    static constexpr std::uint32_t kBold = 0x1, kItalic = 0x2, kDeleted = 0x4, kSmallCaps = 0x8,
                                   kCaps = 0x10, kHidden = 0x20, kInserted = 0x40, kSpecial = 0x80,
                                   kStrike = 0x100, kEmboss = 0x400, kEngrave = 0x800,
                                   kDoubleStrike = 0x1000;

    std::uint32_t flags = 0;
    std::uint16_t hps = 20;
    std::uint16_t ftc = 0;
    std::uint16_t symbolFont = 0;
    std::uint16_t symbolChar = 0;
    std::uint32_t colour = 0;
    std::uint8_t ico = 0;
    std::uint8_t kul = 0;
    std::uint16_t istd = 10;

    // Toggle operands refer to the character properties of the style named by istd, which the
    // style sheet (may be null) gives.
    void Apply(const DOCPropertyModifierGroup& group, const DOCStyleSheet* styles, bool word97,
               std::uint8_t& counter);
};

// The last page width (twips) a section group gives, or 0.
std::uint16_t SectionPageWidth(const DOCPropertyModifierGroup& group);

}  // namespace DudovOduvuzaruvNS
