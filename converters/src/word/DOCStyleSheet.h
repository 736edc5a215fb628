// The style sheet of a Word document: per style its kind, base and property lists, resolved on
// first use along its chain of bases (cut when it loops or passes 12 styles). Damage never
// throws: unreadable styles are empty. One conversion, one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "word/DOCProperties.h"

namespace DudovOduvuzaruvNS {

class DOCStyleSheet {
public:
    // `word97` chooses the name layout and the modifier rules; `data` is the "Data" stream.
    DOCStyleSheet(const DOCStream& table, std::uint32_t fc, std::uint32_t lcb, bool word97,
                  const DOCStream* data);

    std::uint16_t Count() const { return m_cstd; }
    DOCParagraphProperties ParagraphProperties(std::uint16_t istd, std::uint8_t& counter) const;
    DOCCharacterProperties CharacterProperties(std::uint16_t istd, std::uint8_t& counter) const;

private:
    struct Style {
        std::uint16_t sgc = 0;
        std::uint16_t base = 0xFFF;
        std::uint16_t cupx = 0;
        bool hasUpx = false;
        DOCGroupPtr paragraphUpx;
        DOCGroupPtr characterUpx;
        bool resolved = false;
        bool resolving = false;
        // Made when the style is resolved, so that a sheet of many empty styles stays small.
        struct Resolved {
            DOCParagraphProperties paragraph;
            DOCCharacterProperties character;
            DOCGroupPtr characterList;  // a character style's effective list
        };
        std::unique_ptr<Resolved> resolvedProperties;
    };

    void Resolve(std::uint16_t istd, unsigned chainLength, std::uint8_t& counter) const;

    bool m_word97;
    const DOCStream* m_data;
    std::uint16_t m_cstd;
    mutable std::vector<Style> m_styles;
};

}  // namespace DudovOduvuzaruvNS
