/*
 * Finds the property group that applies at a file position, and builds the section and font
 * tables. The page table takes page numbers from a bin table, decodes 512-byte pages of the
 * document stream and chains them in m_pages so that each begins where the one before it ended;
 * the lookups are binary searches that rest on that chain. More pages can be asked for one at a
 * time until m_more turns false for good. The section and font readers build their tables in one
 * pass and return them by value, with section groups kept parallel to their positions.
 */
#include "word/DOCPropertyTables.h"

#include <algorithm>

#include "OutputDevice.h"
#include "VrelCharset/Charset.h"

namespace DudovOduvuzaruvNS {

namespace {

constexpr unsigned kPageSize = 512;

}  // namespace

// The table stream is read only here, but the document stream is kept by reference and read again
// by LoadNextPage, so it must outlive this object.
DOCFormattedPages::DOCFormattedPages(Kind kind, bool word97, const DOCStream& document,
                                     const DOCStream& table, std::uint32_t fc, std::uint32_t lcb)
    : m_kind(kind),
      m_word97(word97),
      m_document(document),
      m_totalRuns(0),
      m_more(true),
      m_lastPage(0) {
    std::vector<std::uint32_t> pageNumbers;
    if (lcb >= 5) {
        if (!word97) {
            // A bin table of n entries holds n + 1 four-byte positions and then n page numbers of
            // two bytes, hence (lcb - 4) / 6. In the Word 97 branch a number takes four bytes: an
            // lcb of 28 gives (28 - 4) / 8 = 3 pages.
            const DOCArray bins = DOCArray::Read(table, fc, (lcb - 4) / 6, 2);
            for (const auto& entry : bins.entries) {
                pageNumbers.push_back(GetU16(entry.data()));
            }
        } else if (lcb >= 12) {
            const DOCArray bins = DOCArray::Read(table, fc, (lcb - 4) / 8, 4);
            for (const auto& entry : bins.entries) {
                pageNumbers.push_back(GetU32(entry.data()) & 0x3FFFFF);
            }
        }
    }
    // Without a first page there is no number to count on from, so loading on demand is switched
    // off too.
    if (pageNumbers.empty()) {
        m_more = false;
    }
    for (std::uint32_t pn : pageNumbers) {
        if (!m_more) {
            break;
        }
        // Recorded even when the page fails to load, so LoadNextPage goes on after the last page
        // tried: with bins 7, 8 and 9 it asks for 10.
        m_lastPage = pn;
        Page page;
        if (LoadPage(pn, page)) {
            m_more = Append(std::move(page));
        }
    }
}

// A page holds crun + 1 positions, then one descriptor per run, and crun itself in its last byte.
// On false the page may be half filled and must be dropped.
bool DOCFormattedPages::LoadPage(std::uint32_t pn, Page& page) const {
    // Taken in 64 bits so that no page number can wrap round and pass the size check.
    const std::uint64_t start = static_cast<std::uint64_t>(pn) * kPageSize;
    if (start + kPageSize > m_document.Size()) {
        return false;
    }
    std::uint8_t bytes[kPageSize];
    if (m_document.Read(static_cast<unsigned>(start), bytes, kPageSize) != kPageSize) {
        return false;
    }
    // The positions alone need (crun + 1) * 4 bytes, so at most 127 runs pass: 128 * 4 is the full
    // 512.
    unsigned crun = bytes[kPageSize - 1];
    if (crun == 0 || (crun + 1) * 4 > kPageSize) {
        return false;
    }
    page.positions.resize(crun + 1);
    for (unsigned i = 0; i <= crun; ++i) {
        page.positions[i] = GetU32(bytes + 4 * i);
    }
    // Validated as a position table: cut at the first run that does not advance.
    for (unsigned i = 0; i < crun; ++i) {
        if (page.positions[i] >= page.positions[i + 1]) {
            crun = i;
            break;
        }
    }
    page.positions.resize(crun + 1);
    if (crun == 0) {
        return false;
    }
    page.groups.assign(crun, nullptr);
    bool any = false;
    const unsigned base = (crun + 1) * 4;
    if (m_kind == PARAGRAPHS) {
        const unsigned bxSize = m_word97 ? 13 : 7;
        // Runs that name the same offset share one parsed group. A null result is remembered as
        // well, so an unusable offset is examined once per page.
        std::map<unsigned, DOCGroupPtr> byOffset;
        for (unsigned i = 0; i < crun; ++i) {
            const unsigned bx = base + i * bxSize;
            if (bx >= kPageSize) {
                crun = i;
                page.groups.resize(crun);
                page.positions.resize(crun + 1);
                break;
            }
            const unsigned o = bytes[bx];
            auto shared = byOffset.find(o);
            if (shared != byOffset.end()) {
                page.groups[i] = shared->second;
                any = any || shared->second != nullptr;
                continue;
            }
            DOCGroupPtr group;
            // Offsets count two-byte words: 200 means byte 400. Offset 0 means the run has no
            // group.
            const unsigned at = 2 * o;
            if (o != 0 && at + 3 < kPageSize) {
                unsigned c = bytes[at];
                unsigned next = at + 1;
                // In Word 97 a zero here means the count is in the next byte, which moves the istd
                // and the list one byte on.
                if (m_word97 && c == 0) {
                    c = bytes[at + 1];
                    next = at + 2;
                }
                if (c != 0 && at + 2 * c < kPageSize && next + 2 <= kPageSize) {
                    std::uint16_t istd = GetU16(bytes + next);
                    if (istd > 0xFFE) {
                        istd = 0;
                    }
                    const unsigned listStart = next + 2;
                    // The count is in words and includes the two-byte istd: c = 5 gives 10 bytes,
                    // 8 of them for the list.
                    const unsigned listLength = 2 * c >= 2 ? 2 * c - 2 : 0;
                    const unsigned listEnd = std::min(kPageSize, listStart + listLength);
                    auto parsed = DOCPropertyModifierGroup::Parse(
                        m_word97, bytes + std::min(listStart, kPageSize),
                        listEnd > listStart ? listEnd - listStart : 0);
                    parsed->istd = istd;
                    group = parsed;
                    any = true;
                }
            }
            byOffset.emplace(o, group);
            page.groups[i] = group;
        }
    } else {
        for (unsigned i = 0; i < crun; ++i) {
            if (base + i >= kPageSize) {
                break;
            }
            const unsigned offset = bytes[base + i];
            if (offset == 0) {
                // A run without a group still counts, so a page of plain text is kept. A paragraph
                // page needs at least one parsed group.
                any = true;
                continue;
            }
            const unsigned at = 2 * offset;
            if (at + 1 < kPageSize) {
                const unsigned cb = bytes[at];
                if (cb != 0) {
                    const unsigned end = std::min(kPageSize, at + 1 + cb);
                    page.groups[i] =
                        DOCPropertyModifierGroup::Parse(m_word97, bytes + at + 1, end - (at + 1));
                }
                any = true;
            }
        }
    }
    return any && !page.groups.empty();
}

// Both callers store the result in m_more, so the first page that does not join ends all further
// loading. A gap or overlap would break the order PageOf searches by.
bool DOCFormattedPages::Append(Page&& page) {
    if (!m_pages.empty() && page.positions.front() != m_pages.back().positions.back()) {
        return false;
    }
    m_totalRuns += static_cast<std::uint32_t>(page.groups.size());
    m_pages.push_back(std::move(page));
    return true;
}

bool DOCFormattedPages::LoadNextPage() {
    if (!m_more) {
        return false;
    }
    // Beyond the bin table, pages are taken by counting up. One that cannot be decoded ends
    // loading here, whereas the constructor passes over it.
    ++m_lastPage;
    Page page;
    if (!LoadPage(m_lastPage, page)) {
        m_more = false;
        return false;
    }
    m_more = Append(std::move(page));
    return m_more;
}

// Gives the page with front <= fc < back, or null. The pointer goes into m_pages and is good only
// until another page is appended.
const DOCFormattedPages::Page* DOCFormattedPages::PageOf(std::uint32_t fc) const {
    // Pages join end to start, so their ranges are ordered.
    auto it =
        std::upper_bound(m_pages.begin(), m_pages.end(), fc,
                         [](std::uint32_t x, const Page& p) { return x < p.positions.front(); });
    if (it == m_pages.begin()) {
        return nullptr;
    }
    --it;
    return fc < it->positions.back() ? &*it : nullptr;
}

bool DOCFormattedPages::Contains(std::uint32_t fc) const {
    return PageOf(fc) != nullptr;
}

const DOCPropertyModifierGroup* DOCFormattedPages::GroupAt(std::uint32_t fc) const {
    const Page* page = PageOf(fc);
    if (page == nullptr) {
        return nullptr;
    }
    auto it = std::upper_bound(page->positions.begin(), page->positions.end(), fc);
    // fc is at or past the first position, so this cannot go below zero. With positions 100, 150,
    // 200 and fc 150, upper_bound stops at index 2 and the run is 1.
    const std::size_t run = static_cast<std::size_t>(it - page->positions.begin()) - 1;
    return run < page->groups.size() ? page->groups[run].get() : nullptr;
}

// 0 can stand for "no run" because positions ascend, so a real end is at least 1.
std::uint32_t DOCFormattedPages::RunEnd(std::uint32_t fc) const {
    const Page* page = PageOf(fc);
    if (page == nullptr) {
        return 0;
    }
    auto it = std::upper_bound(page->positions.begin(), page->positions.end(), fc);
    return it != page->positions.end() ? *it : 0;
}

bool DOCFormattedPages::IsRunStart(std::uint32_t fc) const {
    const Page* page = PageOf(fc);
    return page != nullptr &&
           std::binary_search(page->positions.begin(), page->positions.end() - 1, fc);
}

// Goes from page to page and stops at the first position no loaded page holds. Boundaries beyond
// it are missing until more pages are loaded, and the caller has to ask again.
void DOCFormattedPages::Boundaries(std::uint32_t from, std::uint32_t to,
                                   std::set<std::uint32_t>& out) const {
    std::uint32_t at = from;
    while (at < to) {
        const Page* page = PageOf(at);
        if (page == nullptr) {
            return;
        }
        for (std::uint32_t position : page->positions) {
            if (position >= from && position < to) {
                out.insert(position);
            }
        }
        at = page->positions.back();
    }
}

DOCSectionTable DOCSectionTable::Read(bool word97, const DOCStream& document,
                                      const DOCStream& table, std::uint32_t fc, std::uint32_t lcb) {
    DOCSectionTable sections;
    // The smallest table is two positions and one 12-byte entry: 8 + 12 = 20 bytes.
    if (lcb < 20) {
        return sections;
    }
    const DOCArray seds = DOCArray::Read(table, fc, (lcb - 4) / 16, 12);
    sections.positions = seds.positions;
    for (const auto& sed : seds.entries) {
        const std::uint32_t fcSepx = GetU32(&sed[2]);
        // An entry whose group cannot be read keeps this empty one, so groups[i] still belongs to
        // positions[i].
        DOCGroupPtr group = std::make_shared<DOCPropertyModifierGroup>();
        std::uint16_t cb = 0;
        if (fcSepx != 0x0FFFFFFFu && fcSepx <= document.Size() && document.U16(fcSepx, cb) &&
            cb != 0 && static_cast<std::uint64_t>(fcSepx) + cb + 2 <= document.Size()) {
            const std::vector<std::uint8_t> bytes = document.Bytes(fcSepx + 2, cb);
            group = DOCPropertyModifierGroup::Parse(word97, bytes.data(), bytes.size());
        }
        sections.groups.push_back(group);
    }
    if (sections.groups.empty()) {
        sections.positions.clear();
    }
    return sections;
}

// Ranges are half open, and positions must have one element more than groups for the i + 1 below.
long DOCSectionTable::SectionOf(std::uint32_t position) const {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (position >= positions[i] && position < positions[i + 1]) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

DOCFontTable DOCFontTable::Read(bool word97, const DOCStream& table, std::uint32_t fc,
                                std::uint32_t lcb, OutputDevice& device) {
    DOCFontTable fonts;
    if (lcb == 0) {
        return fonts;
    }
    auto define = [&](std::uint16_t index, const std::string& name) {
        // An unnamed font still uses up its index, because the loops count on; Find then reports
        // it as missing.
        if (name.empty()) {
            return;
        }
        OutputDevice::DefineFontNameParams params;
        params.name = name;
        const unsigned id = device.DefineFontName(params);
        fonts.ids[index] = id;
    };
    const std::uint64_t end =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(fc) + lcb, table.Size());
    if (word97) {
        std::uint16_t count = 0;
        if (!table.U16(fc, count)) {
            return fonts;
        }
        std::uint64_t at = static_cast<std::uint64_t>(fc) + 4;
        // 0xFFFF says that the count follows in the next two bytes, which makes the header six
        // bytes long and not four.
        if (count == 0xFFFF) {
            if (!table.U16(fc + 2, count)) {
                return fonts;
            }
            at += 2;
        }
        for (std::uint16_t i = 0; i < count && at < end; ++i) {
            std::uint8_t cbFfnM1 = 0;
            if (!table.U8(static_cast<unsigned>(at), cbFfnM1)) {
                break;
            }
            // The length byte is the record size less one and the name starts at byte 40: a value
            // of 51 means 52 bytes and (51 - 39) / 2 = 6 units.
            const unsigned units = cbFfnM1 >= 39 ? std::min(65u, (cbFfnM1 - 39u) / 2) : 0;
            const std::vector<std::uint8_t> raw =
                table.Bytes(static_cast<unsigned>(at + 40), units * 2);
            Vrel::WString wide;
            for (std::size_t u = 0; u + 1 < raw.size(); u += 2) {
                const char16_t c = static_cast<char16_t>(GetU16(&raw[u]));
                if (c == 0) {
                    break;
                }
                wide += c;
            }
            std::string name;
            VrelCharset::Conv::ConvertString(Vrel::CHARSET_UCS2LE, Vrel::CHARSET_CP1252, wide,
                                             name);
            define(i, name);
            // The next font follows the whole record, however long its name.
            at += static_cast<std::uint64_t>(cbFfnM1) + 1;
        }
        return fonts;
    }
    std::uint16_t first = 0;
    if (!table.U16(fc, first)) {
        return fonts;
    }
    std::uint64_t size = lcb;
    std::uint64_t read = 0;
    std::uint64_t at = fc;
    if (first == lcb) {
        read = 2;
        at += 2;
    } else {
        at += 1;
    }
    for (std::uint16_t index = 0; read < size && at < end; ++index) {
        std::uint8_t cbFfnM1 = 0;
        if (!table.U8(static_cast<unsigned>(at), cbFfnM1)) {
            break;
        }
        // Here the name starts at byte 6 with one byte per character: a length byte of 16 means 17
        // bytes, 11 of them for the name.
        const unsigned length = cbFfnM1 >= 5 ? std::min(65u, cbFfnM1 - 5u) : 0;
        const std::vector<std::uint8_t> raw = table.Bytes(static_cast<unsigned>(at + 6), length);
        std::string name;
        for (std::uint8_t c : raw) {
            if (c == 0) {
                break;
            }
            name += static_cast<char>(c);
        }
        define(index, name);
        read += static_cast<std::uint64_t>(cbFfnM1) + 1;
        at += static_cast<std::uint64_t>(cbFfnM1) + 1;
    }
    return fonts;
}

// Leaves id untouched on false. A stored kNotSet counts as missing.
bool DOCFontTable::Find(std::uint16_t ftc, unsigned& id) const {
    auto found = ids.find(ftc);
    if (found == ids.end() || found->second == kNotSet) {
        return false;
    }
    id = found->second;
    return true;
}

}  // namespace DudovOduvuzaruvNS
