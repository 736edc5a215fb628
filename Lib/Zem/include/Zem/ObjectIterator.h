// Iterators of the core class library: a forward-only and a two-way interface, indexed
// iterators over lists, the empty and the forwarding iterator, filtered iterators that show
// only what a filter accepts, and counting.
// Not thread-safe: an iterator belongs to one thread; reference-counted through its interfaces.
#pragma once

#include <cstdint>

#include "vcl/List.h"
#include "vcl/Object.h"

namespace Zem {

class TFilterItem;

class IOneWayObjectIterator : public virtual vcl::IInterface {
public:
    virtual bool IsAfterLast() = 0;
    virtual void* Current() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
};

class ISequentialObjectIterator : public virtual IOneWayObjectIterator {
public:
    virtual bool IsBeforeFirst() = 0;
    virtual void Last() = 0;
    virtual void Prior() = 0;
};

class TIterator : public vcl::TInterfacedObject {};

class TIndexedIterator : public TIterator {
public:
    virtual std::int32_t GetCount() = 0;
    virtual void FirstIndex() { m_index = 0; }
    virtual void LastIndex() { m_index = GetCount() - 1; }
    virtual bool IndexIsAfterLast() { return m_index == GetCount(); }
    virtual bool IndexIsBeforeFirst() { return m_index == -1; }
    virtual void NextIndex() { ++m_index; }
    virtual void PriorIndex() { --m_index; }
    std::int32_t Index() const { return m_index; }

protected:
    explicit TIndexedIterator(std::int32_t start) : m_index(start) {}
    std::int32_t m_index;
};

class TIndexedObjectIterator : public TIndexedIterator, public ISequentialObjectIterator {
public:
    bool IsAfterLast() override { return IndexIsAfterLast(); }
    void First() override { FirstIndex(); }
    void Next() override { NextIndex(); }
    bool IsBeforeFirst() override { return IndexIsBeforeFirst(); }
    void Last() override { LastIndex(); }
    void Prior() override { PriorIndex(); }

protected:
    using TIndexedIterator::TIndexedIterator;
};

// Over a run-time library list; the list's index error outside its entries.
class TListIterator : public TIndexedObjectIterator {
public:
    TListIterator(vcl::TList* list, bool ownsList, std::int32_t startIndex);
    ~TListIterator() override;
    std::int32_t GetCount() override { return m_list->Count(); }
    void* Current() override { return m_list->Get(m_index); }

private:
    vcl::TList* m_list;
    bool m_ownsList;
};

class TNullObjectIterator : public TIterator, public ISequentialObjectIterator {
public:
    bool IsAfterLast() override { return true; }
    void* Current() override { return nullptr; }
    void First() override {}
    void Next() override {}
    bool IsBeforeFirst() override { return true; }
    void Last() override {}
    void Prior() override {}
};

class TProxyObjectIterator : public TIterator, public ISequentialObjectIterator {
public:
    explicit TProxyObjectIterator(vcl::IPtr<ISequentialObjectIterator> inner)
        : m_inner(std::move(inner)) {}
    bool IsAfterLast() override { return m_inner->IsAfterLast(); }
    void* Current() override { return m_inner->Current(); }
    void First() override { m_inner->First(); }
    void Next() override { m_inner->Next(); }
    bool IsBeforeFirst() override { return m_inner->IsBeforeFirst(); }
    void Last() override { m_inner->Last(); }
    void Prior() override { m_inner->Prior(); }

private:
    vcl::IPtr<ISequentialObjectIterator> m_inner;
};

// Shows the objects of the inner iterator that the filter accepts (all with no filter).
class TOneWayFilteredObjectIterator : public TIterator, public virtual IOneWayObjectIterator {
public:
    // Takes the filter; skips forward over refused entries.
    TOneWayFilteredObjectIterator(vcl::IPtr<IOneWayObjectIterator> inner, TFilterItem* filter);
    ~TOneWayFilteredObjectIterator() override;

    void SetFilter(TFilterItem* filter);
    bool IsAfterLast() override { return m_inner->IsAfterLast(); }
    void* Current() override { return m_inner->Current(); }
    void First() override;
    void Next() override;

protected:
    // While the filter refuses Current: step, and stop when stopTest holds.
    template <typename StopTest, typename Step>
    void SkipRejected(StopTest stopTest, Step step);

    vcl::IPtr<IOneWayObjectIterator> m_inner;
    TFilterItem* m_filter;
};

class TFilteredObjectIterator : public TOneWayFilteredObjectIterator,
                                public ISequentialObjectIterator {
public:
    TFilteredObjectIterator(vcl::IPtr<ISequentialObjectIterator> inner, TFilterItem* filter);

    bool IsAfterLast() override { return TOneWayFilteredObjectIterator::IsAfterLast(); }
    void* Current() override { return TOneWayFilteredObjectIterator::Current(); }
    void First() override { TOneWayFilteredObjectIterator::First(); }
    void Next() override { TOneWayFilteredObjectIterator::Next(); }
    bool IsBeforeFirst() override { return m_sequential->IsBeforeFirst(); }
    void Last() override;
    void Prior() override;

private:
    void SkipBackward();

    vcl::IPtr<ISequentialObjectIterator> m_sequential;
};

// The number of Next steps from the iterator's place until it is after its last entry.
std::int32_t CountIteratorItems(IOneWayObjectIterator& iterator);

}  // namespace Zem
