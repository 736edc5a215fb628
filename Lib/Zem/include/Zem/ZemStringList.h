// String lists that present the TStrings interface over a TZemStringItemList store, so that
// they can be sorted, refuse duplicates or be shared between threads: every operation runs
// under the store's read or write lock.
// Threading: as the store (thread-safe when it was created so).
#pragma once

#include <cstdint>
#include <string>

#include "Zem/TypedList.h"
#include "vcl/Strings.h"

namespace Zem {

class TZemStringListTemplateBase : public vcl::TStrings {
public:
    explicit TZemStringListTemplateBase(TZemStringItemList* store) : m_store(store) {}

    TZemStringItemList& Store() const { return *m_store; }
    std::int32_t GetCount() const override { return m_store->Count(); }
    std::int32_t GetCapacity() const override { return m_store->Capacity(); }
    void SetCapacity(std::int32_t capacity) override { m_store->SetCapacity(capacity); }
    void Clear() override { m_store->Clear(); }
    void Delete(std::int32_t index) override { m_store->DeleteRange(index, 1); }
    void Exchange(std::int32_t index1, std::int32_t index2) override {
        m_store->Exchange(index1, index2);
    }
    // Every string followed by the separator, the last one included.
    std::string GetTextStr() const override;
    // Cuts at each separator (a lone CR or LF stays in its line); the piece after the last
    // separator is added even when empty; an empty text leaves the list empty.
    void SetTextStr(const std::string& text) override;
    std::int32_t CompareStrings(const std::string& s1, const std::string& s2) const override;
    void AddStrings(vcl::TStrings& strings) override;
    void Assign(vcl::TPersistent* source) override;
    void Move(std::int32_t curIndex, std::int32_t newIndex) override;
    std::int32_t IndexOfName(const std::string& name) const override;
    std::int32_t IndexOfObject(const vcl::TObject* object) const override;
    // The bytes from the stream's position to its end (a zero byte ends them) become the text;
    // a memory stream is read in place and keeps its position.
    void LoadFromStream(vcl::TStream& stream) override;
    const std::string& Separator() const { return m_separator; }
    void SetSeparator(const std::string& separator) { m_separator = separator; }

protected:
    TZemStringItemList* m_store;

private:
    std::string m_separator = "\r\n";
};

class TZemCustomStringList : public TZemStringListTemplateBase {
public:
    TZemCustomStringList(TZemStringItemList* store, bool ownsStore)
        : TZemStringListTemplateBase(store), m_ownsStore(ownsStore) {}
    ~TZemCustomStringList() override;

    std::string Get(std::int32_t index) const override;
    void Put(std::int32_t index, const std::string& s) override;
    std::int32_t Add(const std::string& s) override;
    std::int32_t IndexOf(const std::string& s) const override;
    void Insert(std::int32_t index, const std::string& s) override;

private:
    bool m_ownsStore;
};

class TZemCustomStringObjectList : public TZemCustomStringList {
public:
    using TZemCustomStringList::TZemCustomStringList;

    vcl::TObject* GetObject(std::int32_t index) const override;
    // Frees the object held before when the store owns its objects and it is another one.
    void PutObject(std::int32_t index, vcl::TObject* object) override;
    std::int32_t AddObject(const std::string& s, vcl::TObject* object) override;
    void InsertObject(std::int32_t index, const std::string& s, vcl::TObject* object) override;
};

class TZemStringList : public TZemCustomStringObjectList {
public:
    TZemStringList(bool ownsObjects, bool threadSafe)
        : TZemCustomStringObjectList(new TZemStringItemList(ownsObjects, threadSafe), true) {}
};

}  // namespace Zem
