// A small string list with attached objects around the index engine's inner string list,
// which can match strings exactly (by their bytes) instead of by the locale's case-insensitive
// comparison; it may own its objects.
// Not thread-safe: belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "Zem/InternalStringList.h"

namespace Zem {

class TSmartStringList : public vcl::TObject {
public:
    // Owns its objects unless made with ownsObjects false (the not-owning form).
    explicit TSmartStringList(bool exactMatch, bool ownsObjects = true);
    ~TSmartStringList() override;

    virtual std::int32_t CompareStrings(const std::string&, const std::string&) { return 0; }
    // The same count and, index by index, the same bytes; objects are not compared.
    virtual bool Equals(TSmartStringList& other);
    virtual void LoadFromFile(const std::string& fileName) { m_list.LoadFromFile(fileName); }
    virtual void SaveToFile(const std::string& fileName) { m_list.SaveToFile(fileName); }

    std::int32_t GetCount() const { return m_list.GetCount(); }
    std::string GetString(std::int32_t index) const { return m_list.Get(index); }
    vcl::TObject* GetObject(std::int32_t index) const { return m_list.GetObject(index); }
    void SetSorted(bool sorted) { m_list.SetSorted(sorted); }
    std::int32_t AddObject(const std::string& s, vcl::TObject* object) {
        return m_list.AddObject(s, object);
    }
    void Clear();
    void Delete(std::int32_t index);
    bool Find(const std::string& s, std::int32_t& index) const { return m_list.Find(s, index); }
    std::int32_t IndexOf(const std::string& s) const { return m_list.IndexOf(s); }
    TInternalStringList& List() { return m_list; }

private:
    TInternalStringList m_list;
    bool m_ownsObjects;
};

}  // namespace Zem
