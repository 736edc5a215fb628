// The run-time library's string lists: the abstract TStrings (text with CR LF line breaks,
// name=value entries, streams and files) and TStringList (sorted or not, duplicate rule,
// case rule, custom sort).
// Not thread-safe: a list belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Persistent.h"
#include "vcl/Stream.h"

namespace vcl {

enum class TDuplicates { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStrings : public TPersistent {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    virtual std::string Get(std::int32_t index) const = 0;
    virtual std::int32_t GetCount() const = 0;
    virtual TObject* GetObject(std::int32_t index) const;
    virtual void Put(std::int32_t index, const std::string& s);
    virtual void PutObject(std::int32_t index, TObject* object);
    virtual void Insert(std::int32_t index, const std::string& s) = 0;
    virtual void InsertObject(std::int32_t index, const std::string& s, TObject* object);
    virtual void Delete(std::int32_t index) = 0;
    virtual void Clear() = 0;
    virtual std::int32_t Add(const std::string& s);
    virtual std::int32_t AddObject(const std::string& s, TObject* object);
    virtual std::int32_t IndexOf(const std::string& s) const;
    virtual std::int32_t IndexOfName(const std::string& name) const;
    virtual std::int32_t IndexOfObject(const TObject* object) const;
    virtual void AddStrings(TStrings& strings);
    void Assign(TPersistent* source) override;
    virtual void Exchange(std::int32_t index1, std::int32_t index2);
    virtual void Move(std::int32_t curIndex, std::int32_t newIndex);
    virtual std::int32_t GetCapacity() const { return GetCount(); }
    virtual void SetCapacity(std::int32_t) {}
    // Every string followed by CR LF.
    virtual std::string GetTextStr() const;
    // Cuts at CR LF, at a lone CR and at a lone LF; a last line without a break is kept.
    virtual void SetTextStr(const std::string& text);
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;
    // Locale order without case (AnsiCompareText).
    virtual std::int32_t CompareStrings(const std::string& s1, const std::string& s2) const;
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate() { --m_updateCount; }

    std::string GetName(std::int32_t index) const;
    std::string GetValue(const std::string& name) const;

protected:
    [[noreturn]] static void IndexError(std::int32_t index);

private:
    std::int32_t m_updateCount = 0;
};

class TStringList;
using TStringListSortCompare = std::int32_t (*)(TStringList& list, std::int32_t index1,
                                                std::int32_t index2);

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override = default;
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    std::string Get(std::int32_t index) const override;
    std::int32_t GetCount() const override { return static_cast<std::int32_t>(m_items.size()); }
    TObject* GetObject(std::int32_t index) const override;
    void Put(std::int32_t index, const std::string& s) override;
    void PutObject(std::int32_t index, TObject* object) override;
    void Insert(std::int32_t index, const std::string& s) override;
    void InsertObject(std::int32_t index, const std::string& s, TObject* object) override;
    void Delete(std::int32_t index) override;
    void Clear() override;
    std::int32_t Add(const std::string& s) override;
    std::int32_t AddObject(const std::string& s, TObject* object) override;
    std::int32_t IndexOf(const std::string& s) const override;
    void Exchange(std::int32_t index1, std::int32_t index2) override;
    std::int32_t GetCapacity() const override {
        return static_cast<std::int32_t>(m_items.capacity());
    }
    void SetCapacity(std::int32_t capacity) override;
    // Case-sensitive: AnsiCompareStr; otherwise AnsiCompareText.
    std::int32_t CompareStrings(const std::string& s1, const std::string& s2) const override;

    // Binary search of a sorted list: true when found (the lowest equal index under
    // dupAccept), index the found entry or the insertion place.
    virtual bool Find(const std::string& s, std::int32_t& index) const;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare compare);

    bool GetSorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates GetDuplicates() const { return m_duplicates; }
    void SetDuplicates(TDuplicates duplicates) { m_duplicates = duplicates; }
    bool GetCaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool caseSensitive);

protected:
    // The binary search of Find with another comparison of (entry, s).
    template <typename Compare>
    bool BinaryFind(const std::string& s, std::int32_t& index, Compare compare) const {
        bool found = false;
        std::int32_t lo = 0;
        std::int32_t hi = GetCount() - 1;
        while (lo <= hi) {
            std::int32_t mid = (lo + hi) >> 1;
            std::int32_t c = compare(m_items[static_cast<std::size_t>(mid)].string, s);
            if (c < 0) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    if (m_duplicates != TDuplicates::dupAccept) {
                        lo = mid;
                    }
                }
            }
        }
        index = lo;
        return found;
    }
    void QuickSort(std::int32_t left, std::int32_t right, TStringListSortCompare compare);
    void InsertItem(std::int32_t index, const std::string& s, TObject* object);

private:
    struct Item {
        std::string string;
        TObject* object;
    };
    std::vector<Item> m_items;
    bool m_sorted = false;
    bool m_caseSensitive = false;
    TDuplicates m_duplicates = TDuplicates::dupIgnore;
};

}  // namespace vcl
