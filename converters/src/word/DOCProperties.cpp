/*
 * Turns the raw bytes of Word property lists into paragraph, table-row and character property
 * sets. Parse cuts the bytes into code and operand pairs, with Word 6 opcodes first mapped to Word
 * 97 codes, so the interpreters need one set of cases for both formats. The Apply methods then
 * walk a parsed list in order, skip codes outside their own group and overwrite fields, so a later
 * modifier wins over an earlier one. The paragraph interpreter also hands its list to the row set
 * it owns. Paragraph and character lists can contain or point to further lists, and a counter
 * passed by reference bounds that recursion, style lookups included.
 */
#include "word/DOCProperties.h"

#include <algorithm>
#include <map>

#include "word/DOCStream.h"
#include "word/DOCStyleSheet.h"

namespace DudovOduvuzaruvNS {

namespace {

// Word 6 opcodes 0 to 203 to Word 97 codes; 0 for none.
constexpr std::uint16_t kWord6Codes[204] = {
    0x0000, 0x0000, 0x4600, 0xC601, 0x2602, 0x2461, 0x2404, 0x2405, 0x2406, 0x2407, 0x2408, 0x2409,
    0xC63E, 0x0000, 0x240C, 0xC60D, 0x845D, 0x845E, 0x465F, 0x8460, 0x6412, 0xA413, 0xA414, 0xC615,
    0x2416, 0x2417, 0x8418, 0x8419, 0x841A, 0x261B, 0x461C, 0x461D, 0x461E, 0x461F, 0x4620, 0x4621,
    0x4622, 0x2423, 0xC64E, 0xC64F, 0xC650, 0xC651, 0xC652, 0xC653, 0x242A, 0x442B, 0x442C, 0xC64D,
    0x842E, 0x842F, 0x2430, 0x2431, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0801, 0x0802, 0x6A03, 0x4804, 0x6805, 0x0806,
    0x4807, 0xEA08, 0x6A09, 0x080A, 0x0000, 0x0000, 0x0000, 0x0000, 0x4A30, 0xCA31, 0x2A32, 0x2A33,
    0x0000, 0x0835, 0x0836, 0x0837, 0x0838, 0x0839, 0x083A, 0x083B, 0x083C, 0x483D, 0x2A3E, 0xEA3F,
    0x8840, 0x4A41, 0x2A42, 0x4A43, 0x2A44, 0x4845, 0x2A46, 0xCA47, 0x2A48, 0xCA49, 0xCA4A, 0x484B,
    0xCA4C, 0x4A4D, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0855, 0x0856, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x3000,
    0x3001, 0xD202, 0x0000, 0x0000, 0xF203, 0xF203, 0x3005, 0x3006, 0x5007, 0x5008, 0x3009, 0x300A,
    0x500B, 0x900C, 0x300D, 0x300E, 0xB00F, 0xB010, 0x3011, 0x3012, 0x3013, 0x3014, 0x5015, 0x9016,
    0xB017, 0xB018, 0x0000, 0x301A, 0x501B, 0x501C, 0x301D, 0x0000, 0xB01F, 0xB020, 0xB021, 0xB022,
    0x9023, 0x9024, 0xB025, 0x5026, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x5400, 0x9601, 0x9602, 0x3403, 0x3404, 0xD613, 0xD606, 0x9407, 0xD608, 0xD609,
    0x740A, 0xD62F, 0x7621, 0x5622, 0x7623, 0x5624, 0x5625, 0xD626, 0xD62D, 0x0000, 0x0000, 0x0000,
};

// Single-property codes of a piece's prm by isprm (0 to 127); 0 for none.
constexpr std::uint16_t kSingleCodes[128] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x2602, 0x2461, 0x2404, 0x2405, 0x2406, 0x2407, 0x2408, 0x2409,
    0x260A, 0x0000, 0x240C, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x2416, 0x2417, 0x0000, 0x0000, 0x0000, 0x261B, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x2423, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x242A, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x2430, 0x2431, 0x0000, 0x2433, 0x2434, 0x2435, 0x2436, 0x2437, 0x2438, 0x0000,
    0x0000, 0x243B, 0x0000, 0x0000, 0x0000, 0x0000, 0x0801, 0x0802, 0x0000, 0x0000, 0x0000, 0x0806,
    0x0000, 0x0000, 0x0000, 0x080A, 0x0000, 0x2A0C, 0x0858, 0x2859, 0x0000, 0x0000, 0x0000, 0x2A33,
    0x0000, 0x0835, 0x0836, 0x0837, 0x0838, 0x0839, 0x083A, 0x083B, 0x083C, 0x483D, 0x2A3E, 0x0000,
    0x0000, 0x0000, 0x2A42, 0x0000, 0x2A44, 0x0000, 0x2A46, 0x0000, 0x2A48, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x2A53, 0x0854, 0x0855, 0x0856, 0x0000,
    0x2640, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};

// The counter is raised before it is tested, so starting from zero the levels with counter 1 to 5
// run and the sixth returns without applying anything.
constexpr std::uint8_t kMaxNesting = 6;

// The counter is incremented for the length of one interpretation.
struct Nesting {
    // Holds the caller's counter by reference, so nested calls see the raised value. The
    // destructor lowers it again on every way out, including the early return when the nesting is
    // too deep.
    explicit Nesting(std::uint8_t& counter) : counter(counter) { ++counter; }
    ~Nesting() { --counter; }
    bool TooDeep() const { return counter >= kMaxNesting; }
    std::uint8_t& counter;
};

// Bits 10 to 12 of a code name the property set it belongs to: 1 paragraph, 2 character, 4
// section, 5 table row. For example 0x0835 >> 10 is 2, a character code, and 0xD606 >> 10 is 53,
// which masked with 7 gives 5.
unsigned Group(std::uint16_t code) {
    return (code >> 10) & 7;
}

// Reads two operand bytes as a signed value, so 0xFE0C becomes -500. There is no bounds check
// here: callers must first make sure that the operand holds at + 2 bytes.
std::int16_t S16(const std::vector<std::uint8_t>& op, std::size_t at) {
    return static_cast<std::int16_t>(GetU16(&op[at]));
}

// Indexed by the colour number of code 0x2A42. It has 17 entries, so the caller must test for a
// number below 17 first; 0 and 1 both give 0x000000.
constexpr std::uint32_t kIcoColours[17] = {
    0x000000, 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
    0x8B0000, 0x8B8B00, 0x008B00, 0x8B008B, 0x00008B, 0x008B8B, 0xA9A9A9, 0xD3D3D3};

}  // namespace

// Opcodes 204 to 255 lie past the table and give 0, like the empty entries inside it. Opcode 85,
// for example, gives 0x0835, the bold toggle.
std::uint16_t Word6Code(std::uint8_t opcode) {
    return opcode < 204 ? kWord6Codes[opcode] : 0;
}

// The bound keeps a larger isprm from reading past the table; such a value counts as having no
// code.
std::uint16_t SinglePropertyCode(unsigned isprm) {
    return isprm < 128 ? kSingleCodes[isprm] : 0;
}

// Each turn reads a code, works out how many length bytes (skip) and operand bytes (size) follow,
// and copies the operand only after checking that both fit in what is left. The first modifier
// that does not fit ends the loop, and those already read are kept. Since at never passes length,
// the unsigned subtractions cannot wrap. Operands are copied, so the group does not depend on data
// after the call.
std::shared_ptr<DOCPropertyModifierGroup> DOCPropertyModifierGroup::Parse(bool word97,
                                                                          const std::uint8_t* data,
                                                                          std::size_t length) {
    auto group = std::make_shared<DOCPropertyModifierGroup>();
    std::size_t at = 0;
    while (true) {
        std::uint16_t code;
        if (word97) {
            // A Word 97 code takes two bytes, so a single byte left at the end is dropped.
            if (length - at < 2 || at >= length) {
                break;
            }
            code = GetU16(data + at);
            at += 2;
        } else {
            if (at >= length) {
                break;
            }
            // An opcode without a Word 97 code becomes 0. That takes one operand byte by the size
            // rule below and falls in group 0, which no interpreter here handles.
            code = Word6Code(data[at]);
            at += 1;
        }
        const std::size_t left = length - at;
        std::size_t skip = 0;  // length fields before the operand
        std::size_t size;
        // Takes no operand bytes, although the top bits of the code would give one; the character
        // interpreter reads none for it.
        if (code == 0x2A33) {
            size = 0;
        } else if (code == 0xC615) {
            if (left < 1) {
                break;
            }
            size = data[at];
            skip = 1;
            // A length byte of 255 means that the real size follows from two counts inside the
            // operand: n entries of 4 bytes, then m entries of 3 bytes, each run preceded by its
            // count byte. With n = 2 and m = 1 the size is 8 + 3 + 2 = 13. The check before
            // reading m needs 2 + 4n + 1 bytes, here 11, because m sits at offset 10.
            if (size == 255) {
                if (left < 2) {
                    break;
                }
                const std::size_t n = data[at + 1];
                if (left < 2 + 4 * n + 1) {
                    break;
                }
                const std::size_t m = data[at + 2 + 4 * n];
                size = 4 * n + 3 * m + 2;
            }
        } else if (code == 0xD606 || code == 0xD608) {
            if (left < 2) {
                break;
            }
            // These two codes have a 16-bit length that counts one byte more than the operand
            // holds: a value of 48 means 47 operand bytes. Zero is handled apart because
            // subtracting one would wrap to a huge size.
            const std::uint16_t value = GetU16(data + at);
            size = value == 0 ? 0 : value - 1u;
            skip = 2;
        } else if (code == 0xD613) {
            size = 12;
        } else {
            // For the remaining codes the top three bits give the operand size. 0x0835 has 0 there
            // and takes one byte, 0x4A43 has 2 and takes two, 0x6A09 has 3 and takes four, and
            // 0xF203 has 7 and takes three. The value 6 means that a length byte comes first.
            switch (code >> 13) {
                case 0:
                case 1:
                    size = 1;
                    break;
                case 2:
                case 4:
                case 5:
                    size = 2;
                    break;
                case 3:
                    size = 4;
                    break;
                case 6:
                    if (left < 1) {
                        // The length byte itself is absent, so the sizes are chosen to exceed
                        // left, and the common check below then ends the parse.
                        size = 1;
                        skip = left + 1;  // does not fit
                    } else {
                        size = data[at];
                        skip = 1;
                    }
                    break;
                default:
                    size = 3;
                    break;
            }
        }
        if (skip + size > left) {
            break;
        }
        DOCPropertyModifier modifier;
        modifier.code = code;
        modifier.operand.assign(data + at + skip, data + at + skip + size);
        group->modifiers.push_back(std::move(modifier));
        at += skip + size;
    }
    return group;
}

// Both lists go into a map keyed by code, own after base, so own replaces base and, within one
// list, the last modifier of a code replaces earlier ones. The map holds pointers into the two
// arguments only during the call; the result gets copies.
std::shared_ptr<DOCPropertyModifierGroup> DOCPropertyModifierGroup::Merge(
    const DOCPropertyModifierGroup& base, const DOCPropertyModifierGroup& own) {
    std::map<std::uint16_t, const DOCPropertyModifier*> byCode;
    for (const auto& modifier : base.modifiers) {
        byCode[modifier.code] = &modifier;
    }
    for (const auto& modifier : own.modifiers) {
        byCode[modifier.code] = &modifier;
    }
    auto merged = std::make_shared<DOCPropertyModifierGroup>();
    // The merged group takes the style index of own; that of base is dropped.
    merged->istd = own.istd;
    for (const auto& [code, modifier] : byCode) {
        merged->modifiers.push_back(*modifier);
    }
    return merged;
}

// Modifiers take effect in list order, and the cell-range codes are checked against the itcMac
// that holds at that moment. They therefore do nothing until a table definition (0xD606 or 0xD608)
// has set a cell count. Fields that no modifier touches keep their earlier values.
void DOCTableRowProperties::Apply(const DOCPropertyModifierGroup& group, bool word97) {
    for (const auto& m : group.modifiers) {
        if (Group(m.code) != 5) {
            continue;
        }
        const auto& op = m.operand;
        switch (m.code) {
            case 0xD606:
            case 0xD608: {
                if (op.empty()) {
                    break;
                }
                // At most 63 cells: a larger count from a damaged file is held to that, so that
                // no later modifier reaches past the cell arrays.
                itcMac = static_cast<std::int16_t>(std::min<unsigned>(op[0], 63));
                // A count of zero leaves no cells to read. With a count above 63 the operand's
                // layout no longer matches the limited itcMac, so the positions and flags are left
                // as they were.
                if (itcMac < 1 || op[0] > 63) {
                    break;
                }
                const std::size_t n = static_cast<std::size_t>(itcMac);
                // After the count byte come n + 1 cell boundaries of two bytes each, so 1 + 2(n +
                // 1) = 2n + 3 bytes are needed. A shorter operand still sets itcMac.
                if (op.size() >= 2 * n + 3) {
                    for (std::size_t i = 0; i <= n; ++i) {
                        center[i] = S16(op, 1 + 2 * i);
                    }
                }
                // A cell descriptor takes 20 bytes in Word 97 and 10 in Word 6, and only its first
                // two bytes are kept. With two Word 97 cells the operand must hold 22 * 2 + 3 = 47
                // bytes, and the flags are read at offsets 7 and 27.
                const std::size_t c = word97 ? 20 : 10;
                if (op.size() >= (c + 2) * n + 3) {
                    for (std::size_t i = 0; i < n; ++i) {
                        cellFlags[i] = GetU16(&op[1 + 2 * (n + 1) + c * i]);
                    }
                }
                break;
            }
            case 0x9407:
                if (op.size() >= 2) {
                    height = S16(op, 0);
                }
                break;
            case 0x5624:
                // Bit 0 marks the first cell of a merged run and bit 1 the cells that follow it;
                // the end index is exclusive. Operand bytes 1 and 4 give cell 1 bit 0 and cells 2
                // and 3 bit 1. Requiring op[1] to be below itcMac keeps the indexes inside the
                // array.
                if (op.size() >= 2 && op[0] <= op[1] && op[1] < itcMac) {
                    cellFlags[op[0]] |= 1;
                    for (unsigned i = op[0] + 1u; i < op[1]; ++i) {
                        cellFlags[i] |= 2;
                    }
                }
                break;
            case 0x5625:
                // Undoes a merge by clearing both merge bits in the cells from op[0] up to, but
                // not including, op[1].
                if (op.size() >= 2 && op[0] <= op[1] && op[1] < itcMac) {
                    for (unsigned i = op[0]; i < op[1]; ++i) {
                        cellFlags[i] &= static_cast<std::uint16_t>(~3u);
                    }
                }
                break;
            case 0xD62B:
                if (op.size() >= 2 && op[0] < itcMac && op[0] < 64) {
                    std::uint16_t& f = cellFlags[op[0]];
                    // Bits 5 and 6 hold the vertical merge state: 0 clears both, 1 sets only bit
                    // 5, 3 sets both. Other values change nothing.
                    if (op[1] == 0) {
                        f &= static_cast<std::uint16_t>(~0x60u);
                    } else if (op[1] == 1) {
                        f = static_cast<std::uint16_t>((f | 0x20) & ~0x40u);
                    } else if (op[1] == 3) {
                        f |= 0x60;
                    }
                }
                break;
            case 0xD62C:
                if (op.size() >= 3 && op[0] <= op[1] && op[1] < itcMac) {
                    for (unsigned i = op[0]; i < op[1]; ++i) {
                        // The two low bits of op[2] replace bits 7 and 8 of each cell in the
                        // range, so a value of 2 stores 0x100. The other flags, merge bits among
                        // them, are kept.
                        cellFlags[i] = static_cast<std::uint16_t>((cellFlags[i] & ~0x180u) |
                                                                  ((op[2] & 3u) << 7));
                    }
                }
                break;
            default:
                break;
        }
    }
}

// Overwrites only the fields that the list names, so lists can be layered by applying one after
// another to the same set. Too short an operand leaves its field alone.
void DOCParagraphProperties::Apply(const DOCPropertyModifierGroup& group, const DOCStream* data,
                                   bool word97, std::uint8_t& counter) {
    Nesting nesting(counter);
    if (nesting.TooDeep()) {
        return;
    }
    for (const auto& m : group.modifiers) {
        if (Group(m.code) != 1) {
            continue;
        }
        const auto& op = m.operand;
        switch (m.code) {
            case 0x4600:
                if (op.size() >= 2) {
                    istd = GetU16(op.data());
                }
                break;
            case 0x2403:
            case 0x2461:
                if (!op.empty()) {
                    jc = op[0];
                }
                break;
            case 0x260A:
                if (!op.empty()) {
                    ilvl = op[0];
                }
                break;
            case 0x460B:
                if (op.size() >= 2) {
                    ilfo = static_cast<std::int16_t>(GetU16(op.data()));
                }
                break;
            case 0x2416:
                if (!op.empty()) {
                    inTable = op[0];
                }
                break;
            case 0x2417:
                if (!op.empty()) {
                    ttp = op[0];
                }
                break;
            case 0x6649:
            case 0x664A:
                if (op.size() >= 4) {
                    depth = static_cast<std::int32_t>(GetU32(op.data()));
                    // The nesting depth also decides inTable, so it overrides an earlier 0x2416 in
                    // the list, and a later 0x2416 overrides it in turn.
                    inTable = depth != 0 ? 1 : 0;
                }
                break;
            case 0x840F:
            case 0x845E:
                if (op.size() >= 2) {
                    dxaLeft = GetU16(op.data());
                }
                break;
            case 0x4610:
            case 0x465F:
                if (op.size() >= 2) {
                    // A signed change to the current left indent, held at zero: an indent of 300
                    // changed by -500 becomes 0, not -200.
                    dxaLeft += S16(op, 0);
                    if (dxaLeft < 0) {
                        dxaLeft = 0;
                    }
                }
                break;
            case 0x840E:
            case 0x845D:
                if (op.size() >= 2) {
                    dxaRight = GetU16(op.data());
                }
                break;
            case 0x8411:
            case 0x8460:
                if (op.size() >= 2) {
                    dxaLeft1 = GetU16(op.data());
                }
                break;
            case 0x6645:
            case 0x6646: {
                if (data == nullptr || op.size() < 4) {
                    break;
                }
                const std::uint32_t offset = GetU32(op.data());
                std::uint16_t count = 0;
                // The operand is an offset into the data stream, where a 16-bit byte count
                // precedes another modifier list. The sum is made in 64 bits so that a large
                // offset cannot wrap and pass the size test.
                if (offset < data->Size() && data->U16(offset, count) && count != 0 &&
                    static_cast<std::uint64_t>(offset) + 2 + count <= data->Size()) {
                    const std::vector<std::uint8_t> bytes = data->Bytes(offset + 2, count);
                    const auto nested =
                        DOCPropertyModifierGroup::Parse(word97, bytes.data(), bytes.size());
                    // The referenced list is applied here, in place, so modifiers after this one
                    // override what it sets. A list that refers to itself stops when the shared
                    // counter reaches the limit.
                    Apply(*nested, data, word97, counter);
                }
                break;
            }
            default:
                break;
        }
    }
    // Row properties exist only once a row-end mark has been seen. This runs after the loop so
    // that the mark may stand anywhere in the list, even after the table codes. An existing row is
    // kept and refined, and clearing ttp later does not remove it.
    if (ttp != 0 && !row) {
        row.emplace();
    }
    if (row) {
        row->Apply(group, word97);
    }
}

// Works on top of the values already in the set, including istd, which selects the style that
// toggles and resets refer to. That style is looked up only when a modifier needs it.
void DOCCharacterProperties::Apply(const DOCPropertyModifierGroup& group,
                                   const DOCStyleSheet* styles, bool word97,
                                   std::uint8_t& counter) {
    Nesting nesting(counter);
    if (nesting.TooDeep()) {
        return;
    }
    std::optional<DOCCharacterProperties> style;
    auto styleProperties = [&]() -> const DOCCharacterProperties& {
        // The style is fetched at most once for each istd in effect, with the shared counter
        // passed on so that style lookups count towards the nesting limit. Without a style sheet
        // the defaults stand in: no flags, size 20.
        if (!style) {
            style = styles != nullptr ? styles->CharacterProperties(istd, counter)
                                      : DOCCharacterProperties();
        }
        return *style;
    };
    auto toggle = [&](std::uint32_t bit, std::uint8_t operand) {
        if (operand == 0) {
            flags &= ~bit;
        } else if (operand == 1) {
            flags |= bit;
        } else if (operand == 0x80 || operand == 0x81) {
            bool on = (styleProperties().flags & bit) != 0;
            if (operand == 0x81) {
                on = !on;
            }
            flags = on ? flags | bit : flags & ~bit;
        }
    };
    for (const auto& m : group.modifiers) {
        if (Group(m.code) != 2) {
            continue;
        }
        const auto& op = m.operand;
        switch (m.code) {
            case 0x0835:
            case 0x4A3D:
                if (!op.empty()) {
                    toggle(kBold, op[0]);
                }
                break;
            case 0x0836:
                if (!op.empty()) {
                    toggle(kItalic, op[0]);
                }
                break;
            case 0x083A:
                if (!op.empty()) {
                    toggle(kSmallCaps, op[0]);
                }
                break;
            case 0x083B:
                if (!op.empty()) {
                    toggle(kCaps, op[0]);
                }
                break;
            case 0x083C:
                if (!op.empty()) {
                    toggle(kHidden, op[0]);
                }
                break;
            case 0x0837:
                if (!op.empty()) {
                    toggle(kStrike, op[0]);
                }
                break;
            case 0x0858:
                if (!op.empty()) {
                    toggle(kEmboss, op[0]);
                }
                break;
            case 0x0854:
                if (!op.empty()) {
                    toggle(kEngrave, op[0]);
                }
                break;
            case 0x2A53:
                if (!op.empty()) {
                    toggle(kDoubleStrike, op[0]);
                }
                break;
            case 0x0800:
                if (!op.empty()) {
                    // Revision marks use only bit 0 of the operand and never consult the style,
                    // unlike the toggles above.
                    flags = (op[0] & 1) != 0 ? flags | kDeleted : flags & ~kDeleted;
                }
                break;
            case 0x0801:
                if (!op.empty()) {
                    flags = (op[0] & 1) != 0 ? flags | kInserted : flags & ~kInserted;
                }
                break;
            case 0x2A32:
                // Clears these seven flags with the underline and colour number. Revision marks,
                // emboss, engrave, the special flag, font and size stay.
                flags &=
                    ~(kBold | kItalic | kSmallCaps | kCaps | kHidden | kStrike | kDoubleStrike);
                kul = 0;
                ico = 0;
                break;
            case 0x2A33: {
                const std::uint32_t special = flags & kSpecial;
                const std::uint16_t keepIstd = istd;
                *this = styleProperties();
                istd = keepIstd;
                flags = (flags & ~kSpecial) | special;
                break;
            }
            case 0x4A30:
                if (op.size() >= 2) {
                    istd = GetU16(op.data());
                    // The cached properties belong to the previous style, so later toggles in this
                    // list must fetch the new one.
                    style.reset();
                }
                break;
            case 0x4A43:
                if (op.size() >= 2) {
                    hps = GetU16(op.data());
                }
                break;
            case 0xCA49:
                if (op.size() >= 3) {
                    hps = GetU16(&op[1]);
                }
                break;
            case 0xCA4A:
                if (op.size() >= 3) {
                    hps = static_cast<std::uint16_t>(hps + S16(op, 1));
                }
                break;
            case 0x4A4D:
                if (op.size() >= 2) {
                    hps = static_cast<std::uint16_t>((GetU16(op.data()) / 100 + 1) * hps);
                }
                break;
            case 0x4A4F:
                if (op.size() >= 2) {
                    ftc = GetU16(op.data());
                }
                break;
            case 0x2A3E:
                if (!op.empty()) {
                    kul = op[0];
                }
                break;
            case 0x2A42:
                if (!op.empty()) {
                    ico = op[0] & 0x1F;
                    // The mask leaves 0 to 31 but the table ends at 16. Larger numbers are stored
                    // in ico without touching colour. An operand of 0xE6 gives 6 and the colour
                    // 0x0000FF.
                    if (ico < 17) {
                        colour = kIcoColours[ico];
                    }
                }
                break;
            case 0x6870:
                if (op.size() >= 4) {
                    colour = GetU32(op.data());
                }
                break;
            case 0xCA7C:
                // A conditional replacement: the second colour is taken only when the current one
                // equals the first.
                if (op.size() >= 8 && GetU32(op.data()) == colour) {
                    colour = GetU32(&op[4]);
                }
                break;
            case 0x6A09:
                if (op.size() >= 4) {
                    flags |= kSpecial;
                    if (word97) {
                        symbolFont = GetU16(op.data());
                        symbolChar = GetU16(&op[2]);
                    } else {
                        // In Word 6 the font index starts at the second operand byte and the
                        // character is a single byte, moved into the private use area: 0x4A
                        // becomes 0xF04A.
                        symbolFont = GetU16(&op[1]);
                        symbolChar = static_cast<std::uint16_t>(0xF000 + op[3]);
                    }
                }
                break;
            case 0x6A03:
                if (op.size() >= 4) {
                    flags |= kSpecial;
                }
                break;
            case 0xCA47:
            case 0xCA4C: {
                const auto nested = DOCPropertyModifierGroup::Parse(word97, op.data(), op.size());
                // The nested list is applied to a fresh default set with font 4. Each property
                // whose current value equals the probe's is then taken from the style; the others
                // stay. If the list does not name a size, the probe has 20: a current size of 20
                // becomes the style's, say 24, while 28 is kept. At the nesting limit the probe
                // keeps its starting values and the comparison still runs.
                DOCCharacterProperties probe;
                probe.ftc = 4;
                probe.Apply(*nested, styles, word97, counter);
                const DOCCharacterProperties& base = styleProperties();
                // Only these four flags take part in the comparison; the other flags are left
                // untouched.
                for (std::uint32_t bit : {kBold, kItalic, kStrike, kHidden}) {
                    if ((flags & bit) == (probe.flags & bit)) {
                        flags = (flags & ~bit) | (base.flags & bit);
                    }
                }
                if (ftc == probe.ftc) {
                    ftc = base.ftc;
                }
                if (hps == probe.hps) {
                    hps = base.hps;
                }
                if (kul == probe.kul) {
                    kul = base.kul;
                }
                if (ico == probe.ico) {
                    ico = base.ico;
                }
                break;
            }
            default:
                break;
        }
    }
}

// The loop does not stop at the first match, so the last width in the list wins. Operands under
// two bytes are passed over.
std::uint16_t SectionPageWidth(const DOCPropertyModifierGroup& group) {
    std::uint16_t width = 0;
    for (const auto& m : group.modifiers) {
        if (Group(m.code) == 4 && m.code == 0xB01F && m.operand.size() >= 2) {
            width = GetU16(m.operand.data());
        }
    }
    return width;
}

}  // namespace DudovOduvuzaruvNS
