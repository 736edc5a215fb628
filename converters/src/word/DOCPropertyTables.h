// The paragraph- and character-property tables of a Word document (bin tables naming 512-byte
// formatted disk pages in "WordDocument", loaded at build and on demand), the section table and
// the font table. Damage never throws: bad pages are skipped, short tables are empty.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "word/DOCProperties.h"
#include "word/DOCStream.h"

namespace DudovOduvuzaruvNS {

class OutputDevice;

// PAPX (paragraph) or CHPX (character) pages.
class DOCFormattedPages {
public:
    enum Kind { PARAGRAPHS, CHARACTERS };

    DOCFormattedPages(Kind kind, bool word97, const DOCStream& document, const DOCStream& table,
                      std::uint32_t fc, std::uint32_t lcb);

    bool Empty() const { return m_pages.empty(); }
    bool Contains(std::uint32_t fc) const;
    // Loads the page after the last one loaded; true when one was added.
    bool LoadNextPage();
    // The group of the run that holds fc, or null.
    const DOCPropertyModifierGroup* GroupAt(std::uint32_t fc) const;
    // Adds the run boundaries in [from, to).
    void Boundaries(std::uint32_t from, std::uint32_t to, std::set<std::uint32_t>& out) const;
    // The end of the run that holds fc, or 0 when no loaded run holds it.
    std::uint32_t RunEnd(std::uint32_t fc) const;
    // Whether fc is the first position of a run.
    bool IsRunStart(std::uint32_t fc) const;
    std::uint32_t TotalRuns() const { return m_totalRuns; }

private:
    struct Page {
        std::vector<std::uint32_t> positions;  // crun + 1
        std::vector<DOCGroupPtr> groups;       // crun, null for none
    };

    bool LoadPage(std::uint32_t pn, Page& page) const;
    bool Append(Page&& page);
    const Page* PageOf(std::uint32_t fc) const;

    Kind m_kind;
    bool m_word97;
    const DOCStream& m_document;
    std::vector<Page> m_pages;
    std::uint32_t m_totalRuns;
    bool m_more;
    std::uint32_t m_lastPage;
};

// Section boundaries (character positions, later file positions) and their property groups.
struct DOCSectionTable {
    std::vector<std::uint32_t> positions;
    std::vector<DOCGroupPtr> groups;

    static DOCSectionTable Read(bool word97, const DOCStream& document, const DOCStream& table,
                                std::uint32_t fc, std::uint32_t lcb);
    long SectionOf(std::uint32_t position) const;
};

// Font index to the device's font-name identifier.
struct DOCFontTable {
    std::map<std::uint16_t, unsigned> ids;

    // Defines every named font on the device.
    static DOCFontTable Read(bool word97, const DOCStream& table, std::uint32_t fc,
                             std::uint32_t lcb, OutputDevice& device);
    bool Find(std::uint16_t ftc, unsigned& id) const;
};

}  // namespace DudovOduvuzaruvNS
