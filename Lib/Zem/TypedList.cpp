#include "Zem/TypedList.h"

#include <cstring>

namespace Zem {

std::int32_t TZemIntegerList::Get(std::int32_t index) {
    TZemReadHold hold(*this);
    return *GetItemPointer(index);
}

void TZemIntegerList::Assign(TZemIntegerList& source) {
    Clear();
    SetCapacity(source.Count());
    for (std::int32_t i = 0; i < source.Count(); ++i) {
        Add(source.Get(i));
    }
}

void TZemDoubleIntegerList::Get(std::int32_t index, TZemIntegerPair& pair) {
    TZemReadHold hold(*this);
    pair = *GetItemPointer(index);
}

std::int32_t TZemDoubleIntegerList::IndexOfKey(std::int32_t key) {
    TZemIntegerPair search{key, 0};
    ClearRecord(search);
    return IndexOf(search);
}

std::int32_t TWideStringList::CompareItems(const TZemWideString& a, const TZemWideString& b) {
    return m_caseSensitive ? vcl::WideCompareStr(a.Str(), b.Str())
                           : vcl::WideCompareText(a.Str(), b.Str());
}

std::int32_t TWideStringList::Add(const std::u16string& s) {
    return WithHandle(s, [&](const TZemWideString& h) { return TZemTypedList::Add(h); });
}

void TWideStringList::Insert(std::int32_t index, const std::u16string& s) {
    WithHandle(s, [&](const TZemWideString& h) { TZemTypedList::Insert(index, h); });
}

std::u16string TWideStringList::Get(std::int32_t index) {
    TZemReadHold hold(*this);
    return GetItemPointer(index)->Str();
}

std::int32_t TWideStringList::IndexOf(const std::u16string& s) {
    return WithHandle(s, [&](const TZemWideString& h) { return TZemTypedList::IndexOf(h); });
}

void TZemStringItemList::FinalizeItems(void* first, std::int32_t count) {
    if (m_ownsObjects) {
        auto* items = static_cast<TStringItem*>(first);
        for (std::int32_t i = 0; i < count; ++i) {
            delete items[i].object;
            items[i].object = nullptr;
        }
    }
    TZemStringRecordList::FinalizeItems(first, count);
}

bool TZemStringMap::Find(const std::string& name, std::int32_t& index) {
    SearchPair search(name);
    return TZemStringRecordList::Find(search.pair, index);
}

std::int32_t TZemStringMap::IndexOf(const std::string& name) {
    SearchPair search(name);
    return TZemStringRecordList::IndexOf(search.pair);
}

TStringPair* TZemStringMap::FindOrAddPair(const std::string& name) {
    TZemReadHold read(*this);
    std::int32_t index = IndexOf(name);
    if (index < 0) {
        TZemWriteHold write(*this);
        if (IsThreadSafe()) {
            index = IndexOf(name);
        }
        if (index < 0) {
            SearchPair added(name);
            ClearRecord(added.pair);
            index = TZemStringRecordList::Add(added.pair);
        }
    }
    return GetItemPointer(index);
}

void TZemStringMap::GetPair(const std::string& name, TStringPairValue& pair) {
    TZemReadHold hold(*this);
    TStringPair* found = FindOrAddPair(name);
    pair.name = found->name.Str();
    pair.value = found->value.Str();
}

void TZemStringMap::SetPair(const std::string& name, const TStringPairValue& pair) {
    TZemWriteHold hold(*this);
    std::int32_t index = IndexOf(name);
    if (index >= 0) {
        TStringPair* existing = GetItemPointer(index);
        TZemString::Set(existing->name, name);
        TZemString::Set(existing->value, pair.value);
        return;
    }
    SearchPair added(name);
    ClearRecord(added.pair);
    added.pair.value = TZemString::Make(pair.value);
    TZemStringRecordList::Add(added.pair);
}

std::string TZemStringMap::GetValue(const std::string& name) {
    TStringPairValue pair;
    GetPair(name, pair);
    return pair.value;
}

void TZemStringMap::SetValue(const std::string& name, const std::string& value) {
    SetPair(name, TStringPairValue{name, value});
}

std::int32_t TZemStringMap::Add(const std::string& name, const std::string& value) {
    SearchPair added(name);
    ClearRecord(added.pair);
    added.pair.value = TZemString::Make(value);
    return TZemStringRecordList::Add(added.pair);
}

bool TZemStringMap::TryGetValue(const std::string& name, std::string& value) {
    value.clear();
    TZemReadHold hold(*this);
    std::int32_t index;
    if (!Find(name, index)) {
        return false;
    }
    value = GetItemPointer(index)->value.Str();
    return true;
}

std::string TZemStringMap::GetValueAt(std::int32_t index) {
    TZemReadHold hold(*this);
    return GetItemPointer(index)->value.Str();
}

std::string TZemStringMap::GetNameAt(std::int32_t index) {
    TZemReadHold hold(*this);
    return GetItemPointer(index)->name.Str();
}

TZemStringValueMap::TZemStringValueMap(bool threadSafe) : TZemStringMap(threadSafe) {
    SetSorted(true);
    SetDuplicates(TDuplicates::dupError);
}

TZemSimpleObjectList::TZemSimpleObjectList(bool ownsObjects, bool threadSafe,
                                           std::int32_t extraBytes)
    : TZemList(extraBytes + static_cast<std::int32_t>(sizeof(vcl::TObject*)), threadSafe,
               &CompareItems, this),
      m_ownsObjects(ownsObjects),
      m_extraBytes(extraBytes) {}

TZemSimpleObjectList::~TZemSimpleObjectList() {
    Clear();
}

std::int32_t TZemSimpleObjectList::Add(vcl::TObject* object) {
    return TZemList::Add(&object);
}

vcl::TObject* TZemSimpleObjectList::GetObject(std::int32_t index) {
    TZemReadHold hold(*this);
    vcl::TObject* object;
    std::memcpy(&object, GetItemPointer(index), sizeof object);
    return object;
}

void TZemSimpleObjectList::CopyItem(const void* source, void* dest) {
    std::memcpy(dest, source, sizeof(vcl::TObject*));
}

void TZemSimpleObjectList::FinalizeItems(void* first, std::int32_t count) {
    if (!m_ownsObjects) {
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(first);
    for (std::int32_t i = 0; i < count; ++i) {
        vcl::TObject* object;
        std::memcpy(&object, bytes + static_cast<std::size_t>(i) * ItemSize(), sizeof object);
        delete object;
    }
}

std::int32_t TZemSimpleObjectList::CompareItems(void*, const void* a, const void* b) {
    vcl::TObject* objectA;
    vcl::TObject* objectB;
    std::memcpy(&objectA, a, sizeof objectA);
    std::memcpy(&objectB, b, sizeof objectB);
    return CompareValues(reinterpret_cast<std::uintptr_t>(objectA),
                         reinterpret_cast<std::uintptr_t>(objectB));
}

}  // namespace Zem
