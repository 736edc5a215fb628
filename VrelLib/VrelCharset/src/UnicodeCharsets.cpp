// The Unicode forms: the plain copy, UCS-2 in three byte orders, UCS-4, UTF-8 and UTF-16.
// Characters beyond the Basic Multilingual Plane are surrogate pairs in the wide form; malformed
// input gives U+FFFD: one per maximal bad prefix of UTF-8 (the platform's one decoder), one per
// unit that cannot start a character elsewhere.
#include <cstdint>

#include "ByteCharsets.h"
#include "WideUnits.h"
#include "platform/Utf16.h"

namespace VrelCharset::Conv::detail {

namespace {

// Cursor over one call's buffers.
struct Call {
    const unsigned char* in;
    std::uint32_t inLength;
    // A reference to the caller's counter, as is outWritten. The functions below advance it
    // through the cursor or by its own name, with the same effect.
    std::uint32_t& inUsed;
    unsigned char* out;
    std::uint32_t outLength;
    std::uint32_t& outWritten;

    Call(const unsigned char* i, std::uint32_t il, std::uint32_t& iu, unsigned char* o,
         std::uint32_t ol, std::uint32_t& ow)
        : in(i), inLength(il), inUsed(iu), out(o), outLength(ol), outWritten(ow) {
        // Cleared before any work, so a call that converts nothing reports zero for both.
        inUsed = 0;
        outWritten = 0;
    }

    // The difference is unsigned, so a function must check what is left before it advances; going
    // past the end would give a huge remainder.
    std::uint32_t InLeft() const { return inLength - inUsed; }
    std::uint32_t OutLeft() const { return outLength - outWritten; }
    // Room for that many more units of the wide form.
    bool UnitRoom(std::uint32_t units) const { return OutLeft() >= 2 * units; }
    // Does not check for room; call UnitRoom first.
    void PutUnit(char16_t unit) {
        WriteUnit(out + outWritten, unit);
        outWritten += 2;
    }
    void PutByte(std::uint32_t byte) { out[outWritten++] = static_cast<unsigned char>(byte); }
    std::uint32_t Byte(std::uint32_t offset) const { return in[inUsed + offset]; }
    // The offset is in bytes, so the unit after the current one is Unit(2).
    char16_t Unit(std::uint32_t offset) const { return ReadUnit(in + inUsed + offset); }
};

// With swapped set, the first byte is the low one: 41 00 gives 0x0041 instead of 0x4100.
std::uint32_t BigEndian16(const unsigned char* bytes, bool swapped) {
    return swapped ? (bytes[0] | (bytes[1] << 8)) : ((bytes[0] << 8) | bytes[1]);
}

void PutBigEndian16(Call& call, std::uint32_t unit) {
    call.PutByte(unit >> 8);
    call.PutByte(unit & 0xFF);
}

// Writes the character of a code point as one unit or a surrogate pair; false when the output
// has no room for it.
bool PutCodePoint(Call& call, std::uint32_t codePoint) {
    if (codePoint < 0x10000) {
        if (!call.UnitRoom(1)) {
            return false;
        }
        call.PutUnit(static_cast<char16_t>(codePoint));
        return true;
    }
    // Checked for both units before either is written, so a pair is never split at the end of the
    // output.
    if (!call.UnitRoom(2)) {
        return false;
    }
    // Leaves 20 bits, ten for each unit. U+1F600 becomes 0xF600, whose upper bits 0x3D give D83D
    // and whose lower bits 0x200 give DE00.
    codePoint -= 0x10000;
    call.PutUnit(static_cast<char16_t>(0xD800 | (codePoint >> 10)));
    call.PutUnit(static_cast<char16_t>(0xDC00 | (codePoint & 0x3FF)));
    return true;
}

// The code point of the wide input at the cursor and the bytes it takes (2 or 4); bytes 0 when
// a high surrogate waits for its low one at the end of the input. A lone surrogate gives
// U+FFFD in 2 bytes.
std::uint32_t WideCodePoint(const Call& call, std::uint32_t& bytes) {
    const std::uint32_t unit = call.Unit(0);
    bytes = 2;
    if (IsHighSurrogate(unit)) {
        // The second unit must not be read when fewer than four bytes are left. The zero tells the
        // caller to stop and leave the high unit unused, so it can be offered again together with
        // its partner.
        if (call.InLeft() < 4) {
            bytes = 0;
            return 0;
        }
        const std::uint32_t low = call.Unit(2);
        if (IsLowSurrogate(low)) {
            bytes = 4;
            // Reverses PutCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        // The size stays at 2, so the unit after a lone high surrogate is examined as a character
        // of its own.
        return kReplacement;
    }
    if (IsLowSurrogate(unit)) {
        return kReplacement;
    }
    return unit;
}

}  // namespace

// Copies as much as fits the shorter buffer, counted in bytes with no regard for character
// boundaries. Both flags are ignored, and a zero length on either side copies nothing.
void CopyBytes(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool, bool) {
    const std::uint32_t count = inLength < outLength ? inLength : outLength;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = in[i];
    }
    inUsed = count;
    outWritten = count;
}

namespace {

void CopyUnits(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten,
               bool singleCharacter, bool evenOutput) {
    // One character means one 16-bit unit here, so a surrogate pair takes two such calls.
    if (singleCharacter && inLength > 2) {
        inLength = 2;
    }
    // Clears the lowest bit, so room for 7 bytes counts as 6 and a full output ends on a unit
    // boundary.
    if (evenOutput) {
        outLength &= ~1u;
    }
    CopyBytes(in, inLength, inUsed, out, outLength, outWritten, false, false);
}

}  // namespace

// The external and the wide form have the same layout, so units are copied as they are. Surrogates
// pass through, where the big-endian UCS-2 forms turn them into spaces.
void ReadUcs2Le(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
                bool singleCharacter) {
    CopyUnits(in, inLength, inUsed, out, outLength, outWritten, singleCharacter, true);
}

void WriteUcs2Le(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                 unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
                 bool singleCharacter) {
    CopyUnits(in, inLength, inUsed, out, outLength, outWritten, singleCharacter, false);
}

namespace {

// Big-endian 16-bit units; with byte-order marks, U+FEFF is dropped and U+FFFE dropped and taken
// as a switch of the byte order. Surrogate units give a space.
void ReadSixteen(Call& call, bool byteOrderMarks, bool singleCharacter) {
    bool swapped = false;
    while (call.InLeft() >= 2 && call.UnitRoom(1)) {
        const std::uint32_t unit = BigEndian16(call.in + call.inUsed, swapped);
        // Counted before the marks are examined, so a skipped mark is used input although it
        // produces no output.
        call.inUsed += 2;
        if (byteOrderMarks && unit == 0xFEFF) {
            continue;
        }
        // The bytes FF FE, read high byte first, give U+FFFE, which is U+FEFF in the other order.
        // After the switch 41 00 reads as U+0041, and another reversed mark switches back.
        if (byteOrderMarks && unit == 0xFFFE) {
            swapped = !swapped;
            continue;
        }
        // Works unit by unit, so a surrogate pair comes out as two spaces.
        call.PutUnit(IsSurrogate(unit) ? kSpace : static_cast<char16_t>(unit));
        // Reached after a real unit only; the marks continue the loop and do not count as the
        // single character.
        if (singleCharacter) {
            break;
        }
    }
}

// Big-endian 16-bit units, no byte-order mark; surrogate units (and U+FFFE when asked) are
// written as a space.
void WriteSixteen(Call& call, bool replaceFFFE, bool singleCharacter) {
    while (call.InLeft() >= 2 && call.OutLeft() >= 2) {
        const std::uint32_t unit = call.Unit(0);
        call.inUsed += 2;
        // Written unchanged, U+FFFE would come out as the mark that makes ReadUcs2 switch its byte
        // order, which is why WriteUcs2 asks for the replacement.
        PutBigEndian16(call, (replaceFFFE && unit == 0xFFFE) || IsSurrogate(unit) ? kSpace : unit);
        if (singleCharacter) {
            break;
        }
    }
}

}  // namespace

// Input without a mark is read as big-endian, which is also the order WriteUcs2 produces.
void ReadUcs2(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
              unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
              bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    ReadSixteen(call, true, singleCharacter);
}

void WriteUcs2(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
               bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    WriteSixteen(call, true, singleCharacter);
}

// The byte order is fixed here, so U+FEFF and U+FFFE are passed on as ordinary units.
void ReadUcs2Be(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
                bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    ReadSixteen(call, false, singleCharacter);
}

// With a fixed byte order U+FFFE cannot be mistaken for a mark, so it is written as it is.
void WriteUcs2Be(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                 unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
                 bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    WriteSixteen(call, false, singleCharacter);
}

void ReadUcs4(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
              unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
              bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    bool littleEndian = false;
    while (call.InLeft() >= 4 && call.UnitRoom(1)) {
        const unsigned char* b = in + inUsed;
        // The top byte is widened before the shift, since shifting a value of 0x80 or more by 24
        // would not fit a signed int.
        const std::uint32_t value =
            littleEndian ? (b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24))
                         : ((std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
        if (value == 0xFEFF) {
            inUsed += 4;
            continue;
        }
        if (value == 0xFFFE0000u) {
            // A byte-order mark read in the other order.
            littleEndian = !littleEndian;
            inUsed += 4;
            continue;
        }
        // Values past the last code point and lone surrogate values both become U+FFFD, so
        // PutCodePoint gets nothing it cannot encode.
        const std::uint32_t codePoint =
            value > 0x10FFFF || IsSurrogate(value) ? std::uint32_t{kReplacement} : value;
        // The loop condition promises room for one unit, and a pair needs two. On failure the four
        // input bytes stay unused and can be given again.
        if (!PutCodePoint(call, codePoint)) {
            break;
        }
        inUsed += 4;
        if (singleCharacter) {
            break;
        }
    }
}

void WriteUcs4(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
               bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    // The sizes differ by side: each character takes 2 or 4 bytes of wide input and always 4 bytes
    // of output.
    while (call.InLeft() >= 2 && call.OutLeft() >= 4) {
        std::uint32_t bytes = 0;
        std::uint32_t codePoint = WideCodePoint(call, bytes);
        if (bytes == 0) {
            break;
        }
        if (codePoint == 0xFFFE) {
            codePoint = kSpace;
        }
        // Highest byte first and without a byte-order mark, the order ReadUcs4 assumes at the
        // start of a call.
        call.PutByte(codePoint >> 24);
        call.PutByte((codePoint >> 16) & 0xFF);
        call.PutByte((codePoint >> 8) & 0xFF);
        call.PutByte(codePoint & 0xFF);
        inUsed += bytes;
        if (singleCharacter) {
            break;
        }
    }
}

void ReadUtf8(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
              unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
              bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    while (call.InLeft() > 0 && call.UnitRoom(1)) {
        const platform::Utf8Sequence sequence =
            platform::DecodeUtf8Sequence(call.in + call.inUsed, call.InLeft());
        if (!sequence.complete) {
            break;  // the rest of the sequence comes with the next call
        }
        // A bad sequence needs one unit, and the loop condition has already made sure of that
        // room.
        if (!sequence.valid) {
            call.PutUnit(kReplacement);
        } else if (!PutCodePoint(call, sequence.code)) {
            break;
        }
        // Also applies to a bad sequence: the faulty prefix is skipped and decoding resumes right
        // behind it. U+FEFF gets no special treatment in this loop.
        inUsed += static_cast<std::uint32_t>(sequence.length);
        if (singleCharacter) {
            break;
        }
    }
}

void WriteUtf8(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
               bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    while (call.InLeft() >= 2 && call.OutLeft() > 0) {
        std::uint32_t bytes = 0;
        const std::uint32_t codePoint = WideCodePoint(call, bytes);
        if (bytes == 0) {
            break;
        }
        // The limits are the largest values that fit each form: U+007F takes one byte, U+0080 two,
        // U+0800 three and U+10000 four.
        const std::uint32_t length = codePoint < 0x80      ? 1
                                     : codePoint < 0x800   ? 2
                                     : codePoint < 0x10000 ? 3
                                                           : 4;
        // Stops before the first byte, so the output never ends inside a character and the input
        // keeps the whole of it.
        if (length > call.OutLeft()) {
            break;
        }
        switch (length) {
            case 1:
                call.PutByte(codePoint);
                break;
            case 2:
                // Six bits go into each trailing byte and the rest into the first: U+00E9 gives C3
                // A9.
                call.PutByte(0xC0 | (codePoint >> 6));
                call.PutByte(0x80 | (codePoint & 0x3F));
                break;
            case 3:
                // U+20AC gives E2 82 AC.
                call.PutByte(0xE0 | (codePoint >> 12));
                call.PutByte(0x80 | ((codePoint >> 6) & 0x3F));
                call.PutByte(0x80 | (codePoint & 0x3F));
                break;
            default:
                // Only code points joined from a surrogate pair come here: U+1F600 gives F0 9F 98
                // 80.
                call.PutByte(0xF0 | (codePoint >> 18));
                call.PutByte(0x80 | ((codePoint >> 12) & 0x3F));
                call.PutByte(0x80 | ((codePoint >> 6) & 0x3F));
                call.PutByte(0x80 | (codePoint & 0x3F));
                break;
        }
        inUsed += bytes;
        if (singleCharacter) {
            break;
        }
    }
}

void ReadUtf16(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
               bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    bool swapped = false;
    // Room for one unit is enough to go on; the pair branch checks separately for two.
    while (call.InLeft() >= 2 && call.UnitRoom(1)) {
        const std::uint32_t unit = BigEndian16(in + inUsed, swapped);
        if (unit == 0xFEFF) {
            inUsed += 2;
            continue;
        }
        // Same rule as in ReadSixteen: a reversed mark toggles the order, yields no output and
        // does not count as the single character.
        if (unit == 0xFFFE) {
            swapped = !swapped;
            inUsed += 2;
            continue;
        }
        if (IsHighSurrogate(unit)) {
            // The input ends after a high surrogate. It stays unused, so the caller can pass it
            // again with the unit that follows.
            if (call.InLeft() < 4) {
                break;
            }
            const std::uint32_t low = BigEndian16(in + inUsed + 2, swapped);
            if (IsLowSurrogate(low)) {
                // Leaves before anything is written or counted, so the pair goes out whole in a
                // later call.
                if (!call.UnitRoom(2)) {
                    break;
                }
                // The pair is passed on unit by unit, since the wide form uses the same
                // surrogates.
                call.PutUnit(static_cast<char16_t>(unit));
                call.PutUnit(static_cast<char16_t>(low));
                inUsed += 4;
            } else {
                // The next unit starts a character of its own.
                call.PutUnit(kReplacement);
                inUsed += 2;
            }
        } else {
            // A low surrogate found here has no high one before it, so it is malformed and becomes
            // U+FFFD.
            call.PutUnit(IsLowSurrogate(unit) ? kReplacement : static_cast<char16_t>(unit));
            inUsed += 2;
        }
        if (singleCharacter) {
            break;
        }
    }
}

void WriteUtf16(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
                bool singleCharacter) {
    Call call(in, inLength, inUsed, out, outLength, outWritten);
    bool marked = false;
    // Output room is not part of this condition, because the space needed depends on the character
    // and on whether the mark is still due; it is tested below.
    while (call.InLeft() >= 2) {
        std::uint32_t bytes = 0;
        const std::uint32_t codePoint = WideCodePoint(call, bytes);
        if (bytes == 0) {
            break;
        }
        // U+FFFE and malformed units are replacements, which never get a mark of their own.
        const bool replacement =
            codePoint == 0xFFFE || (codePoint == kReplacement && IsSurrogate(call.Unit(0)));
        const std::uint32_t units = codePoint >= 0x10000 ? 2 : 1;
        // Adds the mark to the space needed: a leading U+1F600 takes 4 + 2 = 6 bytes, a later one
        // 4. Testing the sum keeps a mark from going out without the character it precedes.
        const std::uint32_t room = 2 * units + (!marked && !replacement ? 2 : 0);
        if (call.OutLeft() < room) {
            break;
        }
        if (!marked && !replacement) {
            PutBigEndian16(call, 0xFEFF);
            // From here on no further mark is due, so later characters need only their own space.
            marked = true;
        }
        if (codePoint == 0xFFFE) {
            PutBigEndian16(call, kSpace);
        } else if (units == 2) {
            // WideCodePoint has already found a valid pair, so its two units are copied from the
            // input with no need to split the code point again.
            PutBigEndian16(call, call.Unit(0));
            PutBigEndian16(call, call.Unit(2));
        } else {
            PutBigEndian16(call, codePoint);
        }
        inUsed += bytes;
        if (singleCharacter) {
            break;
        }
    }
}

}  // namespace VrelCharset::Conv::detail
