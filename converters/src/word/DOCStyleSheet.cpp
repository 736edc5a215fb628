/*
 * Reads a Word style sheet into a vector indexed by style number and works out a style's
 * properties when a lookup first needs them. The constructor only splits records and parses their
 * modifier lists. ParagraphProperties and CharacterProperties call Resolve, which resolves the
 * base style first and then layers the style's own lists on the result. Results stay in m_styles,
 * so the const lookups write shared state and must not run on one sheet from two threads at once.
 */
#include "word/DOCStyleSheet.h"

#include <algorithm>

#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

// The table stream is read only during construction, but the data pointer is kept for later Apply
// calls, so that stream must outlive the sheet. A zero lcb or a header too short to read leaves a
// sheet with no styles.
DOCStyleSheet::DOCStyleSheet(const DOCStream& table, std::uint32_t fc, std::uint32_t lcb,
                             bool word97, const DOCStream* data)
    : m_word97(word97), m_data(data), m_cstd(0) {
    if (lcb == 0) {
        return;
    }
    std::uint16_t cbStshi = 0;
    if (!table.U16(fc, cbStshi)) {
        return;
    }
    const std::vector<std::uint8_t> stshi = table.Bytes(fc + 2, std::min<unsigned>(cbStshi, 18));
    if (stshi.size() < 4) {
        return;
    }
    const std::uint16_t cstd = GetU16(stshi.data());
    const std::uint16_t cbBase = GetU16(&stshi[2]);
    std::uint64_t position = static_cast<std::uint64_t>(fc) + 2 + cbStshi;
    const std::uint64_t end =
        std::min<std::uint64_t>(table.Size(), static_cast<std::uint64_t>(fc) + lcb);
    m_styles.reserve(cstd);
    for (unsigned i = 0; i < cstd && position < end; ++i) {
        Style style;
        std::uint16_t cbStd = 0;
        table.U16(static_cast<unsigned>(position), cbStd);
        if (cbStd != 0) {
            const std::vector<std::uint8_t> std =
                table.Bytes(static_cast<unsigned>(position + 2), cbStd);
            if (std.size() >= 6) {
                const std::uint16_t second = GetU16(&std[2]);
                const std::uint16_t third = GetU16(&std[4]);
                style.sgc = second & 0xF;
                // A value of 0x0012 splits into sgc 2 and base 1; base 0xFFF means there is none.
                style.base = second >> 4;
                style.cupx = third & 0xF;
                // The name, then the property lists, at offsets counted from the length field.
                std::size_t upx = 0;
                const std::size_t nameAt = static_cast<std::size_t>(cbBase);  // within std
                if (!word97) {
                    if (nameAt < std.size()) {
                        // Skips a length byte, the characters and one more byte: with cbBase 10
                        // and length 6 the lists begin at 18. upx stays 0 when the name lies
                        // outside the record, and then no list is read.
                        upx = 2 + cbBase + 2 + std[nameAt] - 2;
                    }
                } else if (nameAt + 1 < std.size()) {
                    const std::size_t n = GetU16(&std[nameAt]);
                    // A two-byte length too large for the record is taken as a one-byte length
                    // instead. Otherwise characters count two bytes each, so cbBase 10 and n 6
                    // give 26.
                    if (cbStd < cbBase + n) {
                        upx = 2 + cbBase + 2 + std[nameAt] - 2;
                    } else {
                        upx = 6 + cbBase + 2 * n - 2;
                    }
                }
                // `upx` counts from the STD start (after cbStd); lists lie at even offsets.
                for (unsigned u = 0; u < style.cupx && upx != 0; ++u) {
                    if (upx % 2 != 0) {
                        ++upx;
                    }
                    if (upx + 2 > std.size()) {
                        break;
                    }
                    const std::size_t cbUpx = GetU16(&std[upx]);
                    const std::size_t start = upx + 2;
                    const std::size_t stop = std::min(std.size(), start + cbUpx);
                    upx = start + cbUpx;
                    // An empty list leaves hasUpx alone but still uses up its turn, so with cupx 2
                    // the second list remains the character one.
                    if (cbUpx == 0 || start >= std.size()) {
                        continue;
                    }
                    if (style.cupx == 1) {
                        style.characterUpx =
                            DOCPropertyModifierGroup::Parse(word97, &std[start], stop - start);
                        style.hasUpx = true;
                    } else if (style.cupx == 2) {
                        if (u == 0) {
                            std::shared_ptr<DOCPropertyModifierGroup> group;
                            // The paragraph list starts with a two-byte istd and the modifiers
                            // follow; a list of just 2 bytes yields an empty group that carries
                            // the istd.
                            if (stop - start > 2) {
                                group = DOCPropertyModifierGroup::Parse(word97, &std[start + 2],
                                                                        stop - start - 2);
                            } else {
                                group = std::make_shared<DOCPropertyModifierGroup>();
                            }
                            if (stop - start >= 2) {
                                group->istd = GetU16(&std[start]);
                            }
                            style.paragraphUpx = group;
                        } else {
                            style.characterUpx =
                                DOCPropertyModifierGroup::Parse(word97, &std[start], stop - start);
                        }
                        style.hasUpx = true;
                    }
                }
            }
        }
        // Pushed even for an empty record, since a style's place in the vector is its number and
        // base links refer to it.
        m_styles.push_back(std::move(style));
        position += 2 + static_cast<std::uint64_t>(cbStd);
    }
    m_cstd = static_cast<std::uint16_t>(m_styles.size());
}

void DOCStyleSheet::Resolve(std::uint16_t istd, unsigned chainLength, std::uint8_t& counter) const {
    Style& style = m_styles[istd];
    if (style.resolved || style.resolving) {
        return;
    }
    style.resolving = true;
    style.resolvedProperties = std::make_unique<Style::Resolved>();
    Style::Resolved& own = *style.resolvedProperties;
    // Cuts the link when the base is out of range, is already being resolved, or the chain has
    // reached 12 styles. If A is based on B and B on A, resolving A cuts B's link, and A then
    // builds on B. The cut stays for later lookups.
    if (style.base != 0xFFF &&
        (style.base >= m_cstd || m_styles[style.base].resolving || chainLength >= 12)) {
        style.base = 0xFFF;
    }
    const Style::Resolved* base = nullptr;
    const Style* baseStyle = nullptr;
    if (style.base != 0xFFF) {
        Resolve(style.base, chainLength + 1, counter);
        baseStyle = &m_styles[style.base];
        base = baseStyle->resolvedProperties.get();
    }
    static const DOCPropertyModifierGroup kEmpty;
    if (style.sgc == 1) {
        const bool paragraphBase = base != nullptr && baseStyle->sgc == 1 && baseStyle->hasUpx;
        own.paragraph = paragraphBase ? base->paragraph : DOCParagraphProperties();
        own.character = paragraphBase ? base->character : DOCCharacterProperties();
        if (baseStyle != nullptr && baseStyle->sgc == 2) {
            own.character.istd = style.base;
        }
        if (style.paragraphUpx) {
            own.paragraph.istd = style.paragraphUpx->istd;
            own.paragraph.Apply(*style.paragraphUpx, m_data, m_word97, counter);
        }
        if (style.characterUpx) {
            own.character.Apply(*style.characterUpx, this, m_word97, counter);
        }
        // Replaces an istd taken from a base or set by the list; CharacterProperties puts in the
        // requested number before returning.
        own.character.istd = 10;
    } else if (style.sgc == 2) {
        // Character styles keep a merged list rather than finished properties. The base's list
        // already holds what it inherited, so one merge per level is enough.
        const DOCPropertyModifierGroup& list = style.characterUpx ? *style.characterUpx : kEmpty;
        if (baseStyle != nullptr) {
            const bool usable =
                baseStyle->sgc == 2 && baseStyle->hasUpx && base != nullptr && base->characterList;
            own.characterList =
                DOCPropertyModifierGroup::Merge(usable ? *base->characterList : kEmpty, list);
        } else {
            own.characterList = style.characterUpx ? style.characterUpx
                                                   : std::make_shared<DOCPropertyModifierGroup>();
        }
    }
    style.resolving = false;
    style.resolved = true;
}

DOCParagraphProperties DOCStyleSheet::ParagraphProperties(std::uint16_t istd,
                                                          std::uint8_t& counter) const {
    DOCParagraphProperties result;
    if (istd < m_cstd) {
        if (m_styles[istd].hasUpx) {
            Resolve(istd, 1, counter);
            if (m_styles[istd].sgc == 1 && m_styles[istd].resolvedProperties) {
                result = m_styles[istd].resolvedProperties->paragraph;
            }
        }
        // The copied paragraph may carry the istd from its list, so the requested number replaces
        // it. A style without lists gets defaults plus its number.
        result.istd = istd;
    } else {
        result.istd = 10;
    }
    return result;
}

DOCCharacterProperties DOCStyleSheet::CharacterProperties(std::uint16_t istd,
                                                          std::uint8_t& counter) const {
    DOCCharacterProperties result;
    if (istd < m_cstd) {
        const Style& style = m_styles[istd];
        // Resolve hands this sheet to Apply, so a request for a style still being resolved gets
        // defaults with its number, not half-built properties.
        if (style.hasUpx && !style.resolving) {
            Resolve(istd, 1, counter);
            const Style::Resolved* resolved = style.resolvedProperties.get();
            if (resolved != nullptr && style.sgc == 2 && resolved->characterList) {
                result.Apply(*resolved->characterList, this, m_word97, counter);
            } else if (resolved != nullptr && style.sgc == 1) {
                result = resolved->character;
            }
        }
        result.istd = istd;
    }
    return result;
}

}  // namespace DudovOduvuzaruvNS
