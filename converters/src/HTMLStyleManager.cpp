/*
 * Maps style values to small ids while the document is converted and writes the matching rules at
 * its end. An id is the position of its key in the registry, so WriteRules can rebuild each class
 * number just by counting through the keys. Fonts refer to families by such an index, so a family
 * is registered before the font that uses it.
 */
#include "HTMLStyleManager.h"

#include <algorithm>

#include "HTMLGenerator.h"
#include "OutputDevice.h"

namespace DudovOduvuzaruvNS {

namespace {

// The family registry compares these pointers, not the characters, so the same constant must be
// used each time for a family to keep one id.
const char* const kTimes = "times";
const char* const kArial = "arial";
const char* const kCourier = "courier new";

// A text shorter than the prefix does not match: "tim" fails against "times".
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

unsigned HTMLStyleManager::DefineFontName(const std::string& name, bool fixedPitch, bool serif) {
    std::string lower = name;
    // Lowers ASCII letters only, independent of the locale; other bytes stay as they are.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // "Arial Narrow" becomes arial by its start. For an unknown name fixed pitch wins over serif,
    // and with neither flag the result is arial.
    const char* family;
    if (StartsWith(lower, "times")) {
        family = kTimes;
    } else if (StartsWith(lower, "arial")) {
        family = kArial;
    } else if (StartsWith(lower, "courier")) {
        family = kCourier;
    } else if (fixedPitch) {
        family = kCourier;
    } else if (serif) {
        family = kTimes;
    } else {
        family = kArial;
    }
    return m_families.Register(family);
}

unsigned HTMLStyleManager::DefineFont(unsigned familyIndex, unsigned size, unsigned colour) {
    return m_fonts.Register({familyIndex, size, colour});
}

unsigned HTMLStyleManager::TableStyle(unsigned width, unsigned borderWidth, unsigned borderColour,
                                      unsigned backgroundColour) {
    // One set value is enough for a style; the unset ones stay kNotSet in the key and reach
    // WriteTableRule that way.
    if (width == kNotSet && borderWidth == kNotSet && borderColour == kNotSet &&
        backgroundColour == kNotSet) {
        return kNotSet;
    }
    return m_tables.Register({width, borderWidth, borderColour, backgroundColour});
}

unsigned HTMLStyleManager::RowStyle(unsigned height) {
    if (height == kNotSet) {
        return kNotSet;
    }
    return m_rows.Register(height);
}

unsigned HTMLStyleManager::CellStyle(const CellKey& key) {
    if (std::all_of(key.begin(), key.end(), [](unsigned v) { return v == kNotSet; })) {
        return kNotSet;
    }
    return m_cells.Register(key);
}

void HTMLStyleManager::WriteRules(HTMLGenerator& writer) const {
    for (unsigned id = 0; id < m_fonts.keys.size(); ++id) {
        const auto& [family, size, colour] = m_fonts.keys[id];
        // DefineFont stores the family index unchecked, so an index out of range falls back to
        // arial here.
        const char* name = family < m_families.keys.size() ? m_families.keys[family] : kArial;
        writer.WriteFontRule(id, name, size, colour);
    }
    for (unsigned id = 0; id < m_tables.keys.size(); ++id) {
        const auto& [width, border, colour, background] = m_tables.keys[id];
        writer.WriteTableRule(id, width, border, colour, background);
    }
    for (unsigned id = 0; id < m_rows.keys.size(); ++id) {
        writer.WriteRowRule(id, m_rows.keys[id]);
    }
    for (unsigned id = 0; id < m_cells.keys.size(); ++id) {
        // WriteCellRule takes a plain array of exactly ten values, so the key is copied; its size
        // must match CellKey.
        unsigned key[10];
        std::copy(m_cells.keys[id].begin(), m_cells.keys[id].end(), key);
        writer.WriteCellRule(id, key);
    }
}

}  // namespace DudovOduvuzaruvNS
