// TZemList: the container under every typed list of the program. Items of one fixed size lie
// back to back in address space reserved from the system and committed page by page; order
// comes from a compare callback; the list can stay sorted and remembers the last item found.
// Threading: chosen at creation. A thread-safe list runs every operation under its lock (one
// re-entrant mutex, TSimpleRWSync); a plain list belongs to one thread at a time. Addresses
// from GetItemPointer stay valid until the next change of Count or capacity.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Zem/ZemException.h"
#include "vcl/SimpleRWSync.h"
#include "vcl/Strings.h"

namespace Zem {

using vcl::TDuplicates;

class EZemListException : public ZemExceptionT<EZemListException, EZemException> {
public:
    static constexpr char kClassName[] = "EZemListException";
    using ExceptionT::ExceptionT;
};

#define ZEM_LIST_ERROR(Name)                                     \
    class Name : public ZemExceptionT<Name, EZemListException> { \
    public:                                                      \
        static constexpr char kClassName[] = #Name;              \
        using ExceptionT::ExceptionT;                            \
    };
ZEM_LIST_ERROR(EZemListVirtualAllocError)
ZEM_LIST_ERROR(EZemListDuplicateError)
ZEM_LIST_ERROR(EZemListIndexOutOfBounds)
ZEM_LIST_ERROR(EZemListDeleteRangeError)
ZEM_LIST_ERROR(EZemListExchangeSortedListError)
ZEM_LIST_ERROR(EZemListInsertSortedListError)
ZEM_LIST_ERROR(EZemListFindNotSortedListError)
ZEM_LIST_ERROR(EZemListInvalidCapacity)
#undef ZEM_LIST_ERROR

class TZemList;

// Negative when A sorts before B, 0 when equal, positive after.
using TZemListCompare = std::int32_t (*)(void* context, const void* a, const void* b);

// The operations of a list, run directly or under the list's lock.
class TZemListState : public vcl::TObject {
public:
    virtual std::int32_t Add(const void* item) = 0;
    virtual void DeleteRange(std::int32_t index, std::int32_t itemCount) = 0;
    virtual void Exchange(std::int32_t index1, std::int32_t index2, void* scratch) = 0;
    virtual bool Find(const void* item, std::int32_t& index) = 0;
    virtual void* GetItemPointer(std::int32_t index) = 0;
    virtual bool IsThreadSafe() = 0;
    virtual std::int32_t IndexOf(const void* item) = 0;
    virtual void Insert(std::int32_t index, const void* item) = 0;
    virtual void ClearLookupCache() = 0;
    virtual void* Last() = 0;
    virtual void DoBeginRead() = 0;
    virtual void DoBeginWrite() = 0;
    virtual std::int32_t FindInLookupCache(const void* item) = 0;
    virtual std::int32_t Remove(const void* item) = 0;
    virtual void Grow(std::int32_t minimumCapacity) = 0;
    virtual void BeginRead() = 0;
    virtual void BeginWrite() = 0;
    virtual void EndRead() = 0;
    virtual void EndWrite() = 0;
    virtual void SetCapacity(std::int32_t capacity) = 0;
    virtual void SetCompareFunction(TZemListCompare compare, void* context) = 0;
    virtual void SetDuplicates(TDuplicates duplicates) = 0;
    virtual void SetSorted(bool sorted) = 0;
    virtual void SetUseLookupCache(bool use) = 0;
    virtual void SetCount(std::int32_t count) = 0;
    virtual void Sort() = 0;
    virtual void SetLookupCache(std::int32_t index, void* item) = 0;
    virtual void DoEndRead() = 0;
    virtual void DoEndWrite() = 0;
};

class TZemListStateNotThreadSafe : public TZemListState {
public:
    explicit TZemListStateNotThreadSafe(TZemList& list) : m_list(list) {}

    std::int32_t Add(const void* item) override;
    void DeleteRange(std::int32_t index, std::int32_t itemCount) override;
    void Exchange(std::int32_t index1, std::int32_t index2, void* scratch) override;
    bool Find(const void* item, std::int32_t& index) override;
    void* GetItemPointer(std::int32_t index) override;
    bool IsThreadSafe() override { return false; }
    std::int32_t IndexOf(const void* item) override;
    void Insert(std::int32_t index, const void* item) override;
    void ClearLookupCache() override;
    void* Last() override;
    void DoBeginRead() override {}
    void DoBeginWrite() override {}
    std::int32_t FindInLookupCache(const void* item) override;
    std::int32_t Remove(const void* item) override;
    void Grow(std::int32_t minimumCapacity) override;
    void BeginRead() override {}
    void BeginWrite() override {}
    void EndRead() override {}
    void EndWrite() override {}
    void SetCapacity(std::int32_t capacity) override;
    void SetCompareFunction(TZemListCompare compare, void* context) override;
    void SetDuplicates(TDuplicates duplicates) override;
    void SetSorted(bool sorted) override;
    void SetUseLookupCache(bool use) override;
    void SetCount(std::int32_t count) override;
    void Sort() override;
    void SetLookupCache(std::int32_t index, void* item) override;
    void DoEndRead() override {}
    void DoEndWrite() override {}

protected:
    TZemList& m_list;

private:
    void InsertStep(std::int32_t index, const void* item);
    void RaiseCapacity(std::int32_t n);
    void Reserve(std::int64_t items, void* hint, bool softFailure, bool& reserved);
    void Commit(std::int32_t count);
    void Decommit();
    void ReleaseBeyond(std::int32_t capacity);
    void QuickSort(std::int32_t left, std::int32_t right, std::uint8_t* scratch);
    std::int32_t Compare(const void* a, const void* b);
};

class TZemListStateThreadSafe : public TZemListStateNotThreadSafe {
public:
    TZemListStateThreadSafe(TZemList& list, vcl::IPtr<vcl::IReadWriteSync> sync);

    std::int32_t Add(const void* item) override;
    void DeleteRange(std::int32_t index, std::int32_t itemCount) override;
    void Exchange(std::int32_t index1, std::int32_t index2, void* scratch) override;
    bool Find(const void* item, std::int32_t& index) override;
    void* GetItemPointer(std::int32_t index) override;
    bool IsThreadSafe() override { return true; }
    std::int32_t IndexOf(const void* item) override;
    void Insert(std::int32_t index, const void* item) override;
    void ClearLookupCache() override;
    void* Last() override;
    void DoBeginRead() override { m_sync->BeginRead(); }
    void DoBeginWrite() override { m_sync->BeginWrite(); }
    std::int32_t FindInLookupCache(const void* item) override;
    std::int32_t Remove(const void* item) override;
    void Grow(std::int32_t minimumCapacity) override;
    void BeginRead() override { DoBeginRead(); }
    void BeginWrite() override { DoBeginWrite(); }
    void EndRead() override { DoEndRead(); }
    void EndWrite() override { DoEndWrite(); }
    void SetCapacity(std::int32_t capacity) override;
    void SetCompareFunction(TZemListCompare compare, void* context) override;
    void SetDuplicates(TDuplicates duplicates) override;
    void SetSorted(bool sorted) override;
    void SetUseLookupCache(bool use) override;
    void SetCount(std::int32_t count) override;
    void Sort() override;
    void SetLookupCache(std::int32_t index, void* item) override;
    void DoEndRead() override { m_sync->EndRead(); }
    void DoEndWrite() override { m_sync->EndWrite(); }

private:
    template <typename F>
    auto Reading(F f);
    template <typename F>
    auto Writing(F f);

    vcl::IPtr<vcl::IReadWriteSync> m_sync;
};

class TZemList : public vcl::TObject {
public:
    TZemList(std::int32_t itemSize, bool threadSafe, TZemListCompare compare, void* context);
    // Releases the address space. Items are finalised by the typed lists' destructors, which
    // clear the list first (a base destructor cannot reach their FinalizeItems).
    ~TZemList() override;

    std::int32_t Add(const void* item) { return m_state->Add(item); }
    void DeleteRange(std::int32_t index, std::int32_t itemCount) {
        m_state->DeleteRange(index, itemCount);
    }
    void Exchange(std::int32_t index1, std::int32_t index2, void* scratch = nullptr) {
        m_state->Exchange(index1, index2, scratch);
    }
    bool Find(const void* item, std::int32_t& index) { return m_state->Find(item, index); }
    void* GetItemPointer(std::int32_t index) { return m_state->GetItemPointer(index); }
    bool IsThreadSafe() { return m_state->IsThreadSafe(); }
    std::int32_t IndexOf(const void* item) { return m_state->IndexOf(item); }
    void Insert(std::int32_t index, const void* item) { m_state->Insert(index, item); }
    void ClearLookupCache() { m_state->ClearLookupCache(); }
    void* Last() { return m_state->Last(); }
    std::int32_t Remove(const void* item) { return m_state->Remove(item); }
    void Grow(std::int32_t minimumCapacity) { m_state->Grow(minimumCapacity); }
    void BeginRead() { m_state->BeginRead(); }
    void BeginWrite() { m_state->BeginWrite(); }
    void EndRead() { m_state->EndRead(); }
    void EndWrite() { m_state->EndWrite(); }
    void Lock() { BeginWrite(); }
    void Unlock() { EndWrite(); }
    void SetCapacity(std::int32_t capacity) { m_state->SetCapacity(capacity); }
    void SetCompareFunction(TZemListCompare compare, void* context) {
        m_state->SetCompareFunction(compare, context);
    }
    void SetDuplicates(TDuplicates duplicates) { m_state->SetDuplicates(duplicates); }
    void SetCount(std::int32_t count) { m_state->SetCount(count); }
    void SetSorted(bool sorted) { m_state->SetSorted(sorted); }
    void SetUseLookupCache(bool use) { m_state->SetUseLookupCache(use); }
    void Sort() { m_state->Sort(); }
    void SetLookupCache(std::int32_t index, void* item) { m_state->SetLookupCache(index, item); }
    void Clear() { SetCount(0); }

    std::int32_t Count() const { return m_count; }
    std::int32_t Capacity() const { return m_capacity; }
    std::int32_t ItemSize() const { return m_itemSize; }
    bool Sorted() const { return m_sorted; }
    TDuplicates Duplicates() const { return m_duplicates; }
    TZemListCompare CompareFunction() const { return m_compare; }
    void* CompareContext() const { return m_context; }

protected:
    // Copies one item into a zero-filled slot.
    virtual void CopyItem(const void* source, void* dest) = 0;
    virtual vcl::IPtr<vcl::IReadWriteSync> CreateReadWriteSync();
    // Releases managed contents of a run of items that leave the list.
    virtual void FinalizeItems(void* first, std::int32_t count);
    // Prepares a run of new slots (their bytes may be stale) without releasing what they held.
    virtual void InitializeItems(void* first, std::int32_t count);

    void DoBeginRead() { m_state->DoBeginRead(); }
    void DoBeginWrite() { m_state->DoBeginWrite(); }
    void DoEndRead() { m_state->DoEndRead(); }
    void DoEndWrite() { m_state->DoEndWrite(); }

private:
    friend class TZemListStateNotThreadSafe;

    struct Region {
        std::uint8_t* base;
        std::int64_t size;
    };

    std::unique_ptr<TZemListState> m_state;
    const std::int32_t m_itemSize;
    std::uint8_t* m_base = nullptr;
    std::int32_t m_count = 0;
    bool m_sorted = false;
    TDuplicates m_duplicates = TDuplicates::dupIgnore;
    TZemListCompare m_compare;
    void* m_context;
    std::int32_t m_committedCount = 0;
    std::int64_t m_committedBytes = 0;
    std::int32_t m_capacity = 0;
    std::int64_t m_reservedBytes = 0;
    std::vector<Region> m_regions;  // back to back from m_base, in address order
    bool m_useLookupCache = true;
    std::int32_t m_lastIndex = -1;
    void* m_lastItem = nullptr;
};

}  // namespace Zem
