// The piece table of a Word document: which bytes of "WordDocument" hold each run of character
// positions, 8-bit or UTF-16, with the pieces' own property lists; and the reading of a piece's
// bytes into UTF-16 text. Built once per conversion; read-only after.
#pragma once

#include <cstdint>
#include <vector>

#include "VrelBase/WString.h"
#include "word/DOCProperties.h"

namespace DudovOduvuzaruvNS {

class DOCStream;

struct DOCPiece {
    std::uint32_t fc = 0;
    std::uint32_t byteLength = 0;
    std::uint32_t cp = 0;
    std::int32_t encoding = -1;  // -1 UTF-16LE, else the 8-bit charset (0 or 256)
    DOCGroupPtr modifiers;

    std::uint32_t CharacterLength() const { return encoding == -1 ? byteLength / 2 : byteLength; }
    bool HoldsFc(std::uint32_t x) const { return x >= fc && x - fc < byteLength; }
};

class DOCPieceTable {
public:
    // chs 0 and 222 give charset 0, 256 gives 256; any other throws UnsupportedCharsetException.
    DOCPieceTable(bool word97, std::uint16_t chs, bool extChar);

    // Reads the CLX; an unknown entry kind throws ErrorException.
    void BuildFromClx(const DOCStream& table, std::uint32_t fcClx, std::uint32_t lcbClx);
    // One piece from fcMin to fcMac; CorruptedDocumentException when it would be empty.
    void BuildSingle(std::uint32_t fcMin, std::uint32_t fcMac);

    const std::vector<DOCPiece>& Pieces() const { return m_pieces; }
    // 0 when no piece holds the position.
    std::uint32_t CpToFc(std::uint32_t cp) const;
    // The index of the piece whose bytes hold fc, or -1.
    long PieceOfFc(std::uint32_t fc) const;
    std::int32_t Charset() const { return m_charset; }

private:
    void AddPiece(std::uint32_t rawFc, std::uint16_t prm, std::uint32_t length);

    bool m_word97;
    std::int32_t m_charset;
    bool m_extChar;
    std::vector<DOCGroupPtr> m_prcGroups;
    std::vector<DOCPiece> m_pieces;
    std::uint64_t m_nextCp = 0;
};

// Reads `count` bytes at `fc` of "WordDocument" in the piece's encoding (an 8-bit charset 256
// is Mac Roman, 0 Windows-1252) and appends the text to `out`.
void ReadText(const DOCStream& stream, std::uint32_t fc, std::uint32_t count, std::int32_t encoding,
              Vrel::WString& out);

}  // namespace DudovOduvuzaruvNS
