// The typed lists over TZemList: a template family that knows how to copy, prepare, release
// and compare one item type (plain values, keyed records, object references, records keyed
// by a string, string name/value pairs), and the instances of the class library.
// Items are trivially copyable (strings are TZemString handles), so that the list may move
// them as bytes. Threading: as the TZemList they stand on.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "Zem/ZemHelpers.h"
#include "Zem/ZemList.h"
#include "Zem/ZemString.h"
#include "vcl/StringCompare.h"

namespace Zem {

// How a list copies, releases and prepares one item type; plain types need nothing.
template <typename T>
struct TZemItemTraits {
    static void Copy(const T& source, T& dest) { dest = source; }
    static void Finalize(T&) {}
    static void Initialize(T&) {}
};

template <typename Text>
struct TZemItemTraits<TZemStringHandle<Text>> {
    using H = TZemStringHandle<Text>;
    static void Copy(const H& source, H& dest) { H::Assign(dest, source); }
    static void Finalize(H& item) { H::Release(item); }
    static void Initialize(H& item) { item.rep = nullptr; }
};

// Re-exposes the protected operations of TZemList to the typed lists.
class TZemListTemplateBase : public TZemList {
public:
    using TZemList::DoBeginRead;
    using TZemList::DoBeginWrite;
    using TZemList::DoEndRead;
    using TZemList::DoEndWrite;
    using TZemList::TZemList;
    void Exchange(std::int32_t index1, std::int32_t index2) { TZemList::Exchange(index1, index2); }
};

// Holds a list's read or write lock for a scope.
class TZemReadHold {
public:
    explicit TZemReadHold(TZemList& list) : m_list(list) { m_list.BeginRead(); }
    ~TZemReadHold() { m_list.EndRead(); }
    TZemReadHold(const TZemReadHold&) = delete;
    TZemReadHold& operator=(const TZemReadHold&) = delete;

private:
    TZemList& m_list;
};

class TZemWriteHold {
public:
    explicit TZemWriteHold(TZemList& list) : m_list(list) { m_list.BeginWrite(); }
    ~TZemWriteHold() { m_list.EndWrite(); }
    TZemWriteHold(const TZemWriteHold&) = delete;
    TZemWriteHold& operator=(const TZemWriteHold&) = delete;

private:
    TZemList& m_list;
};

template <typename T, typename Traits = TZemItemTraits<T>>
class TZemTypedList : public TZemListTemplateBase {
    static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");

public:
    explicit TZemTypedList(bool threadSafe)
        : TZemListTemplateBase(static_cast<std::int32_t>(sizeof(T)), threadSafe, &Adapter, this) {}
    ~TZemTypedList() override { Clear(); }

    std::int32_t Add(const T& item) { return TZemList::Add(&item); }
    void Insert(std::int32_t index, const T& item) { TZemList::Insert(index, &item); }
    std::int32_t IndexOf(const T& item) { return TZemList::IndexOf(&item); }
    bool Find(const T& item, std::int32_t& index) { return TZemList::Find(&item, index); }
    std::int32_t Remove(const T& item) { return TZemList::Remove(&item); }
    T* GetItemPointer(std::int32_t index) {
        return static_cast<T*>(TZemList::GetItemPointer(index));
    }
    T* Last() { return static_cast<T*>(TZemList::Last()); }

    // Negative, 0 or positive.
    virtual std::int32_t CompareItems(const T& a, const T& b) = 0;

protected:
    void CopyItem(const void* source, void* dest) override {
        Traits::Copy(*static_cast<const T*>(source), *static_cast<T*>(dest));
    }
    void FinalizeItems(void* first, std::int32_t count) override {
        T* items = static_cast<T*>(first);
        for (std::int32_t i = 0; i < count; ++i) {
            Traits::Finalize(items[i]);
        }
    }
    void InitializeItems(void* first, std::int32_t count) override {
        T* items = static_cast<T*>(first);
        for (std::int32_t i = 0; i < count; ++i) {
            Traits::Initialize(items[i]);
        }
    }

    static std::int32_t Adapter(void* context, const void* a, const void* b) {
        return static_cast<TZemTypedList*>(context)->CompareItems(*static_cast<const T*>(a),
                                                                  *static_cast<const T*>(b));
    }
};

// Records whose first field is the key.
template <typename T, typename Key, typename Traits = TZemItemTraits<T>>
class TZemKeyedRecordList : public TZemTypedList<T, Traits> {
public:
    using TZemTypedList<T, Traits>::TZemTypedList;

    std::int32_t CompareItems(const T& a, const T& b) override {
        return CompareKeys(KeyOf(a), KeyOf(b));
    }
    virtual std::int32_t CompareKeys(const Key& a, const Key& b) = 0;
    // Prepares a record that is about to be used as a new entry or a search record.
    virtual void ClearRecord(T&) {}

protected:
    static const Key& KeyOf(const T& record) { return *reinterpret_cast<const Key*>(&record); }
};

// Items whose first field is an object reference (or that are one), owned when the list
// owns its objects.
template <typename T = vcl::TObject*, typename Traits = TZemItemTraits<T>>
class TZemObjectList : public TZemTypedList<T, Traits> {
public:
    TZemObjectList(bool ownsObjects, bool threadSafe)
        : TZemTypedList<T, Traits>(threadSafe), m_ownsObjects(ownsObjects) {}
    ~TZemObjectList() override { this->Clear(); }

    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool owns) {
        TZemWriteHold hold(*this);
        m_ownsObjects = owns;
    }
    static vcl::TObject* ObjectOf(const T& item) {
        return *reinterpret_cast<vcl::TObject* const*>(&item);
    }
    // By the objects' addresses, compared three-way.
    std::int32_t CompareItems(const T& a, const T& b) override {
        return CompareValues(reinterpret_cast<std::uintptr_t>(ObjectOf(a)),
                             reinterpret_cast<std::uintptr_t>(ObjectOf(b)));
    }

protected:
    void FinalizeItems(void* first, std::int32_t count) override {
        if (m_ownsObjects) {
            T* items = static_cast<T*>(first);
            for (std::int32_t i = 0; i < count; ++i) {
                delete ObjectOf(items[i]);
            }
        }
        TZemTypedList<T, Traits>::FinalizeItems(first, count);
    }

private:
    bool m_ownsObjects;
};

// Records whose first field is a TZemString, compared by one of four installed functions.
template <typename T, typename Traits>
class TZemStringRecordList : public TZemTypedList<T, Traits> {
public:
    explicit TZemStringRecordList(bool threadSafe) : TZemTypedList<T, Traits>(threadSafe) {
        UpdateCompareFunction();
    }

    bool CaseSensitive() const { return m_caseSensitive; }
    bool LocaleAware() const { return m_localeAware; }
    void SetCaseSensitive(bool value) {
        m_caseSensitive = value;
        UpdateCompareFunction();
    }
    void SetLocaleAware(bool value) {
        m_localeAware = value;
        UpdateCompareFunction();
    }
    std::int32_t CompareItems(const T&, const T&) override { return 0; }
    virtual void ClearRecord(T&) {}

    // The installed comparison of two first fields.
    std::int32_t CompareNames(const std::string& a, const std::string& b) const {
        if (m_localeAware) {
            return m_caseSensitive ? vcl::AnsiCompareStr(a, b) : vcl::AnsiCompareText(a, b);
        }
        return m_caseSensitive ? vcl::CompareStr(a, b) : vcl::CompareText(a, b);
    }

protected:
    static const TZemString& NameOf(const T& record) {
        return *reinterpret_cast<const TZemString*>(&record);
    }
    void UpdateCompareFunction() {
        TZemListCompare compare =
            m_localeAware
                ? (m_caseSensitive ? &Compare<vcl::AnsiCompareStr> : &Compare<vcl::AnsiCompareText>)
                : (m_caseSensitive ? &Compare<vcl::CompareStr> : &Compare<vcl::CompareText>);
        this->SetCompareFunction(compare, this);
    }

private:
    template <std::int32_t (*F)(std::string_view, std::string_view)>
    static std::int32_t Compare(void*, const void* a, const void* b) {
        return F(NameOf(*static_cast<const T*>(a)).Str(), NameOf(*static_cast<const T*>(b)).Str());
    }

    bool m_caseSensitive = true;
    bool m_localeAware = false;
};

// --- instances ------------------------------------------------------------------------------

class TZemIntegerList : public TZemTypedList<std::int32_t> {
public:
    explicit TZemIntegerList(bool threadSafe) : TZemTypedList(threadSafe) {}
    // Three-way, so that values far apart keep their order.
    std::int32_t CompareItems(const std::int32_t& a, const std::int32_t& b) override {
        return CompareValues(a, b);
    }
    std::int32_t Get(std::int32_t index);
    void Assign(TZemIntegerList& source);
};

struct TZemIntegerPair {
    std::int32_t key;
    std::int32_t value;
};

class TZemDoubleIntegerList : public TZemKeyedRecordList<TZemIntegerPair, std::int32_t> {
public:
    explicit TZemDoubleIntegerList(bool threadSafe) : TZemKeyedRecordList(threadSafe) {}
    std::int32_t CompareKeys(const std::int32_t& a, const std::int32_t& b) override {
        return CompareValues(a, b);
    }
    void ClearRecord(TZemIntegerPair& record) override { record.value = 0; }
    void Get(std::int32_t index, TZemIntegerPair& pair);
    std::int32_t IndexOfKey(std::int32_t key);
};

class TWideStringList : public TZemTypedList<TZemWideString> {
public:
    explicit TWideStringList(bool threadSafe) : TZemTypedList(threadSafe) {}
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool value) { m_caseSensitive = value; }
    std::int32_t CompareItems(const TZemWideString& a, const TZemWideString& b) override;
    std::int32_t Add(const std::u16string& s);
    using TZemTypedList::Insert;
    void Insert(std::int32_t index, const std::u16string& s);
    std::u16string Get(std::int32_t index);
    using TZemTypedList::IndexOf;
    std::int32_t IndexOf(const std::u16string& s);

private:
    // Runs f with a handle of s that lives for the call.
    template <typename F>
    auto WithHandle(const std::u16string& s, F f) {
        struct Handle {
            TZemWideString h;
            ~Handle() { TZemWideString::Release(h); }
        } handle{TZemWideString::Make(s)};
        return f(handle.h);
    }

    bool m_caseSensitive = true;
};

struct TStringItem {
    TZemString string;
    vcl::TObject* object;
};

struct TStringItemTraits {
    static void Copy(const TStringItem& source, TStringItem& dest) {
        TZemString::Assign(dest.string, source.string);
        dest.object = source.object;
    }
    static void Finalize(TStringItem& item) { TZemString::Release(item.string); }
    static void Initialize(TStringItem& item) { item.string.rep = nullptr; }
};

class TZemStringItemList : public TZemStringRecordList<TStringItem, TStringItemTraits> {
public:
    explicit TZemStringItemList(bool threadSafe) : TZemStringItemList(false, threadSafe) {}
    TZemStringItemList(bool ownsObjects, bool threadSafe)
        : TZemStringRecordList(threadSafe), m_ownsObjects(ownsObjects) {}
    ~TZemStringItemList() override { Clear(); }

    bool OwnsObjects() const { return m_ownsObjects; }
    void ClearRecord(TStringItem& record) override { record.object = nullptr; }

protected:
    void FinalizeItems(void* first, std::int32_t count) override;

private:
    bool m_ownsObjects;
};

struct TStringPair {
    TZemString name;
    TZemString value;
};

struct TStringPairTraits {
    static void Copy(const TStringPair& source, TStringPair& dest) {
        TZemString::Assign(dest.name, source.name);
        TZemString::Assign(dest.value, source.value);
    }
    static void Finalize(TStringPair& item) {
        TZemString::Release(item.name);
        TZemString::Release(item.value);
    }
    static void Initialize(TStringPair& item) { item = TStringPair{{nullptr}, {nullptr}}; }
};

// A name/value pair copied out of a map.
struct TStringPairValue {
    std::string name;
    std::string value;
};

class TZemStringMap : public TZemStringRecordList<TStringPair, TStringPairTraits> {
public:
    explicit TZemStringMap(bool threadSafe) : TZemStringRecordList(threadSafe) {}

    using TZemStringRecordList::Find;
    using TZemStringRecordList::IndexOf;
    bool Find(const std::string& name, std::int32_t& index);
    std::int32_t IndexOf(const std::string& name);
    // The pair of that name, added with an empty value when missing; valid until the next
    // change of the map.
    TStringPair* FindOrAddPair(const std::string& name);
    void GetPair(const std::string& name, TStringPairValue& pair);
    void SetPair(const std::string& name, const TStringPairValue& pair);
    std::string GetValue(const std::string& name);
    void SetValue(const std::string& name, const std::string& value);
    using TZemStringRecordList::Add;
    std::int32_t Add(const std::string& name, const std::string& value);
    bool TryGetValue(const std::string& name, std::string& value);
    std::string GetValueAt(std::int32_t index);
    std::string GetNameAt(std::int32_t index);

private:
    // A search record holding only the name (released by the caller's scope).
    struct SearchPair {
        TStringPair pair;
        explicit SearchPair(const std::string& name) : pair{TZemString::Make(name), {nullptr}} {}
        ~SearchPair() { TStringPairTraits::Finalize(pair); }
    };
};

class TZemStringValueMap : public TZemStringMap {
public:
    // Sorted; a name added twice raises "List does not allow duplicates".
    explicit TZemStringValueMap(bool threadSafe);
};

// Object references followed by extraBytes bytes that the callers use directly.
class TZemSimpleObjectList : public TZemList {
public:
    TZemSimpleObjectList(bool ownsObjects, bool threadSafe, std::int32_t extraBytes);
    ~TZemSimpleObjectList() override;

    std::int32_t Add(vcl::TObject* object);
    vcl::TObject* GetObject(std::int32_t index);
    std::int32_t ExtraBytes() const { return m_extraBytes; }
    using TZemList::DoBeginRead;
    using TZemList::DoEndRead;

protected:
    void CopyItem(const void* source, void* dest) override;
    void FinalizeItems(void* first, std::int32_t count) override;

private:
    static std::int32_t CompareItems(void* context, const void* a, const void* b);

    bool m_ownsObjects;
    std::int32_t m_extraBytes;
};

}  // namespace Zem
