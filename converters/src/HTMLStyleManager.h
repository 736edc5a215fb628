// The per-document registry of generated style classes: each distinct font, table, row and
// cell style gets a small id ("f", "tS", "rS", "cS" followed by it), and one CSS rule per style
// is written when the document ends. Used by the converting thread only.
#pragma once

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "VrelBase/RefCount.h"

namespace DudovOduvuzaruvNS {

class HTMLGenerator;

class HTMLStyleManager : public Vrel::CountedObject<HTMLStyleManager> {
public:
    using CellKey = std::array<unsigned, 10>;

    HTMLStyleManager() = default;
    HTMLStyleManager(const HTMLStyleManager&) = delete;
    HTMLStyleManager& operator=(const HTMLStyleManager&) = delete;

    // "times", "arial" or "courier new" by the name's start, else by the flags.
    unsigned DefineFontName(const std::string& name, bool fixedPitch, bool serif);
    unsigned DefineFont(unsigned familyIndex, unsigned size, unsigned colour);
    // 0xFFFFFFFF, registering nothing, when every value is not set.
    unsigned TableStyle(unsigned width, unsigned borderWidth, unsigned borderColour,
                        unsigned backgroundColour);
    unsigned RowStyle(unsigned height);
    unsigned CellStyle(const CellKey& key);
    void WriteRules(HTMLGenerator& writer) const;

    std::size_t FamilyCount() const { return m_families.keys.size(); }

protected:
    ~HTMLStyleManager() = default;

private:
    friend class Vrel::CountedObject<HTMLStyleManager>;

    template <class Key>
    struct Registry {
        std::map<Key, unsigned> ids;
        std::vector<Key> keys;
        unsigned Register(const Key& key) {
            auto found = ids.find(key);
            if (found != ids.end()) {
                return found->second;
            }
            const auto id = static_cast<unsigned>(keys.size());
            ids.emplace(key, id);
            keys.push_back(key);
            return id;
        }
    };

    mutable Vrel::SPRefCounter m_refCount;
    Registry<const char*> m_families;
    Registry<std::tuple<unsigned, unsigned, unsigned>> m_fonts;
    Registry<std::tuple<unsigned, unsigned, unsigned, unsigned>> m_tables;
    Registry<unsigned> m_rows;
    Registry<CellKey> m_cells;
};

}  // namespace DudovOduvuzaruvNS
