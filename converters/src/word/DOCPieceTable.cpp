#include "word/DOCPieceTable.h"

#include <algorithm>

#include "ConverterExceptions.h"
#include "VrelCharset/Charset.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

DOCPieceTable::DOCPieceTable(bool word97, std::uint16_t chs, bool extChar)
    : m_word97(word97), m_charset(0), m_extChar(extChar) {
    if (chs == 0 || chs == 222) {
        m_charset = 0;
    } else if (chs == 256) {
        m_charset = 256;
    } else {
        throw UnsupportedCharsetException();
    }
}

void DOCPieceTable::AddPiece(std::uint32_t rawFc, std::uint16_t prm, std::uint32_t length) {
    DOCPiece piece;
    if (!m_word97) {
        piece.fc = rawFc;
        piece.encoding = m_extChar ? -1 : m_charset;
    } else if ((rawFc & 0x40000000u) != 0) {
        piece.encoding = m_charset;
        piece.fc = (rawFc >> 1) & 0x5FFFFFFFu;
    } else {
        piece.encoding = -1;
        piece.fc = rawFc;
    }
    const std::uint64_t bytes = piece.encoding == -1 ? 2ull * length : length;
    piece.byteLength = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
    piece.cp = m_nextCp > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m_nextCp);
    m_nextCp += piece.CharacterLength();
    if ((prm & 1) != 0) {
        const unsigned index = prm >> 1;
        if (index < m_prcGroups.size()) {
            piece.modifiers = m_prcGroups[index];
        }
    } else {
        const unsigned isprm = (prm >> 1) & 0x7F;
        const std::uint16_t code = SinglePropertyCode(isprm);
        if (isprm != 0 && isprm < 127 && code != 0) {
            auto group = std::make_shared<DOCPropertyModifierGroup>();
            group->modifiers.push_back({code, {static_cast<std::uint8_t>(prm >> 8)}});
            piece.modifiers = group;
        }
    }
    m_pieces.push_back(std::move(piece));
}

void DOCPieceTable::BuildFromClx(const DOCStream& table, std::uint32_t fcClx,
                                 std::uint32_t lcbClx) {
    std::uint64_t consumed = 0;
    while (consumed < lcbClx) {
        const std::uint64_t at = static_cast<std::uint64_t>(fcClx) + consumed;
        std::uint8_t clxt = 0;
        if (at >= table.Size() || !table.U8(static_cast<unsigned>(at), clxt)) {
            throw CorruptedDocumentException();
        }
        consumed += 1;
        if (clxt == 1) {
            std::uint16_t cb = 0;
            if (!table.U16(static_cast<unsigned>(at + 1), cb)) {
                throw CorruptedDocumentException();
            }
            const std::vector<std::uint8_t> bytes = table.Bytes(static_cast<unsigned>(at + 3), cb);
            m_prcGroups.push_back(
                DOCPropertyModifierGroup::Parse(m_word97, bytes.data(), bytes.size()));
            consumed += 2 + static_cast<std::uint64_t>(cb);
        } else if (clxt == 2) {
            std::uint32_t lcb = 0;
            if (!table.U32(static_cast<unsigned>(at + 1), lcb)) {
                throw CorruptedDocumentException();
            }
            consumed += 4 + static_cast<std::uint64_t>(lcb);
            const unsigned count = lcb >= 4 ? (lcb - 4) / 12 : 0;
            if (count != 0) {
                const DOCArray pcds =
                    DOCArray::Read(table, static_cast<unsigned>(at + 5), count, 8);
                for (std::size_t i = 0; i < pcds.Count(); ++i) {
                    const std::uint8_t* pcd = pcds.entries[i].data();
                    AddPiece(GetU32(pcd + 2), GetU16(pcd + 6),
                             pcds.positions[i + 1] - pcds.positions[i]);
                }
            }
        } else {
            throw ErrorException();
        }
    }
}

void DOCPieceTable::BuildSingle(std::uint32_t fcMin, std::uint32_t fcMac) {
    if (fcMac <= fcMin) {
        throw CorruptedDocumentException();
    }
    const std::uint32_t bytes = fcMac - fcMin;
    std::uint32_t rawFc = fcMin;
    std::uint32_t length = bytes;
    if (m_extChar) {
        length = bytes / 2;  // a UTF-16 piece (bit 30 clear in Word 97)
    } else if (m_word97) {
        rawFc = ((fcMin * 2) & 0x3FFFFFFFu) | 0x40000000u;
    }
    AddPiece(rawFc, 0, length);
}

std::uint32_t DOCPieceTable::CpToFc(std::uint32_t cp) const {
    for (const DOCPiece& piece : m_pieces) {
        if (cp >= piece.cp && cp - piece.cp < piece.CharacterLength()) {
            const std::uint64_t offset =
                static_cast<std::uint64_t>(cp - piece.cp) * (piece.encoding == -1 ? 2 : 1);
            return static_cast<std::uint32_t>(piece.fc + offset);
        }
    }
    return 0;
}

long DOCPieceTable::PieceOfFc(std::uint32_t fc) const {
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        if (m_pieces[i].HoldsFc(fc)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void ReadText(const DOCStream& stream, std::uint32_t fc, std::uint32_t count, std::int32_t encoding,
              Vrel::WString& out) {
    if (fc >= stream.Size()) {
        return;
    }
    count = std::min(count, stream.Size() - fc);
    if (encoding != -1 && encoding != 0 && encoding != 256) {
        std::uint8_t head[16];
        const unsigned got = stream.Read(fc, head, std::min<std::uint32_t>(count, 16));
        encoding = (count % 2 == 0 && std::find(head, head + got, 0) != head + got) ? -1 : 0;
    }
    const std::vector<std::uint8_t> bytes = stream.Bytes(fc, count);
    if (encoding == -1) {
        const std::size_t units = bytes.size() / 2;
        const std::size_t start = out.size();
        out.resize(start + units);
        for (std::size_t i = 0; i < units; ++i) {
            out[start + i] = static_cast<char16_t>(GetU16(&bytes[2 * i]));
        }
        return;
    }
    if (bytes.empty()) {
        return;
    }
    const Vrel::CHARSET from = encoding == 256 ? Vrel::CHARSET_MAC : Vrel::CHARSET_CP1252;
    VrelCharset::Conv::detail::ConvertBytes(
        from, Vrel::CHARSET_UCS2LE, bytes.data(), static_cast<std::uint32_t>(bytes.size()), false,
        [&](const unsigned char* units, std::uint32_t written) {
            VrelCharset::Conv::detail::AppendWide(out, units, written & ~1u);
        });
}

}  // namespace DudovOduvuzaruvNS
